#!/usr/bin/env bash
# Answers of about 60 MB whose bytes are costly to hold, sort or show (one key
# repeated, long keys that are not UTF-8, long texts of escapes shown in a
# view, ...; bench/lib/memory_shapes.pl), served by the stand-in: ulvenark's
# peak memory, writing to a file, beside `curl -s URL | jq -c .`'s on the same
# answer, and the memory ulvenark holds beyond its baseline (its peak on a tiny
# answer to the same command) per byte of the answer; the goal is at most 2.
# Needs an optimised build, curl, jq and perl. SHAPES names the shapes to
# measure (default: all of them).
. "$(dirname "$0")/lib/preamble.sh"
make_work
mkdir -p "$work/shapes"
perl bench/lib/memory_shapes.pl "$work/shapes"
echo 'a log line' >"$work/input.log"
echo '{"level":4,"name":"Calm","pressure":1,"indicator":"x","verdict":"clean","status":"done","summary":"s"}' >"$work/tiny.json"
unset http_proxy https_proxy HTTPS_PROXY all_proxy ALL_PROXY

# serve FILE API_PATH: from now on the stand-in answers FILE to API_PATH.
serve() { serve_answers --answer "/api/v1/$2" "$1"; }

# peak ARGS...: ulvenark's peak memory in KiB, writing to a file; its exit
# status is left in $work/status.
peak() {
  local status=0
  /usr/bin/time -v -o "$work/time" "$program" "$@" >"$work/out" 2>"$work/err" || status=$?
  echo "$status" >"$work/status"
  sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time"
}

# measure SHAPE API_PATH ARGS...: one row, named after the shape and, with
# --json, "-json".
measure() {
  local shape=$1 path=$2 name=memory-$1
  shift 2
  case " $* " in *" --json "*) name=$name-json ;; esac
  serve "$work/tiny.json" "$path"
  local baseline ours theirs size
  baseline=$(peak "$@")
  serve "$work/shapes/$shape.json" "$path"
  ours=$(peak "$@")
  # A run that could not show the answer measures nothing.
  if [ "$(cat "$work/status")" = 2 ]; then echo "$name: the run failed: $(head -c 200 "$work/err")" >&2; return; fi
  theirs=$(peak_kib sh -c "curl -s $ULVENARK_URL/api/v1/$path | jq -c . >$work/theirs.out")
  size=$(stat -c %s "$work/shapes/$shape.json")
  echo "$name|$*|$size|$ours|$theirs|$(( (ours - baseline) * 1024 ))" | tee -a "$work/figures"
  record_peak "$name" "$ours" "$theirs"
  record_held "$name" "$(( (ours - baseline) * 1024 ))" "$size"
}

: >"$work/figures"
all_shapes="repeated-key short-keys invalid-key long-keys-repeated invalid-strings escaped-strings
  escaped-name name-object invalid-owner plain-owner long-summary invalid-verdict escaped-indicator
  invalid-source invalid-url escaped-final-url escaped-level invalid-target invalid-scope invalid-file
  escaped-rule invalid-domain invalid-logs-verdict escaped-finding invalid-field invalid-plan invalid-column"
for shape in ${SHAPES:-$all_shapes}; do
  case $shape in
    *-owner | invalid-verdict | escaped-indicator | invalid-source) measure "$shape" lookup lookup 203.0.113.9 ;;
    long-summary | invalid-url | escaped-final-url) measure "$shape" url url http://example.test/ ;;
    escaped-level | invalid-target) measure "$shape" threat-level threat-level ;;
    invalid-scope) measure "$shape" vorta vorta ;;
    invalid-file)
      measure "$shape" file file "$work/input.log"
      measure "$shape" file --json file "$work/input.log" ;;
    escaped-rule) measure "$shape" file file "$work/input.log" ;;
    invalid-domain) measure "$shape" email email example.test ;;
    invalid-logs-verdict | escaped-finding) measure "$shape" logs/analyze logs "$work/input.log" ;;
    invalid-field | invalid-column) measure "$shape" logs/parse parse "$work/input.log" ;;
    invalid-plan) ULVENARK_API_KEY=bench-key measure "$shape" account account ;;
    escaped-name | name-object | invalid-strings | escaped-strings)
      measure "$shape" threat-level threat-level
      measure "$shape" threat-level --json threat-level ;;
    *) measure "$shape" threat-level --json threat-level ;;
  esac
done

awk -F'|' '
  BEGIN { format = "%-30s %-28s %9s %12s %12s %10s  %s\n"
          printf format, "row", "arguments", "answer", "peak", "curl | jq", "held/byte", "met" }
  { held = $6 / $3
    printf format, $1, $2, sprintf("%.1f MB", $3 / 1e6), sprintf("%.1f MiB", $4 / 1024),
      sprintf("%.1f MiB", $5 / 1024), sprintf("%.2f", held), held <= 2 ? "yes" : "NO" }' "$work/figures"
