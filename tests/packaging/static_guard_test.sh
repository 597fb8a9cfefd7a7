#!/usr/bin/env bash
# The static program's guard against loading: each refused glibc entry, called
# from a probe linked as the program is, aborts with a line naming it instead
# of returning. (The program's own runs, in every end-to-end test, never
# reach the guard.)
# Usage: static_guard_test.sh <probe> <entry>...
set -euo pipefail
probe=$1
shift
status=0
for entry in "$@"; do
  code=0
  said=$("$probe" "$entry" 2>&1) || code=$?
  expected="ulvenark: the static program called $entry, which could load a shared object"
  if [ "$code" -ne 134 ] || [ "$said" != "$expected" ]; then
    printf '%s: status %d, said: %s\n' "$entry" "$code" "$said"
    status=1
  fi
done
exit $status
