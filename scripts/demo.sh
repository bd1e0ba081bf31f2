#!/usr/bin/env bash
# Builds and runs the example host application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)" --target ombrix_host_app
mkdir -p build/demo
cd build/demo && ../debug/examples/ombrix_host_app
