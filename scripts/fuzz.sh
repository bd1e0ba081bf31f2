#!/usr/bin/env bash
# Builds every fuzz target (the `fuzz` preset: clang-16, libFuzzer, address and undefined-behaviour
# sanitizers) and runs one or all of them, each for the given time, on a copy of its seed corpus.
#   scripts/fuzz.sh                        every target, 60 seconds each
#   scripts/fuzz.sh json_encoder 600       one target (fuzz/json_encoder_fuzz.cpp), 10 minutes
#   scripts/fuzz.sh sync_responses 600     the sync example's reader (examples/sync/)
#   scripts/fuzz.sh all 600 -max_len=65536 further arguments go to libFuzzer
# New inputs and findings stay in build/fuzz/runs/<target>/ (never in the committed corpus).
#   OMBRIX_JOBS=3  parallel build jobs (default nproc)
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-all}
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))
bash scripts/setup.sh

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${OMBRIX_JOBS:-$(nproc)}"

# Every target has its seed corpus under fuzz/corpus/<name>/; its source is fuzz/<name>_fuzz.cpp
# or, for a target of an example, beside that example.
if [ "$target" = all ]; then
  targets=()
  for corpus in fuzz/corpus/*/; do
    targets+=("$(basename "$corpus")")
  done
else
  targets=("${target%_fuzz}")
fi

status=0
for name in "${targets[@]}"; do
  binary=$(find build/fuzz -name "${name}_fuzz" -type f -perm -u+x | head -n 1)
  seeds=fuzz/corpus/$name
  if [ -z "$binary" ]; then
    echo "fuzz: no target $name (expected fuzz/${name}_fuzz.cpp or an example's)" >&2
    exit 1
  fi
  if [ ! -d "$seeds" ] || [ -z "$(ls -A "$seeds")" ]; then
    echo "fuzz: $name has no seed corpus in $seeds/" >&2
    exit 1
  fi
  run=build/fuzz/runs/$name
  rm -rf "$run/corpus"
  mkdir -p "$run/corpus" "$run/findings"
  cp -r "$seeds/." "$run/corpus/"
  echo "=== $name: ${seconds}s on a copy of $seeds/ (log: $run/fuzz.log) ==="
  result=0
  "$binary" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$run/findings/" \
    "$@" "$run/corpus" >"$run/fuzz.log" 2>&1 || result=$?
  grep -E '^#[0-9]+.*(DONE|pulse)|^SUMMARY|^stat::number_of_executed_units' "$run/fuzz.log" | tail -3
  if [ "$result" -ne 0 ]; then
    status=1
    grep -m1 -A8 -E '^==[0-9]+==ERROR|^==[0-9]+== ERROR|deadly signal' "$run/fuzz.log" || true
  fi
  new=$(($(ls -A "$run/corpus" | wc -l) - $(ls -A "$seeds" | wc -l)))
  findings=$(ls -A "$run/findings" | wc -l)
  echo "$name: $new new inputs in $run/corpus/, $findings findings in $run/findings/ (log: $run/fuzz.log)"
done

cat <<'HELP'

A finding (crash-*, leak-*, timeout-*, oom-*) replays with the target's binary
  $(find build/fuzz -name <target>_fuzz -type f) <file>
Once fixed, it joins the seed corpus under a name that says what it is, and gets a test:
  cp build/fuzz/runs/<target>/findings/crash-... fuzz/corpus/<target>/<what-it-is>
To keep the new inputs that widen coverage, merge them into the seeds (only those that add any):
  <binary> -merge=1 fuzz/corpus/<target> build/fuzz/runs/<target>/corpus
HELP
exit $status
