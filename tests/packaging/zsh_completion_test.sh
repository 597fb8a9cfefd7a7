#!/usr/bin/env bash
# The zsh completion loads: compinit finds it through its #compdef line and
# registers it for ulvenark, and its body parses. Skipped (77) without zsh.
# Usage: zsh_completion_test.sh <completions dir>
set -euo pipefail
command -v zsh >/dev/null || { echo "zsh is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
zsh -f -c '
  fpath=("$1" $fpath)
  autoload -Uz compinit && compinit -u -d "$2/zcompdump"
  [[ $_comps[ulvenark] == _ulvenark ]] || { print "not registered for ulvenark"; exit 1 }
  autoload +X _ulvenark' _ "$(realpath "$1")" "$work"
