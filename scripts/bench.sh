#!/usr/bin/env bash
# Builds the release preset, runs every benchmark program, the memory measurement of a large sync
# and scripts/compile_cost.sh, and holds each comparison to its goal in bench/goals.txt. Ends
# with the summary of all comparisons, one line each:
#   ratio <name> <value> goal <goal>
# (value: how many times faster ours is than its baseline, the median over the repetitions of
# the pair's runs, interleaved in random order; for the sync's memory, how many times its peak
# fits in 1 GiB). Fails when a ratio is below its goal minus its
# spread (the run-to-run spread measured for that ratio, docs/benchmarks.md), when a ratio has
# no goal or spread in bench/goals.txt, or when one did not run. Further arguments go to every
# benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "${OMBRIX_JOBS:-$(nproc)}"

repetitions=${OMBRIX_BENCH_REPETITIONS:-10}
if [ "$repetitions" -lt 3 ]; then
  echo "bench: a ratio is the median of at least 3 repetitions (OMBRIX_BENCH_REPETITIONS)" >&2
  exit 1
fi
export OMBRIX_BENCH_GOALS="$PWD/bench/goals.txt"
output=$(mktemp)
sync_work=$(mktemp -d)
trap 'rm -f "$output"; rm -rf "$sync_work"' EXIT
status=0
for program in build/release/bench/*_bench; do
  echo "=== $(basename "$program") ==="
  # Repetitions in random order, so a burst of load on this shared machine hits ours and its
  # baseline alike.
  "$program" --benchmark_min_time="${OMBRIX_BENCH_MIN_TIME:-0.1}" \
    --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=false \
    "$@" | tee -a "$output" || status=1
done
# The peak memory of a sync of 1,000,000 generated responses (/usr/bin/time -v): the report page
# comes from the entries the logger keeps, so the peak stays bounded whatever the log's size.
echo "=== sync_1m_memory ==="
sync_program=$PWD/build/release/bench/sync_example/ombrix_sync
if (cd "$sync_work" && /usr/bin/time -v "$sync_program" --generate 1000000 >summary.txt 2>time.txt); then
  peak_kib=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$sync_work/time.txt")
  echo "peak resident set size: $peak_kib KiB"
  awk -v kib="$peak_kib" '
    $1 == "sync_1m_memory_headroom" { goal = $2; spread = $3 }
    END {
      printf "ratio sync_1m_memory_headroom %.2f goal %s spread %s\n", 1048576 / kib,
        goal == "" ? "missing" : goal, spread == "" ? "missing" : spread
    }' bench/goals.txt | tee -a "$output"
else
  cat "$sync_work/time.txt"
  echo "ratio sync_1m_memory_headroom missing (did not run: ombrix_sync --generate 1000000)" |
    tee -a "$output"
  status=1
fi
echo "=== compile_cost ==="
bash scripts/compile_cost.sh | tee -a "$output" || status=1
summary=$(sed 's/\x1b\[[0-9;]*m//g' "$output" | grep '^ratio ' || true)

echo
echo "=== goals (a ratio fails below its goal minus its spread) ==="
verdicts=$(awk '
  FNR == NR {  # bench/goals.txt
    if ($1 !~ /^#/ && NF >= 2) goal[$1] = $2
    next
  }
  {
    seen[$2] = 1
    if ($3 == "missing") { print "FAIL " $2 ": " substr($0, index($0, $3)); failed = 1; next }
    if ($5 == "missing") { print "FAIL " $2 ": no line in bench/goals.txt"; failed = 1; next }
    if ($5 == "-") next
    if ($7 == "missing" || $7 == "-") {
      print "FAIL " $2 ": no spread in bench/goals.txt"; failed = 1; next
    }
    if ($3 < $5 - $7) {
      printf "FAIL %s: %s is below its goal %s minus its spread %s\n", $2, $3, $5, $7
      failed = 1
    } else if ($3 < $5) {
      printf "note %s: %s is below its goal %s, within its spread %s\n", $2, $3, $5, $7
    }
  }
  END {
    for (name in goal) if (!(name in seen)) print "note " name ": a goal without a ratio"
    exit failed
  }' bench/goals.txt <(printf '%s\n' "$summary")) || status=1
if [ -n "$verdicts" ]; then printf '%s\n' "$verdicts"; else echo "every ratio meets its goal"; fi

echo
echo "=== summary ==="
printf '%s\n' "$summary" | sed 's/ spread [^ ]*$//'
exit $status
