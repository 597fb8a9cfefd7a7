#!/usr/bin/env bash
# Uploading a 99 MiB file to the stand-in's /file route: `ulvenark file` side by
# side with `curl -F`, for whole-process time (hyperfine) and peak memory
# (/usr/bin/time -v). Needs an optimised build.
. "$(dirname "$0")/lib/preamble.sh"
. scripts/lib/stand-in.sh
start_stand_in "$build"

# Random bytes, so that nothing on the way can shrink them, all of them above
# ASCII, so that no test indicator of the stand-in ("sus", ...) turns up in
# them by chance and makes the check's status 1; kept for later runs.
file=$build/bench/upload-sample-high-bytes.bin
if [ ! -f "$file" ]; then
  mkdir -p "$(dirname "$file")"
  head -c $((99 * 1048576)) /dev/urandom | LC_ALL=C tr '\000-\177' '\200-\377' >"$file"
fi

versus_curl upload 2 10 "$build/ulvenark -q file $file" \
  "curl -sS -o /dev/null -A ulvenark-cli/1.1.0 -F file=@$file $ULVENARK_URL/api/v1/file"
