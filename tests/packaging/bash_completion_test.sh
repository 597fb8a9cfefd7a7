#!/usr/bin/env bash
# Loads the bash completion in a real bash, as the completion loader does, and
# checks what it offers for a few command lines.
# Usage: bash_completion_test.sh <completions/ulvenark.bash>
set -euo pipefail
script=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir logs
touch logs/app.log logs/db.log report.txt

# What the completion offers for a command line (the cursor at its end), one
# word per line, sorted. The function called is the one the script registers
# for ulvenark. compopt only works while readline completes, so it is idle.
offered() {
  bash --norc --noprofile -c '
    source "$1"
    compopt() { :; }
    function=$(complete -p ulvenark | sed -n "s/.*-F \([^ ]*\).*/\1/p")
    read -ra COMP_WORDS <<<"$2"
    [[ $2 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    "$function"
    printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$script" "$1" | paste -sd' '
}

failed=0
# command line | what it must offer
while IFS='|' read -r line expected; do
  got=$(offered "$line")
  if [[ $got != "$expected" ]]; then
    printf '"%s": offered "%s", expected "%s"\n' "$line" "$got" "$expected"
    failed=1
  fi
done <<'CASES'
ulvenark |account domain email file hash help ip link login logs lookup mcp parse threat-level url version vorta
ulvenark th|threat-level
ulvenark --json l|link login logs lookup
ulvenark vorta |eu spain world
ulvenark --quiet vorta w|world
ulvenark vorta eu |
ulvenark lookup --j|--json
ulvenark lookup 203.0.113.9 --q|--quiet
ulvenark lookup -|
ulvenark lookup |
ulvenark logs logs/|logs/app.log logs/db.log
ulvenark file logs/app.log r|report.txt
ulvenark parse r|report.txt
ulvenark parse report.txt |
ulvenark -- --j|
CASES
exit "$failed"
