// State files are replaced atomically: whatever interrupts a write (a full disk, the process being
// killed), the file holds either the old content or the new, never a mixture.

#include <csignal>
#include <random>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "content/state/AtomicFileWriter.h"
#include "content/ContentTestSupport.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
constexpr const char* kWriterTargetVariable = "RIGFORGE_ATOMIC_WRITER_TARGET";

/** A block large enough that a write takes a while, filled with one repeated byte. */
juce::MemoryBlock uniformBlock (char fill, size_t size = 4 * 1024 * 1024)
{
    juce::MemoryBlock block (size);
    block.fillWith ((juce::uint8) fill);
    return block;
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

int filesIn (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFiles);
}

TEST (AtomicFileWriter, replacesTheContentAndLeavesNothingElseBehind)
{
    TemporaryFolder folder;
    const auto target = folder.file ("standalone-state.bin");
    ASSERT_TRUE (AtomicFileWriter::replace (target, juce::MemoryBlock ("first", 5)));
    ASSERT_TRUE (AtomicFileWriter::replace (target, juce::MemoryBlock ("second!", 7)));
    EXPECT_EQ (contentOf (target), juce::MemoryBlock ("second!", 7));
    EXPECT_EQ (filesIn (folder.path()), 1);
}

TEST (AtomicFileWriter, refusesAFolderOrAMissingParent)
{
    TemporaryFolder folder;
    EXPECT_FALSE (AtomicFileWriter::replace (folder.path(), juce::MemoryBlock ("x", 1)));
    EXPECT_FALSE (AtomicFileWriter::replace (folder.file ("missing/state.bin"), juce::MemoryBlock ("x", 1)));
}

/** Lowers the largest file this process may write, as a nearly full disk would; writes past it fail. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

TEST (AtomicFileWriter, aWriteThatRunsOutOfSpaceKeepsTheOldFile)
{
    TemporaryFolder folder;
    const auto target = folder.file ("standalone-state.bin");
    const auto old = uniformBlock ('o', 1000);
    ASSERT_TRUE (AtomicFileWriter::replace (target, old));

    {
        const FileSizeLimit nearlyFull (64 * 1024);
        EXPECT_FALSE (AtomicFileWriter::replace (target, uniformBlock ('n', 256 * 1024)));
    }
    EXPECT_EQ (contentOf (target), old);
    EXPECT_EQ (filesIn (folder.path()), 1);
}

TEST (AtomicFileWriter, leftoversOfAnInterruptedWriteAreRemoved)
{
    TemporaryFolder folder;
    const auto target = folder.file ("standalone-state.bin");
    const auto leftover = folder.file (AtomicFileWriter::temporaryPrefix (target) + "a1b2c3");
    const auto unrelated = folder.file ("standalone-state-scenes-backup.bin");
    ASSERT_TRUE (leftover.replaceWithText ("half"));
    ASSERT_TRUE (unrelated.replaceWithText ("keep"));

    AtomicFileWriter::removeLeftovers (target);
    EXPECT_FALSE (leftover.exists());
    EXPECT_TRUE (unrelated.exists());
}

// Run only as the child of the test below: writes two different blocks in turn until killed (or,
// should the parent have died, for a few seconds at most).
TEST (AtomicFileWriterChild, DISABLED_writesUntilKilled)
{
    constexpr juce::uint32 kGiveUpAfterMs = 20000;
    const auto targetPath = juce::SystemStats::getEnvironmentVariable (kWriterTargetVariable, {});
    ASSERT_TRUE (targetPath.isNotEmpty());
    const juce::File target (targetPath);
    const juce::MemoryBlock blocks[] = { uniformBlock ('a'), uniformBlock ('b') };
    const auto giveUpAt = juce::Time::getMillisecondCounter() + kGiveUpAfterMs;
    for (size_t round = 0; juce::Time::getMillisecondCounter() < giveUpAt; ++round)
        AtomicFileWriter::replace (target, blocks[round % 2]);
}

TEST (AtomicFileWriter, killingTheWriterAtAnyMomentLeavesACompleteFile)
{
    TemporaryFolder folder;
    const auto target = folder.file ("standalone-state.bin");
    const auto first = uniformBlock ('a'), second = uniformBlock ('b');
    ASSERT_TRUE (AtomicFileWriter::replace (target, first));

    setenv (kWriterTargetVariable, target.getFullPathName().toRawUTF8(), 1);
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    std::mt19937 random (42);
    int interruptedWrites = 0;

    for (int attempt = 0; attempt < 8; ++attempt)
    {
        juce::ChildProcess writer;
        ASSERT_TRUE (writer.start (juce::StringArray { self, "--gtest_filter=AtomicFileWriterChild.*", "--gtest_also_run_disabled_tests" }, 0));
        juce::Thread::sleep (400 + (int) (random() % 300)); // start-up, then some writes
        ASSERT_TRUE (writer.kill());
        writer.waitForProcessToFinish (5000);

        const auto content = contentOf (target);
        EXPECT_TRUE (content == first || content == second) << "attempt " << attempt << ": " << content.getSize() << " bytes";
        interruptedWrites += filesIn (folder.path()) > 1 ? 1 : 0; // a temporary file shows the kill came mid-write
        AtomicFileWriter::removeLeftovers (target);
    }
    unsetenv (kWriterTargetVariable);
    RecordProperty ("interruptedWrites", interruptedWrites);
}
} // namespace
