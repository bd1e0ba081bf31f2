#!/usr/bin/env bash
# Builds and runs every test under the debug, asan (address + undefined) and tsan presets, then
# checks the formatting of every tracked C++ file (scripts/check_format.sh).
#   OMBRIX_PRESETS="debug"  only those presets      OMBRIX_JOBS=3  parallel jobs (default nproc)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=${OMBRIX_JOBS:-$(nproc)}
for preset in ${OMBRIX_PRESETS:-debug asan tsan}; do
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
echo "=== format ==="
bash scripts/check_format.sh
