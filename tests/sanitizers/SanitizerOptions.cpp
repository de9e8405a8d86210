// The sanitizers' default options, built into every program of a sanitizer build
// (RIGFORGE_SANITIZE, scripts/sanitize): the tests, their discovery and the render tool the tests
// start all check the same way, whether run by CTest or by hand. Options in the environment
// (ASAN_OPTIONS and the like) still override these. In an ordinary build this file is empty.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

#ifndef RIGFORGE_SANITIZER_DIR
#error "RIGFORGE_SANITIZER_DIR names the folder of the suppression files"
#endif

extern "C"
{
// A fault found by UndefinedBehaviorSanitizer ends the program, as AddressSanitizer's do, so a
// test that meets one fails instead of printing a report that nobody reads.
const char* __ubsan_default_options();
const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1:print_suppressions=0:suppressions=" RIGFORGE_SANITIZER_DIR "/ubsan.supp";
}

#if defined(__SANITIZE_ADDRESS__)
const char* __asan_default_options();
const char* __asan_default_options()
{
    // The order of static initialisation is the same in every run of a program, so one run of each
    // checks it (the "InitializationOrder" tests); checked in every run, it was most of the cost
    // of starting the test program, which the suite does once for every test.
    return "detect_leaks=1:detect_stack_use_after_return=1";
}

const char* __lsan_default_options();
const char* __lsan_default_options()
{
    return "print_suppressions=0:suppressions=" RIGFORGE_SANITIZER_DIR "/lsan.supp";
}
#endif

#if defined(__SANITIZE_THREAD__)
const char* __tsan_default_options();
const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1:print_suppressions=0:suppressions=" RIGFORGE_SANITIZER_DIR "/tsan.supp";
}
#endif
}

#endif
