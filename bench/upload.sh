#!/usr/bin/env bash
# Uploading a 99 MiB file to the stand-in's /file route: `ulvenark file` side by
# side with `curl -F`, for whole-process time (hyperfine) and peak memory
# (/usr/bin/time -v). Needs an optimised build.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
. scripts/lib/stand-in.sh
. bench/lib/results.sh
start_stand_in "$build"

# Random bytes, so that nothing on the way can shrink them; kept for later runs.
file=$build/bench/upload-sample.bin
if [ ! -f "$file" ]; then
  mkdir -p "$(dirname "$file")"
  head -c $((99 * 1048576)) /dev/urandom >"$file"
fi

ours="$build/ulvenark -q file $file"
theirs="curl -sS -o /dev/null -A ulvenark-cli/1.1.0 -F file=@$file $ULVENARK_URL/api/v1/file"

hyperfine -N --warmup 2 --runs "${RUNS:-10}" --export-markdown "${EXPORT:-/dev/null}" \
  $(export_for upload) "$ours" "$theirs"

ours_kib=$(peak_kib $ours) theirs_kib=$(peak_kib $theirs)
echo "peak memory, KiB: ulvenark $ours_kib, curl $theirs_kib"
record_peak upload "$ours_kib" "$theirs_kib"
