#!/usr/bin/env bash
# The program is one file that needs only the C library: the shared libraries
# it loads are the C and math libraries, the dynamic loader and the vDSO.
# Usage: c_library_only_test.sh <program>
set -euo pipefail
program=$1
loaded=$(ldd "$program")
others=$(awk '{ print $1 }' <<<"$loaded" |
  grep -Ev '^(linux-vdso\.so\.1|libc\.so\.6|libm\.so\.6|(/lib64/)?ld-linux-x86-64\.so\.2)$' || true)
if [ -n "$others" ]; then
  printf '%s loads more than the C library:\n%s\n' "$program" "$loaded"
  exit 1
fi
