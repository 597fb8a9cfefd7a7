#!/usr/bin/env bash
# The man page renders without warnings, and documents every command word of
# the command table and every option of the option scan, both read from the
# program's sources so that a new command or option cannot go undocumented.
# Usage: man_page_test.sh <source dir>
set -euo pipefail
source_dir=$1
page=$source_dir/man/ulvenark.1
failed=0

warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
if [[ -n $warnings ]]; then
  printf 'rendering the page warns:\n%s\n' "$warnings"
  failed=1
fi

# A "-" not written as "\-" renders as a hyphen on some systems, and an option
# copied from the page then fails; render it so here too, after the .TH line
# where the man macros set their own mapping. Wide lines keep words unbroken.
rendered=$(sed '/^\.TH /a .char - \\[hy]' "$page" |
  MANWIDTH=250 LC_ALL=C.UTF-8 man -E UTF-8 -l -)

# The lines of one section of the rendered page.
section() {
  awk -v name="$1" '$0 == name { inside = 1; next } /^[A-Z]/ { inside = 0 } inside' <<<"$rendered"
}

commands=$(grep -oP 'Command\{"\K[^"]+' "$source_dir/src/cli/commands.cpp")
# A lone "-" is compared there too, but it is an argument, not an option.
options=$(grep -oP 'word == "\K-[^"]+' "$source_dir/src/cli/options.cpp")
if [[ -z $commands || -z $options ]]; then
  echo "could not read the command words or the options from the sources"
  exit 1
fi

# Each command word starts an entry "ulvenark <word> ..." under COMMANDS.
command_entries=$(section COMMANDS)
for word in $commands; do
  if ! grep -qE "^ {7}ulvenark $word( |$)" <<<"$command_entries"; then
    echo "COMMANDS has no entry for: $word"
    failed=1
  fi
done

# Each option is a tag of its own under OPTIONS, such as "-q, --quiet".
option_tags=$(section OPTIONS)
for option in $options; do
  if ! grep -qE -- "^ {7}([^ ]+, )*$option(,| |$)" <<<"$option_tags"; then
    echo "OPTIONS has no entry for: $option"
    failed=1
  fi
done

exit "$failed"
