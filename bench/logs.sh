#!/usr/bin/env bash
# `ulvenark logs` on large inputs, against the stand-in. Needs an optimised build.
#  - 20,000,000 bytes on standard input: peak memory (/usr/bin/time -v), goal
#    under 48 MiB.
#  - 12 files of 3,141,632 bytes: the memory held beyond the baseline (the
#    peak on one small file) per byte of log text, goal at most 1.5: each log
#    is to be held about once, as it goes into the request.
#  - a 1 GiB file: whole-process time (hyperfine) against the same command on a
#    file holding only its last 3,141,632 bytes, goal at most 1.2 times.
. "$(dirname "$0")/lib/preamble.sh"
bin=$build/ulvenark
make_work

line='203.0.113.7 - - [10/Oct/2024:13:55:36 +0000] "GET /index.html HTTP/1.1" 200 5120 "-" "curl/8"'
# $1 bytes of access-log lines (yes ends by SIGPIPE, which is no failure here).
lines() { { yes "$line" || true; } | head -c "$1"; }

lines 20000000 >"$work/stdin.log"
lines 3141632 >"$work/tail.log"
{ lines $((1073741824 - 3141632)); cat "$work/tail.log"; } >"$work/1gib.log"
sync  # so that writing back the new gigabyte does not disturb the timings

(
  . scripts/lib/stand-in.sh
  start_stand_in "$build"

  kib=$(cat "$work/stdin.log" | /usr/bin/time -v "$bin" logs - 2>&1 >/dev/null |
        sed -n 's/.*Maximum resident set size (kbytes): //p')
  echo "logs - on 20,000,000 bytes of standard input:" \
    "peak memory $((kib / 1024)) MiB (goal: under 48 MiB)"
  record_peak logs-stdin "$kib"

  echo 'GET / HTTP/1.1' >"$work/small.log"
  twelve=()
  for i in $(seq 12); do
    cp "$work/tail.log" "$work/part$i.log"
    twelve+=("$work/part$i.log")
  done
  baseline=$(peak_kib "$bin" logs "$work/small.log")
  kib=$(peak_kib "$bin" logs "${twelve[@]}")
  text=$((12 * 3141632))
  echo "logs on 12 files of 3,141,632 bytes: peak memory $((kib / 1024)) MiB," \
    "$(awk -v held=$(((kib - baseline) * 1024)) -v text=$text 'BEGIN { printf "%.2f", held / text }')" \
    "bytes held per byte of log text (goal: at most 1.5)"
  record_peak logs-12 "$kib"
  record_held logs-12 $(((kib - baseline) * 1024)) "$text"

  # Run in both orders and compare the sums, so that a load that changes during
  # the runs (the stand-in's share of the time is large) does not favour either.
  big="$bin logs $work/1gib.log" tail="$bin logs $work/tail.log" times=${RESULTS:-$work}
  hyperfine -N --warmup 3 --runs "${RUNS:-20}" --export-csv "$times/logs-1gib.csv" "$big" "$tail"
  hyperfine -N --warmup 3 --runs "${RUNS:-20}" --export-csv "$times/logs-1gib.reversed.csv" "$tail" "$big"
  awk -F, 'FNR > 1 { big = $1 ~ /1gib/; mean[big] += $2; median[big] += $4 }
    END { printf "logs on a 1 GiB file: %.2f times the time on its last 3,141,632 bytes " \
                 "(medians %.2f; goal: at most 1.2)\n", mean[1] / mean[0], median[1] / median[0] }' \
    "$times/logs-1gib.csv" "$times/logs-1gib.reversed.csv"
)
