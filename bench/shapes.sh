#!/usr/bin/env bash
# Awkward answer shapes (bench/lib/awkward_shapes.pl), each at two sizes 8
# times apart, the larger about 4 MB, served by the stand-in: ulvenark's
# median time at each size with and without --json, the growth from one to
# the other and the peak memory at the larger. Every answer should cost about
# its size whatever its shape: at most 12 times the time for 8 times the
# bytes, and under 2 s at the larger size. For bench/run, the row of the most
# growth is shapes-growth (the larger size's time beside the smaller's) and
# the slowest run at the larger size is shapes-time. Needs an optimised build,
# hyperfine, jq and perl. SHAPES names the shapes to measure (default: all).
. "$(dirname "$0")/lib/preamble.sh"
make_work
larger=4000000
mkdir -p "$work/smaller" "$work/larger"
perl bench/lib/awkward_shapes.pl "$work/smaller" $((larger / 8))
perl bench/lib/awkward_shapes.pl "$work/larger" "$larger"
log=$work/small.log
echo 'GET / HTTP/1.1' >"$log"
unset http_proxy https_proxy HTTPS_PROXY all_proxy ALL_PROXY

# serve FILE: from now on the stand-in answers FILE to the threat level and to parse.
serve() { serve_answers --answer /api/v1/threat-level "$1" --answer /api/v1/logs/parse "$1"; }

# median ARGS...: ulvenark's median time in seconds with those arguments,
# writing to a pipe as a script would (on /dev/null, a device, the JSON would
# be indented: two spaces a level, which deep nesting makes long).
median() {
  hyperfine -N --output=pipe --warmup 1 --runs "${RUNS:-5}" --export-json "$work/run.json" "$program $*" >/dev/null
  jq '.results[0].median' "$work/run.json"
}

# peak ARGS...: ulvenark's peak memory in KiB, writing to a file.
peak() {
  /usr/bin/time -v "$program" "$@" 2>&1 >"$work/out" | sed -n 's/.*Maximum resident set size (kbytes): //p'
}

# The commands each shape is shown with: the threat level's answers by its
# view and as JSON, the parse answers by both of its views and as JSON.
commands() {
  case $1 in
    wide-record | many-records) printf '%s\n' "parse $log" "parse --csv $log" "--json parse $log" ;;
    many-columns) printf '%s\n' "parse $log" "--json parse $log" ;;
    *) printf '%s\n' "threat-level" "--json threat-level" ;;
  esac
}

shapes=${SHAPES:-equal-keys shared-starts escaped-keys mended-keys repeated-key many-members escaped-string deep wide-record many-records many-columns}
: >"$work/figures"
for shape in $shapes; do
  mapfile -t runs < <(commands "$shape")
  serve "$work/smaller/$shape.json"
  smaller_times=()
  for args in "${runs[@]}"; do smaller_times+=("$(median "$args")"); done
  serve "$work/larger/$shape.json"
  for i in "${!runs[@]}"; do
    args=${runs[$i]}
    # shellcheck disable=SC2086 # the arguments are words
    kib=$(peak $args)
    echo "$shape|${args/$log/LOG}|$(stat -c %s "$work/smaller/$shape.json")|${smaller_times[$i]}|$(stat -c %s "$work/larger/$shape.json")|$(median "$args")|$kib" |
      tee -a "$work/figures"
  done
done

awk -F'|' '
  function time(s) { return s < 1 ? sprintf("%.1f ms", s * 1000) : sprintf("%.2f s", s) }
  BEGIN {
    format = "%-15s %-22s %8s %9s %8s %9s %7s %10s  %s\n"
    printf format, "shape", "arguments", "smaller", "time", "larger", "time", "growth", "peak", "met"
  }
  {
    growth = $6 / $4
    met = growth <= 12 && $6 < 2 ? "yes" : "NO"
    printf format, $1, $2, sprintf("%.2f MB", $3 / 1e6), time($4), sprintf("%.2f MB", $5 / 1e6), time($6),
      sprintf("%.1f", growth), sprintf("%.1f MiB", $7 / 1024), met
  }' "$work/figures"

if [ -n "${RESULTS:-}" ]; then
  # In the form of hyperfine's CSV export, ulvenark first, then the reference.
  awk -F'|' '$6 / $4 > most { most = $6 / $4; row = $1 " " $2 "," $6 "," $4 }
    END { split(row, f, ","); print "command,mean,stddev,median"; print f[1] ",,," f[2]; print "the same 8 times smaller,,," f[3] }' \
    "$work/figures" >"$RESULTS/shapes-growth.csv"
  awk -F'|' '$6 > slowest { slowest = $6; name = $1 " " $2 }
    END { print "command,mean,stddev,median"; print name ",,," slowest }' "$work/figures" >"$RESULTS/shapes-time.csv"
  record_peak shapes-time "$(sort -t'|' -k7 -n "$work/figures" | tail -1 | cut -d'|' -f7)"
fi
