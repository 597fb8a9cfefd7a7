#!/usr/bin/env bash
# scripts/lib/stand-in.sh: a script that set its own EXIT trap, starts the
# stand-in, adds a step with on_exit and then fails keeps every clean-up:
# its own, the stand-in stopped and its log removed, and the later step.
# Usage: stand_in_test.sh <source folder> <build folder>
set -euo pipefail
source_dir=$1 build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$source_dir"
status=0
TMPDIR="$work" bash -c '
  set -euo pipefail
  trap "touch \"$1/own\"" EXIT
  . scripts/lib/stand-in.sh
  start_stand_in "$2"
  echo "$STAND_IN_PID" >"$1/pid"
  on_exit "touch \"$1/later\""
  false' - "$work" "$build" || status=$?
fail() { echo "stand-in clean-up: $*" >&2; exit 1; }
[ "$status" -eq 1 ] || fail "the script ended with status $status"
[ -e "$work/own" ] || fail "the caller's own EXIT trap did not run"
[ -e "$work/later" ] || fail "the step added after the stand-in did not run"
pid=$(cat "$work/pid")
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$pid" 2>/dev/null || fail "the stand-in ($pid) still runs"
leftover=$(find "$work" -mindepth 1 -not -name own -not -name later -not -name pid)
[ -z "$leftover" ] || fail "left behind: $leftover"
