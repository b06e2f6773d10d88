#!/usr/bin/env bash
# Fails when a C++ file under src, tests, bench, fuzz or tools is not in the
# style of the root .clang-format; with --fix, brings every one into it.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
mapfile -t files < <(find src tests bench fuzz tools \( -name '*.cpp' -o -name '*.h' -o -name '*.inl' \) | sort)
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "format: the files above differ from .clang-format; scripts/check_format.sh --fix brings them into it"
  exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
