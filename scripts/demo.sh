#!/usr/bin/env bash
# Builds the sync example and its local backend, starts the backend on 127.0.0.1 at a free port
# serving the shipped sample as pages, syncs them over HTTP and stops the backend again (also
# when the sync fails). The responses are decoded, logged, checked and stored in a local SQLite
# database; the log is exported and its report page written. Prints where everything is.
#   bash scripts/demo.sh                 # over HTTP from the local backend
#   bash scripts/demo.sh --input FILE    # from a responses file, no backend
set -euo pipefail
if [ $# -ne 0 ] && { [ "$1" != "--input" ] || [ $# -ne 2 ]; }; then
  echo "usage: bash scripts/demo.sh [--input FILE]" >&2
  exit 2
fi
input=${2:+$(realpath "$2")}  # named from where the script was run
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)" --target ombrix_sync ombrix_backend
mkdir -p build/demo
cd build/demo
here=$(pwd)
outputs=(--db "$here/sync.sqlite" --log "$here/sync-log.jsonl" --report "$here/sync-report.html"
  --defaults "$here/sync.defaults")

if [ -n "$input" ]; then
  ../debug/examples/sync/ombrix_sync --input "$input" "${outputs[@]}"
else
  rm -f backend.port
  ../debug/examples/backend/ombrix_backend --data ../../examples/data/responses.json \
    --port-file "$here/backend.port" >backend.out 2>&1 &
  backend=$!
  trap 'kill "$backend" 2>/dev/null || true; wait "$backend" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    [ -s backend.port ] && break
    kill -0 "$backend" 2>/dev/null || { cat backend.out >&2; exit 1; }
    sleep 0.1
  done
  [ -s backend.port ] || { echo "demo: the backend did not start" >&2; cat backend.out >&2; exit 1; }
  cat backend.out
  ../debug/examples/sync/ombrix_sync --url "http://127.0.0.1:$(cat backend.port)/responses" \
    "${outputs[@]}"
fi
echo
echo "Open $here/sync-report.html in a browser to see the log of this sync."
echo "Run this script again: the rows are updated in place, no row count changes."
