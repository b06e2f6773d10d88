#!/usr/bin/env bash
# Rebakes every bitmap font of the game into data/gfx/fonts/ from DejaVu
# (Debian package fonts-dejavu-core). Usage: bake_fonts.sh <build folder>
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BAKE="${1:?build folder}/tools/fontbake/fontbake"
TTF=/usr/share/fonts/truetype/dejavu
OUT="$ROOT/data/gfx/fonts"
mkdir -p "$OUT"
"$BAKE" "$TTF/DejaVuSans.ttf" 18 "$OUT" rawengulk
"$BAKE" "$TTF/DejaVuSans-Bold.ttf" 18 "$OUT" rawengulk_bold
"$BAKE" "$TTF/DejaVuSans.ttf" 13 "$OUT" rawengulk_small
# The numbers face: hard-edged pixels, no smoothing.
"$BAKE" "$TTF/DejaVuSansMono-Bold.ttf" 16 "$OUT" rawengulkPcs --pixel
