#!/usr/bin/env bash
# Runs one conformance script through dazuv and compares its standard
# output, byte for byte, with NAME.out, its standard error with NAME.err
# when present, and its exit code with NAME.code (0 when absent).
# NAME.args, when present, holds extra dazuv arguments.
# Usage: run_case.sh DAZUV path/to/NAME.mc
set -u
dazuv="$1"
script="$2"
base="${script%.mc}"
args=()
if [ -f "$base.args" ]; then read -r -a args < "$base.args"; fi
expected_code=0
if [ -f "$base.code" ]; then expected_code="$(tr -d '[:space:]' < "$base.code")"; fi
actual="$(mktemp)"
errors="$(mktemp)"
trap 'rm -f "$actual" "$errors"' EXIT
"$dazuv" "${args[@]}" "$script" > "$actual" 2> "$errors"
code=$?
status=0
if ! cmp -s "$base.out" "$actual"; then
  diff -u "$base.out" "$actual" || echo "standard output differs in bytes diff does not show"
  status=1
fi
if [ -f "$base.err" ] && ! diff -u "$base.err" "$errors"; then status=1; fi
if [ "$code" != "$expected_code" ]; then
  echo "exit code $code, expected $expected_code"
  status=1
fi
exit $status
