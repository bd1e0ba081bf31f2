#!/usr/bin/env bash
# What a host file costs to compile with this library: times `g++ -O2 -c` (the fastest of three,
# the two files interleaved) of bench/compile_cost/host_ombrix.cpp, three records decoded,
# logged to a file, checked for empty fields and stored through the host kit, and of the same
# file written with nlohmann-json, spdlog and SQLiteCpp. Links and runs both (each checks that
# its records read back from its database), prints both programs' stripped sizes and
#   ratio compile_host_file_vs_nlohmann_sqlitecpp <value> goal <goal> spread <spread>
# (value: their compile time over ours), as the benchmark programs do. Needs the release
# preset's libraries (built here when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j "${OMBRIX_JOBS:-$(nproc)}" --target ombrix_core ombrix_hostkit \
  >/dev/null

build=build/release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ours=(bench/compile_cost/host_ombrix.cpp -Iinclude -Ihostkit/include -I"$build/generated/include")
theirs=(bench/compile_cost/host_nlohmann_sqlitecpp.cpp $(pkg-config --cflags spdlog))

# Seconds `g++ -std=c++20 -O2 -c` takes on the given file and flags (ccache left out).
compile_seconds() {
  local start end
  start=$(date +%s.%N)
  g++ -std=c++20 -O2 -c "$@" -o "$work/object.o"
  end=$(date +%s.%N)
  awk -v start="$start" -v end="$end" 'BEGIN { printf "%.2f", end - start }'
}
fastest() { printf '%s\n' "$@" | sort -g | head -n 1; }

ours_times=()
theirs_times=()
for _ in 1 2 3; do
  ours_times+=("$(compile_seconds "${ours[@]}")")
  theirs_times+=("$(compile_seconds "${theirs[@]}")")
done
ours_seconds=$(fastest "${ours_times[@]}")
theirs_seconds=$(fastest "${theirs_times[@]}")

g++ -std=c++20 -O2 "${ours[@]}" -o "$work/host_ombrix" "$build/hostkit/libombrix_hostkit.a" \
  "$build/libombrix_core.a" -lboost_json $(pkg-config --libs icu-uc sqlite3) -pthread
g++ -std=c++20 -O2 "${theirs[@]}" -o "$work/host_nlohmann_sqlitecpp" -lSQLiteCpp \
  $(pkg-config --libs sqlite3 spdlog)
for program in host_ombrix host_nlohmann_sqlitecpp; do
  mkdir "$work/$program.run"
  if ! "$work/$program" "$work/$program.run" >/dev/null; then
    echo "compile_cost: $program did not store and read back its records" >&2
    exit 1
  fi
  strip -o "$work/$program.stripped" "$work/$program"
done

echo "compile host_ombrix.cpp: ${ours_times[*]} s (fastest $ours_seconds s)"
echo "compile host_nlohmann_sqlitecpp.cpp: ${theirs_times[*]} s (fastest $theirs_seconds s)"
echo "stripped host_ombrix: $(stat -c %s "$work/host_ombrix.stripped") bytes"
echo "stripped host_nlohmann_sqlitecpp: $(stat -c %s "$work/host_nlohmann_sqlitecpp.stripped") bytes"
name=compile_host_file_vs_nlohmann_sqlitecpp
awk -v name="$name" -v value="$(awk -v a="$theirs_seconds" -v b="$ours_seconds" 'BEGIN { print a / b }')" '
  $1 == name { goal = $2; spread = (NF >= 3 ? $3 : "missing") }
  END {
    if (goal == "") printf "ratio %s %.2f goal missing\n", name, value
    else printf "ratio %s %.2f goal %s spread %s\n", name, value, goal, spread
  }' "${OMBRIX_BENCH_GOALS:-bench/goals.txt}"
