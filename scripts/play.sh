#!/usr/bin/env bash
# Sets up a fresh machine, builds the game and starts it.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
# Paths relative to the checkout, so ccache hits across clones of it.
export CCACHE_BASEDIR="$ROOT"
bash "$ROOT/scripts/setup.sh"
GEN=()
if command -v ninja >/dev/null; then GEN=(-G Ninja); fi
cmake -S "$ROOT" -B "$ROOT/build" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$ROOT/build" --target dendrell
exec "$ROOT/build/dendrell"
