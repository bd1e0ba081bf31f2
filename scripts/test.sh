#!/usr/bin/env bash
# Builds and runs every test under the debug, asan (address + undefined) and tsan presets.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
for preset in ${OMBRIX_PRESETS:-debug asan tsan}; do
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
