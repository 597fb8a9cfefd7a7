# Sourced by the benchmarks: hands their figures to bench/run. bench/run sets
# RESULTS to a folder; a benchmark run on its own has none and only prints.
#  - NAME.csv: hyperfine's CSV export; its first command is ulvenark, the
#    other its reference. Further runs as NAME.*.csv are averaged in.
#  - NAME.peak: peak memory in KiB, one line per command, ulvenark first.
#  - NAME.count: counted figures, ulvenark's and its reference's.

# hyperfine's options for exporting its figures as NAME.csv (none without RESULTS).
export_for() {
  if [ -n "${RESULTS:-}" ]; then echo "--export-csv $RESULTS/$1.csv"; fi
}

# Peak resident memory in KiB of one run of the command, whatever its exit
# status (jq refuses deep answers); standard input passes through to it.
peak_kib() {
  { /usr/bin/time -v "$@" 2>&1 >/dev/null || true; } | sed -n 's/.*Maximum resident set size (kbytes): //p'
}

# Writes NAME.peak: record_peak NAME KIB... (ulvenark's figure first).
record_peak() {
  local name=$1
  shift
  if [ -n "${RESULTS:-}" ]; then printf '%s\n' "$@" >"$RESULTS/$name.peak"; fi
}

# Writes NAME.held: record_held NAME BYTES ANSWER_BYTES, the memory held beyond
# the baseline and the size of the answer that made it.
record_held() {
  if [ -n "${RESULTS:-}" ]; then echo "$2 $3" >"$RESULTS/$1.held"; fi
}

# Writes NAME.count: record_count NAME COUNT REFERENCE, counted figures (such
# as instructions) that stand in the table in place of medians.
record_count() {
  if [ -n "${RESULTS:-}" ]; then echo "$2 $3" >"$RESULTS/$1.count"; fi
}
