#!/usr/bin/env bash
# Checks the interpreter's fast paths against its plain rules: the
# conformance suite runs through DAZUV_PLAIN (dazuv_plain, the interpreter
# built without them), and a fixed corpus of scripts runs through both,
# whose standard output and exit codes must agree.
# Usage: compare_fast_paths.sh DAZUV_FAST DAZUV_PLAIN
set -u
fast="$1"
plain="$2"
root="$(cd "$(dirname "$0")/../.." && pwd)"
status=0
for case in "$root"/tests/script_conformance/*.mc; do
  if ! out="$(bash "$root/tests/script_conformance/run_case.sh" "$plain" "$case" 2>&1)"; then
    echo "conformance case $(basename "$case") fails without the fast paths:"
    echo "$out"
    status=1
  fi
done
a="$(mktemp)"
b="$(mktemp)"
trap 'rm -f "$a" "$b"' EXIT
compared=0
for script in "$root"/tests/script_conformance/*.mc "$root"/tests/script_corpus/*.mc \
    "$root"/fuzz/corpus/script_run/*; do
  args=(--budget 5000000)
  base="${script%.mc}"
  if [ "$base" != "$script" ] && [ -f "$base.args" ]; then read -r -a more < "$base.args"; args+=("${more[@]}"); fi
  "$fast" "${args[@]}" "$script" > "$a" 2> /dev/null
  code_fast=$?
  "$plain" "${args[@]}" "$script" > "$b" 2> /dev/null
  code_plain=$?
  if ! cmp -s "$a" "$b" || [ "$code_fast" != "$code_plain" ]; then
    echo "$script: the builds differ (exit codes $code_fast and $code_plain)"
    diff -u "$a" "$b" | head -n 40
    status=1
  fi
  compared=$((compared + 1))
done
echo "$compared scripts compared"
exit $status
