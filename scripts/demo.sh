#!/usr/bin/env bash
# Builds the sync example and runs it on the shipped sample of backend responses: they are
# decoded, logged, checked and stored in a local SQLite database; the log is exported and its
# report page written. Prints where everything is.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)" --target ombrix_sync
mkdir -p build/demo
cd build/demo
here=$(pwd)
../debug/examples/sync/ombrix_sync --input ../../examples/data/responses.json \
  --db "$here/sync.sqlite" --log "$here/sync-log.jsonl" --report "$here/sync-report.html" \
  --defaults "$here/sync.defaults"
echo
echo "Open $here/sync-report.html in a browser to see the log of this sync."
echo "Run this script again: the rows are updated in place, no row count changes."
