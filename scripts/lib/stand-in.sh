# Sourced by scripts and benchmarks: starts the stand-in service from the
# build folder $1 on a free port (further arguments are the stand-in's own,
# such as --tls CERT KEY), exports ULVENARK_URL pointing at it, and stops it
# and removes its log when the calling script exits, after the EXIT trap's
# commands already set (see on-exit.sh).
. "$(dirname "${BASH_SOURCE[0]}")/on-exit.sh"
start_stand_in() {
  local bin=$1/tools/stand-in/ulvenark-stand-in
  shift
  local log
  log=$(mktemp)
  "$bin" --port 0 "$@" >"$log" &
  STAND_IN_PID=$!
  on_exit "kill $STAND_IN_PID 2>/dev/null; rm -f '$log'"
  for _ in $(seq 100); do
    grep -q listening "$log" && break
    sleep 0.05
  done
  ULVENARK_URL=$(sed -n 's/.*listening on //p' "$log")
  [ -n "$ULVENARK_URL" ] || { echo "the stand-in did not start" >&2; return 1; }
  export ULVENARK_URL
  # Loopback must be reached directly, whatever proxy the environment names.
  unset http_proxy https_proxy HTTPS_PROXY all_proxy ALL_PROXY
}
