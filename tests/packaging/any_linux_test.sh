#!/usr/bin/env bash
# The release archive's program starts on any Linux of its architecture: it
# has no program interpreter, and in two roots unlike the build machine it
# answers --version and a lookup from the stand-in, named through /etc/hosts
# (not localhost, which the HTTP library answers itself), over HTTP and over
# HTTPS with a test certificate authority:
#   - an older release (Debian 11 by default) whose nsswitch.conf names an
#     NSS module that is installed there, which a program that loaded NSS
#     modules would crash on; the Debian package installs and works there too;
#   - an empty root holding only the program, /etc/hosts and the CA's file.
# Needs root (chroot) and, the first time, Debian's archive (debootstrap);
# the older root is kept under build/roots/.
# Usage: any_linux_test.sh ARCHIVE DEB STAND-IN
set -euo pipefail
archive=$(realpath "$1") deb=$(realpath "$2") stand_in=$(realpath "$3")
# The older release: its suite and the URL of the Debian archive that holds
# it, in this one setting (DEVELOPING.md says what to change when the suite
# leaves Debian's mirrors).
read -r release mirror <<<"${ULVENARK_OLD_RELEASE:-bullseye http://deb.debian.org/debian}"
cd "$(dirname "$0")/../.."
fail() { echo "any-linux test: $*" >&2; exit 1; }
command -v debootstrap >/dev/null || fail "needs debootstrap (scripts/install-deps)"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
name=service.ulvenark.test

# The program, out of the archive.
tar -C "$work" -xzf "$archive"
program=$(echo "$work"/ulvenark-*/bin/ulvenark)
[ -x "$program" ] || fail "no bin/ulvenark in $archive"
if readelf -lW "$program" | grep -q 'program interpreter'; then
  fail "the program names a program interpreter: $(readelf -lW "$program" | grep interpreter)"
fi

# A test CA and the stand-in's certificate for $name, signed by it.
(
  cd "$work"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=ulvenark test CA" \
    -keyout ca.key -out ca.pem 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=$name" -keyout server.key -out server.csr 2>/dev/null
  printf 'subjectAltName=DNS:%s\n' "$name" >server.ext
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
    -extfile server.ext -out server.pem 2>/dev/null
)

# serve LOG [ARGS...]: a stand-in on a free port; sets `port`.
serve() {
  local log=$1
  shift
  "$stand_in" --port 0 "$@" >"$log" &
  pids+=($!)
  for _ in $(seq 100); do
    grep -q listening "$log" && break
    sleep 0.05
  done
  port=$(sed -n 's/.*listening on .*:\([0-9]*\)$/\1/p' "$log")
  [ -n "$port" ] || fail "the stand-in did not start: $(cat "$log")"
}
serve "$work/http.log"
http="http://$name:$port"
serve "$work/https.log" --tls "$work/server.pem" "$work/server.key"
https="https://$name:$port"

# run_in ROOT COMMAND...: COMMAND run in ROOT with only the variables of
# `test_env` set.
run_in() {
  local root=$1
  shift
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "${test_env[@]}" chroot "$root" "$@"
}
# check ROOT PROGRAM: the program in the root (a path inside it) answers.
check() {
  local root=$1 program=$2 where="$1: $2" got status base
  test_env=()
  got=$(run_in "$root" "$program" --version) || fail "$where --version ended with status $?"
  [ "$got" = "ulvenark $(sed -n 's/^project(ulvenark VERSION \([^ ]*\).*/\1/p' CMakeLists.txt)" ] ||
    fail "$where --version says: $got"
  for base in "$http" "$https"; do
    test_env=(ULVENARK_URL="$base" SSL_CERT_FILE=/etc/ulvenark-test-ca.pem)
    status=0
    got=$(run_in "$root" "$program" lookup sus.example 2>&1) || status=$?
    [ "$status" = 1 ] || fail "$where lookup from $base ended with status $status: $got"
    [ "$(head -1 <<<"$got")" = "SUSPICIOUS  sus.example" ] || fail "$where lookup from $base answered: $got"
  done
  test_env=()
}
# prepare ROOT: the name and the CA in a root.
prepare() {
  mkdir -p "$1/etc"
  printf '127.0.0.1\tlocalhost\n127.0.0.1\t%s\n' "$name" >"$1/etc/hosts"
  cp "$work/ca.pem" "$1/etc/ulvenark-test-ca.pem"
}

# The older release, made once and kept.
old=build/roots/$release
if [ ! -f "$old/.complete" ]; then
  rm -rf "$old" && mkdir -p "$old"
  debootstrap --variant=minbase --include=libnss-myhostname "$release" "$old" \
    "${mirror:?ULVENARK_OLD_RELEASE names a suite and its URL}" >"$work/debootstrap.log" 2>&1 ||
    fail "debootstrap failed: $(tail -5 "$work/debootstrap.log")"
  touch "$old/.complete"
fi
prepare "$old"
sed -i 's/^hosts:.*/hosts:          myhostname files dns/' "$old/etc/nsswitch.conf"
grep -q '^hosts: *myhostname files dns' "$old/etc/nsswitch.conf" || fail "no hosts line in nsswitch.conf"
cp "$program" "$old/usr/local/bin/ulvenark"
check "$old" /usr/local/bin/ulvenark
rm "$old/usr/local/bin/ulvenark"
cp "$deb" "$old/tmp/ulvenark.deb"
run_in "$old" dpkg -i /tmp/ulvenark.deb >"$work/dpkg.log" 2>&1 ||
  fail "the package does not install in $release: $(cat "$work/dpkg.log")"
check "$old" /usr/bin/ulvenark
run_in "$old" dpkg --purge ulvenark >/dev/null
rm "$old/tmp/ulvenark.deb"

# The empty root.
empty=$work/empty
prepare "$empty"
cp "$program" "$empty/ulvenark"
check "$empty" /ulvenark
echo "any-linux test: the program works in $release and in an empty root, and the package installs in $release"
