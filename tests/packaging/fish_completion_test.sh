#!/usr/bin/env bash
# Loads the fish completion and checks what fish offers for a few command
# lines. Skipped (77) without fish.
# Usage: fish_completion_test.sh <completions/ulvenark.fish>
set -euo pipefail
command -v fish >/dev/null || { echo "fish is not installed"; exit 77; }
script=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch app.log

failed=0
# command line | what fish must offer, without the descriptions
while IFS='|' read -r line expected; do
  got=$(fish --no-config -c 'source $argv[1]; and complete -C $argv[2]' "$script" "$line" |
    cut -f1 | sort | paste -sd' ')
  if [[ $got != "$expected" ]]; then
    printf '"%s": offered "%s", expected "%s"\n' "$line" "$got" "$expected"
    failed=1
  fi
done <<'CASES'
ulvenark |account domain email file hash help ip link login logs lookup mcp parse threat-level url version vorta
ulvenark vorta |eu spain world
ulvenark vorta eu |
ulvenark lookup --j|--json
ulvenark logs a|app.log
ulvenark lookup |
CASES
exit "$failed"
