#!/usr/bin/env bash
# Start-up in counted instructions (valgrind's callgrind), which unlike time
# do not vary from run to run on a shared machine: `ulvenark --version`
# beside /bin/true, and one `ulvenark email` request to the stand-in beside
# curl making the same request. Each command runs in the same small
# environment, since the C library's start-up reads every variable. Needs an
# optimised build and valgrind.
. "$(dirname "$0")/lib/preamble.sh"
. scripts/lib/stand-in.sh
start_stand_in "$build"

# instructions [NAME=VALUE...] COMMAND...: the instructions one run of
# COMMAND executes, with those variables and PATH as its environment.
instructions() {
  local out vars=(PATH=/usr/bin:/bin)
  while [[ $1 == *=* ]]; do vars+=("$1"); shift; done
  out=$(mktemp)
  env -i "${vars[@]}" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" \
    2>"$out" >/dev/null || true
  sed -n 's/.*Collected : //p' "$out"
  rm -f "$out"
}

version=$(instructions "$build/ulvenark" --version)
truth=$(instructions /bin/true)
echo "instructions: ulvenark --version $version, /bin/true $truth"
record_count version-instructions "$version" "$truth"

ours=$(instructions ULVENARK_URL="$ULVENARK_URL" "$build/ulvenark" email a@b.example)
theirs=$(instructions curl -s -f -A ulvenark-cli/1.1.0 "$ULVENARK_URL/api/v1/email?q=a%40b.example")
echo "instructions: ulvenark email $ours, curl $theirs"
record_count email-instructions "$ours" "$theirs"
