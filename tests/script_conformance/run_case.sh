#!/usr/bin/env bash
# Runs one conformance script through dazuv and compares its standard
# output with NAME.out and its exit code with NAME.code (0 when absent).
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
trap 'rm -f "$actual"' EXIT
"$dazuv" "${args[@]}" "$script" > "$actual" 2>&1
code=$?
status=0
if ! diff -u "$base.out" "$actual"; then status=1; fi
if [ "$code" != "$expected_code" ]; then
  echo "exit code $code, expected $expected_code"
  status=1
fi
exit $status
