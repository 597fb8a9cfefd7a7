#!/usr/bin/env bash
# Start-up: whole-process time of `ulvenark --version`, side by side with
# /bin/true, the least a process costs. Needs an optimised build.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
. bench/lib/results.sh

hyperfine -N --warmup 20 --runs "${RUNS:-300}" --export-markdown "${EXPORT:-/dev/null}" \
  $(export_for version) "$build/ulvenark --version" "/bin/true"
