#!/usr/bin/env bash
# Whole-process time of one `ulvenark email` request against the stand-in,
# side by side with curl making the same request. Needs an optimised build.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
. scripts/lib/stand-in.sh
start_stand_in "$build"

query="$ULVENARK_URL/api/v1/email?q=a%40b.example"
hyperfine -N --warmup 20 --runs "${RUNS:-300}" --export-markdown "${EXPORT:-/dev/null}" \
  "$build/ulvenark email a@b.example" \
  "curl -s -A ulvenark-cli/1.1.0 $query"
