#!/usr/bin/env bash
# Builds the release preset, runs every benchmark program and ends with the summary of all
# comparisons, one `ratio <name> <value>` line each (how many times faster ours is).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
status=0
for program in build/release/bench/*_bench; do
  echo "=== $(basename "$program") ==="
  # Repetitions in random order, so a burst of load on this shared machine hits ours and its
  # baseline alike; each ratio uses the fastest repetition of each side.
  "$program" --benchmark_min_time="${OMBRIX_BENCH_MIN_TIME:-0.1}" \
    --benchmark_repetitions="${OMBRIX_BENCH_REPETITIONS:-5}" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=false \
    "$@" | tee -a "$summary" || status=1
done
echo
echo "=== summary ==="
sed 's/\x1b\[[0-9;]*m//g' "$summary" | grep '^ratio ' || true
exit $status
