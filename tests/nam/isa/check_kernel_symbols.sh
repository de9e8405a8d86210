#!/usr/bin/env bash
# The kernels compiled for AVX2 and AVX-512 must define no symbol that baseline code could link
# to: every global or weak symbol of their objects lies in the level's own namespace
# (nam::isa::<level>) or in the level's renamed copy of Eigen. An inline function or template
# shared with baseline files (a std:: or Eigen:: helper emitted out of line, say) would let the
# linker keep the AVX copy for every caller, and a CPU without AVX would stop with SIGILL.
#
#   check_kernel_symbols.sh LIBRARY   (librigforge_nam.a)
set -euo pipefail
library=$1
status=0
for level in avx2 avx512; do
  case $level in avx2) member=IsaKernelsAvx2.cpp.o ;; avx512) member=IsaKernelsAvx512.cpp.o ;; esac
  symbols=$(nm -C --defined-only "$library" 2>/dev/null | awk -v m="$member:" '
      /^$/ { next } /:$/ { inside = ($0 == m); next } inside { print }')
  if [ -z "$symbols" ]; then echo "FAIL: no symbols of $member in $library"; status=1; continue; fi
  # Global (upper-case type) symbols other than the level's own, the unwinder's personality
  # reference, which is data, and AddressSanitizer's one-definition markers of the level's own
  # variables (__odr_asan.<the variable's mangled name>, in the sanitizer build).
  leaks=$(printf '%s\n' "$symbols" | awk '$2 ~ /^[A-Z]$/' \
      | grep -v -e " nam::isa::$level::" -e " rigforge_isa_${level}_Eigen::" -e " DW.ref.__gxx_personality_v0\$" \
          -e " __odr_asan\._ZN3nam3isa${#level}${level}" || true)
  if [ -n "$leaks" ]; then
    echo "FAIL: $member defines symbols outside its level's namespace:"; printf '%s\n' "$leaks"; status=1
  else
    echo "ok: $member: $(printf '%s\n' "$symbols" | awk '$2 ~ /^[A-Z]$/' | wc -l) global symbols, all its own"
  fi
done
exit $status
