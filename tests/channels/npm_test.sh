#!/usr/bin/env bash
# tests/channels/npm_test.sh RELEASE BUILD: the npm packages of RELEASE
# (scripts/release's folder) as a user gets them. They are published to a
# local registry (verdaccio, from this folder's packages, with no uplink and
# its storage under build/channels/), then run with npx from a fresh home and
# an empty npm cache, against the stand-in service of the build folder BUILD:
# --version, lookups, and README's npx configuration started by the MCP SDK's
# client; then the wrapper's pipes, signals and errors.
set -euo pipefail
cd "$(dirname "$0")/../.."
release=$1 build=$2
version=$(sed -n 's/^project(ulvenark VERSION \([^ ]*\).*/\1/p' CMakeLists.txt)
work=$PWD/build/channels/npm
rm -rf "$work" && mkdir -p "$work/home" "$work/publisher"
fail() { echo "npm test: $*" >&2; exit 1; }

. scripts/lib/stand-in.sh
start_stand_in "$build"

# The registry, on a free port of 127.0.0.1.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
registry=http://127.0.0.1:$port/
cat >"$work/registry.yaml" <<EOF
storage: $work/storage
auth: { htpasswd: { file: $work/htpasswd } }
uplinks: {}
packages: { '**': { access: \$all, publish: \$authenticated } }
log: { type: stdout, format: pretty, level: warn }
EOF
tests/channels/node_modules/.bin/verdaccio --config "$work/registry.yaml" --listen "127.0.0.1:$port" \
  >"$work/registry.log" 2>&1 &
registry_pid=$!
# Also the wrapper and program of a check below that failed.
wrapper_pid="" program_pid=""
trap 'kill $STAND_IN_PID $registry_pid $wrapper_pid $program_pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  curl -sf "${registry}-/ping" >/dev/null && break
  sleep 0.1
done
curl -sf "${registry}-/ping" >/dev/null || fail "the registry did not start: $(cat "$work/registry.log")"

# Published by a user of the registry's own, with no proxy of this environment.
token=$(curl -sf -X PUT -H 'content-type: application/json' -d '{"name":"publisher","password":"publisher"}' \
          "${registry}-/user/org.couchdb.user:publisher" | jq -r .token)
printf 'registry=%s\n//127.0.0.1:%s/:_authToken=%s\n' "$registry" "$port" "$token" >"$work/publisher/.npmrc"
for pack in "$release"/npm/*.tgz; do
  env -i HOME="$work/publisher" PATH="$PATH" npm publish --ignore-scripts --silent "$pack" >/dev/null || fail "could not publish $pack"
done

# A user's fresh home, whose .npmrc names the registry, with an empty cache;
# commands run in an empty folder with only HOME, PATH and the service's
# address from this environment.
printf 'registry=%s\n' "$registry" >"$work/home/.npmrc"
mkdir "$work/folder"
as_user() { (cd "$work/folder" && env -i HOME="$work/home" PATH="$PATH" ULVENARK_URL="$ULVENARK_URL" "$@"); }

line=$(as_user npx -y "ulvenark@$version" --version) || fail "--version ended with status $?"
[ "$line" = "ulvenark $version" ] || fail "--version says: $line"
# The exit status of the program is the command's: 1 for a malicious
# indicator, 0 for a clean one.
for case in "evil.example|1|MALICIOUS  evil.example" "example.com|0|CLEAN  example.com"; do
  IFS='|' read -r indicator expected first <<<"$case"
  status=0
  answer=$(as_user npx -y "ulvenark@$version" lookup "$indicator") || status=$?
  [ "$status" -eq "$expected" ] || fail "lookup $indicator ended with status $status: $answer"
  [ "$(head -1 <<<"$answer")" = "$first" ] || fail "lookup $indicator said: $answer"
done
installed=$(ls "$work"/home/.npm/_npx/*/node_modules/@ulvenark)
[ "$installed" = linux-x64 ] || fail "npm installed the platform packages: $installed"

node tests/mcp-sdk/channel_config.mjs "$PWD" tests/channels/npm_test.sh "$build/tools/stand-in/ulvenark-stand-in" \
  "$work/home" || fail "README's npx configuration did not work"

# The wrapper gives the program its own standard input and output, and ends
# as the program ends when a signal ends it, whether the signal is sent to
# the program or to the wrapper.
wrappers=("$work"/home/.npm/_npx/*/node_modules/.bin/ulvenark)
wrapper=${wrappers[0]}
mkfifo "$work/mcp.in"
for whom in program wrapper; do
  # Opened for reading and writing, the pipe stays open: the bridge waits.
  "$wrapper" mcp <>"$work/mcp.in" >"$work/mcp.out" &
  wrapper_pid=$!
  for _ in $(seq 100); do
    program_pid=$(pgrep -P "$wrapper_pid" || true)
    [ -n "$program_pid" ] && break
    sleep 0.05
  done
  [ -n "$program_pid" ] || fail "the wrapper started no program"
  for fd in 0 1 2; do
    [ "$(readlink "/proc/$program_pid/fd/$fd")" = "$(readlink "/proc/$wrapper_pid/fd/$fd")" ] ||
      fail "the program's descriptor $fd is not the wrapper's"
  done
  if [ $whom = program ]; then kill -TERM "$program_pid"; else kill -TERM "$wrapper_pid"; fi
  status=0
  wait "$wrapper_pid" || status=$?
  [ "$status" -eq 143 ] || fail "SIGTERM to the $whom: the wrapper ended with status $status"
  ! kill -0 "$program_pid" 2>/dev/null || fail "SIGTERM to the $whom: the program still runs"
  wrapper_pid="" program_pid=""
done

# Where no platform package fits, or the one that fits is missing: one line
# that names the platform, and status 2.
echo 'Object.defineProperty(process, "arch", { value: "mips" });' >"$work/mips.cjs"
packages=$(dirname "$wrapper")/../@ulvenark
script=$(dirname "$wrapper")/../ulvenark/bin/ulvenark.js
for case in "-r $work/mips.cjs|no program for linux-mips in the npm packages" "|the package @ulvenark/linux-x64"; do
  IFS='|' read -r options expected <<<"$case"
  [ -n "$options" ] || mv "$packages" "$work/moved-packages"
  status=0
  # shellcheck disable=SC2086 # the options are words
  node $options "$script" --version 2>"$work/error" || status=$?
  [ "$status" -eq 2 ] || fail "$expected: status $status"
  [ "$(wc -l <"$work/error")" -eq 1 ] && grep -q "^ulvenark: $expected" "$work/error" ||
    fail "$expected: the error was $(cat "$work/error")"
done
mv "$work/moved-packages" "$packages"  # as it was, for bench/mcp_start.mjs
echo "npm test: ok"
