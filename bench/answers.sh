#!/usr/bin/env bash
# Answers of every shape up to the 64 MiB cap: ulvenark's whole run, with and
# without --json, beside `curl -s URL | jq -c .` on the same answer (both
# writing to a file), and the memory ulvenark holds beyond its baseline (its
# peak on a tiny answer) per byte of the answer. The answers are served as
# files by Python's http.server, which sends them faster than the stand-in.
# Needs an optimised build, python3, jq and perl. SHAPES names the shapes to
# measure (default: all of them).
. "$(dirname "$0")/lib/preamble.sh"
make_work
mkdir -p "$work/shapes" "$work/site/api/v1/logs"
perl bench/lib/answer_shapes.pl "$work/shapes"
echo '{"level":4,"name":"Calm","pressure":1,"most_attacked":[]}' >"$work/shapes/tiny.json"
echo 'GET / HTTP/1.1' >"$work/small.log"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(cd "$work/site" && exec python3 -m http.server "$port" --bind 127.0.0.1 >/dev/null 2>&1) &
SERVER_PID=$!
on_exit 'kill $SERVER_PID 2>/dev/null'
export ULVENARK_URL=http://127.0.0.1:$port
unset http_proxy https_proxy HTTPS_PROXY all_proxy ALL_PROXY
for _ in $(seq 100); do curl -s -o /dev/null "$ULVENARK_URL/" && break; sleep 0.05; done

# serve SHAPE PATH: the answer for the API path PATH is now SHAPE.
serve() { cp "$work/shapes/$1.json" "$work/site/api/v1/$2"; }

serve tiny threat-level
baseline_kib=$(peak_kib "$program" --json threat-level)
echo "baseline: $baseline_kib KiB"

# measure NAME SHAPE COMMAND...: times COMMAND (ulvenark's arguments) and the
# reference, and records the peak and the held bytes per answer byte.
measure() {
  local name=$1 shape=$2 path=$3
  shift 3
  serve "$shape" "$path"
  local ours="$program $* >$work/ours.out" theirs="curl -s $ULVENARK_URL/api/v1/$path | jq -c . >$work/theirs.out"
  # jq refuses nesting past 10,000 levels; its time then stands for reading and refusing.
  hyperfine --warmup 1 --runs "${RUNS:-3}" --ignore-failure $(export_for "$name") "$ours" "$theirs"
  local ours_kib theirs_kib size
  ours_kib=$(peak_kib "$program" "$@")
  theirs_kib=$(peak_kib sh -c "curl -s $ULVENARK_URL/api/v1/$path | jq -c . >/dev/null")
  size=$(stat -c %s "$work/shapes/$shape.json")
  echo "$name: peak $ours_kib KiB, jq $theirs_kib KiB, held $(( (ours_kib - baseline_kib) * 1024 )) bytes for $size"
  record_peak "$name" "$ours_kib" "$theirs_kib"
  record_held "$name" "$(( (ours_kib - baseline_kib) * 1024 ))" "$size"
}

for shape in ${SHAPES:-empties zeros deep members realistic}; do
  measure "answer-$shape" "$shape" threat-level threat-level
  measure "answer-$shape-json" "$shape" threat-level --json threat-level
done
serve parse logs/parse
measure answer-parse-csv parse logs/parse parse --csv "$work/small.log"
