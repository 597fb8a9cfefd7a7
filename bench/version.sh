#!/usr/bin/env bash
# Start-up: whole-process time of `ulvenark --version`, side by side with
# /bin/true, the least a process costs. Needs an optimised build.
. "$(dirname "$0")/lib/preamble.sh"

hyperfine -N --warmup 20 --runs "${RUNS:-300}" --export-markdown "${EXPORT:-/dev/null}" \
  $(export_for version) "$build/ulvenark --version" "/bin/true"
