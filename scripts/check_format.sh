#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as .clang-format says (clang-format-16).
#   scripts/check_format.sh          lists the files that drift and fails if there are any
#   scripts/check_format.sh --fix    reformats them in place
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format-16}

mapfile -t files < <(git ls-files -- '*.hpp' '*.cpp')
if [ "${1:-}" = "--fix" ]; then
  "$clang_format" -i -- "${files[@]}"
  exit 0
fi

drifting=()
for file in "${files[@]}"; do
  "$clang_format" --dry-run --Werror -- "$file" 2>/dev/null || drifting+=("$file")
done
if [ ${#drifting[@]} -gt 0 ]; then
  printf 'format: %s\n' "${drifting[@]}" >&2
  echo "format: ${#drifting[@]} of ${#files[@]} files differ from .clang-format;" \
    "see the changes with $clang_format --dry-run FILE, apply them with scripts/check_format.sh --fix" >&2
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format says"
