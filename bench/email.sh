#!/usr/bin/env bash
# Whole-process time and peak memory of one `ulvenark email` request against
# the stand-in, side by side with curl making the same request. Needs an
# optimised build.
. "$(dirname "$0")/lib/preamble.sh"
. scripts/lib/stand-in.sh
start_stand_in "$build"

versus_curl email 20 300 "$build/ulvenark email a@b.example" \
  "curl -s -A ulvenark-cli/1.1.0 $ULVENARK_URL/api/v1/email?q=a%40b.example"
