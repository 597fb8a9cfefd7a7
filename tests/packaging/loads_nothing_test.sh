#!/usr/bin/env bash
# A program of the static build loads nothing at run time: it names no
# program interpreter and needs no shared library, so it starts on any Linux
# of its architecture.
# Usage: loads_nothing_test.sh <program>...
set -euo pipefail
status=0
for program in "$@"; do
  headers=$(readelf -lW "$program")
  if grep -q 'program interpreter' <<<"$headers"; then
    echo "$program names a program interpreter: $(grep 'program interpreter' <<<"$headers")"
    status=1
  fi
  needed=$(readelf -dW "$program" | grep '(NEEDED)' || true)
  if [ -n "$needed" ]; then
    printf '%s needs shared libraries:\n%s\n' "$program" "$needed"
    status=1
  fi
done
exit $status
