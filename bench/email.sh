#!/usr/bin/env bash
# Whole-process time and peak memory of one `ulvenark email` request against
# the stand-in, side by side with curl making the same request. Needs an
# optimised build.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
. scripts/lib/stand-in.sh
. bench/lib/results.sh
start_stand_in "$build"

ours="$build/ulvenark email a@b.example"
theirs="curl -s -A ulvenark-cli/1.1.0 $ULVENARK_URL/api/v1/email?q=a%40b.example"
hyperfine -N --warmup 20 --runs "${RUNS:-300}" --export-markdown "${EXPORT:-/dev/null}" \
  $(export_for email) "$ours" "$theirs"

ours_kib=$(peak_kib $ours) theirs_kib=$(peak_kib $theirs)
echo "peak memory, KiB: ulvenark $ours_kib, curl $theirs_kib"
record_peak email "$ours_kib" "$theirs_kib"
