#!/usr/bin/env bash
# The sources list names glibc for every Linux release file, and the sources
# tar of a release holds the project's own source and, for every copyleft
# library that the list names, Debian's source of exactly that version: a
# .dsc that names it, with every file the .dsc lists there and matching its
# checksum, or Debian's NAME-source package of that version.
# Usage: sources_tar_test.sh <release folder>
set -euo pipefail
release=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "sources tar test: $*" >&2; exit 1; }

tar -C "$work" -xf "$(echo "$release"/ulvenark-*-sources.tar)"
top=$(echo "$work"/ulvenark-*-sources)
[ -f "$top/ulvenark/CMakeLists.txt" ] && [ -f "$top/ulvenark/src/cli/main.cpp" ] ||
  fail "the project's own source is not in it"
[ -s "$top/README" ] || fail "it says nothing of how to relink"

# Every Linux release file has glibc built in, so the list names its source
# for each of them.
list=$(echo "$release"/ulvenark-*-sources.txt)
without=$(awk '!/^#/ && $1 !~ /windows|win32/ { file[$1] } !/^#/ && $2 == "glibc" { c[$1] }
               END { for (f in file) if (!(f in c)) print f }' "$list")
[ -z "$without" ] || fail "the sources list names no C library for: $without"
# The copyleft sources the list asks for, as "source version".
wanted=$(awk '!/^#/ && $2 == "glibc" { print "glibc", $3 }' "$list" | sort -u)
[ -n "$wanted" ] || fail "the sources list names no C library"

cd "$top/debian"
for dsc in *.dsc; do
  [ -e "$dsc" ] || break
  source=$(sed -n 's/^Source: //p' "$dsc")
  version=$(sed -n 's/^Version: //p' "$dsc")
  grep -qx "$source $version" <<<"$wanted" || fail "$dsc names $source $version, which the list does not"
  awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on { print $1 "  " $3 }' "$dsc" >"$work/sums"
  [ -s "$work/sums" ] || fail "$dsc lists no files"
  sha256sum --quiet -c "$work/sums" || fail "the files of $dsc do not match its checksums"
done
while read -r source version; do
  dsc="${source}_${version#*:}.dsc" deb="${source}-source_${version#*:}_all.deb"
  if [ -f "$dsc" ]; then
    continue
  elif [ -f "$deb" ]; then
    [ "$(dpkg-deb -f "$deb" Package Version)" = "$(printf 'Package: %s\nVersion: %s' "$source-source" "$version")" ] ||
      fail "$deb is not $source-source $version"
    grep -q "usr/src/$source/$source-.*\.tar" <<<"$(dpkg-deb -c "$deb")" || fail "$deb holds no source tarball"
  else
    fail "no source of $source $version"
  fi
done <<<"$wanted"
echo "sources tar test: the project's source and $(wc -l <<<"$wanted") copyleft source(s) of the versions built in"
