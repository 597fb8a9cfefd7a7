#!/usr/bin/env bash
# The stand-in's man page renders without warnings and documents every
# option that the stand-in's argument scan takes, read from its source.
# Usage: stand_in_man_page_test.sh <source dir>
set -euo pipefail
source_dir=$1
page=$source_dir/man/ulvenark-stand-in.1
failed=0

warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
if [[ -n $warnings ]]; then
  printf 'rendering the page warns:\n%s\n' "$warnings"
  failed=1
fi
options=$(awk '/^OPTIONS$/ { on = 1; next } /^[A-Z]/ { on = 0 } on' \
  <<<"$(MANWIDTH=250 LC_ALL=C.UTF-8 man -E UTF-8 -l "$page" | sed 's/‐/-/g')")
for option in $(grep -oP 'option == "\K--[^"]+' "$source_dir/tools/stand-in/main.cpp"); do
  if ! grep -qE "^ +$option( |$)" <<<"$options"; then
    echo "the page's OPTIONS do not document $option"
    failed=1
  fi
done
exit $failed
