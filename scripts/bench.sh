#!/usr/bin/env bash
# Builds the release preset, runs every benchmark program and holds each comparison to its goal
# in bench/goals.txt. Ends with the summary of all comparisons, one line each:
#   ratio <name> <value> goal <goal>
# (value: how many times faster ours is than its baseline in the same run). Fails when a ratio
# falls short of its goal by more than the run-to-run spread (OMBRIX_BENCH_MARGIN, a fraction of
# the goal; see the README), when a ratio has no line in bench/goals.txt, or when one did not run.
# Further arguments go to every benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "${OMBRIX_JOBS:-$(nproc)}"

margin=${OMBRIX_BENCH_MARGIN:-0.4}
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
for program in build/release/bench/*_bench; do
  echo "=== $(basename "$program") ==="
  # Repetitions in random order, so a burst of load on this shared machine hits ours and its
  # baseline alike; each ratio uses the fastest repetition of each side.
  "$program" --benchmark_min_time="${OMBRIX_BENCH_MIN_TIME:-0.1}" \
    --benchmark_repetitions="${OMBRIX_BENCH_REPETITIONS:-10}" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=false \
    "$@" | tee -a "$output" || status=1
done
summary=$(sed 's/\x1b\[[0-9;]*m//g' "$output" | grep '^ratio ' || true)

echo
echo "=== goals (a ratio may fall short of its goal by ${margin} of it, the run-to-run spread) ==="
verdicts=$(awk -v margin="$margin" '
  FNR == NR {  # bench/goals.txt
    if ($1 !~ /^#/ && NF >= 2) goal[$1] = $2
    next
  }
  {
    seen[$2] = 1
    if ($3 == "missing") { print "FAIL " $2 ": " substr($0, index($0, $3)); failed = 1; next }
    if ($5 == "missing") { print "FAIL " $2 ": no line in bench/goals.txt"; failed = 1; next }
    if ($5 == "-") next
    if ($3 < $5 * (1 - margin)) {
      printf "FAIL %s: %s is short of its goal %s by more than the spread\n", $2, $3, $5
      failed = 1
    } else if ($3 < $5) {
      printf "note %s: %s is below its goal %s, within the spread\n", $2, $3, $5
    }
  }
  END {
    for (name in goal) if (!(name in seen)) print "note " name ": a goal without a ratio"
    exit failed
  }' bench/goals.txt <(printf '%s\n' "$summary")) || status=1
if [ -n "$verdicts" ]; then printf '%s\n' "$verdicts"; else echo "every ratio meets its goal"; fi

echo
echo "=== summary ==="
printf '%s\n' "$summary"
exit $status
