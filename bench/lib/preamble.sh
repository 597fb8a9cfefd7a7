# Sourced first by every benchmark, as `. "$(dirname "$0")/lib/preamble.sh"`:
# the script stops at the first failure and works from the top of the
# repository; $build is the optimised build it measures (BUILD_DIR, by default
# the `default` preset's) and $program that build's ulvenark; results.sh hands
# the figures to bench/run, and on_exit adds a clean-up step to the script's
# exit (scripts/lib/on-exit.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
program=$(realpath "$build/ulvenark")
. scripts/lib/on-exit.sh
. bench/lib/results.sh

# make_work: $work is a new folder, removed with everything in it when the
# script exits.
make_work() {
  work=$(mktemp -d)
  on_exit "rm -rf '$work'"
}

# serve_answers OPTION...: from now on the build's stand-in answers as those
# options say (--answer PATH FILE, ...), on a free port that ULVENARK_URL
# names; the one started before is stopped, and the last when the script
# exits. Needs $work.
serve_answers() {
  if [ -n "${SERVER_PID:-}" ]; then
    kill "$SERVER_PID"
    wait "$SERVER_PID" 2>/dev/null || true
  else
    on_exit 'kill "$SERVER_PID" 2>/dev/null'
  fi
  "$build/tools/stand-in/ulvenark-stand-in" --port 0 "$@" >"$work/stand-in.out" &
  SERVER_PID=$!
  for _ in $(seq 100); do grep -q listening "$work/stand-in.out" && break; sleep 0.05; done
  ULVENARK_URL=$(sed -n 's/.*listening on //p' "$work/stand-in.out")
  export ULVENARK_URL
}

# versus_curl NAME WARMUP RUNS OURS THEIRS: ulvenark's command OURS and curl's
# THEIRS (each a line of words) timed side by side, RUNS times unless RUNS is
# set, and each one's peak memory, as the row NAME.
versus_curl() {
  local name=$1 warmup=$2 runs=$3 ours=$4 theirs=$5
  hyperfine -N --warmup "$warmup" --runs "${RUNS:-$runs}" --export-markdown "${EXPORT:-/dev/null}" \
    $(export_for "$name") "$ours" "$theirs"
  local ours_kib theirs_kib
  # shellcheck disable=SC2086 # the commands are words
  ours_kib=$(peak_kib $ours) theirs_kib=$(peak_kib $theirs)
  echo "peak memory, KiB: ulvenark $ours_kib, curl $theirs_kib"
  record_peak "$name" "$ours_kib" "$theirs_kib"
}
