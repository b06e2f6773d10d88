#!/bin/bash
# patternbook draws the manuals' pages into a data folder of its own; each
# must be the committed one byte for byte, so a page whose words changed in
# the tool without being drawn again fails.
set -u
tool="$1"
data="$2"
source "$(dirname "$0")/lib/own_data.sh"
own_data "$data" manuals
mkdir -p "$work/manuals"
for folder in "$data"/manuals/*/; do
  name="$(basename "$folder")"
  if ls "$folder$name"_*.png > /dev/null 2>&1; then mkdir -p "$work/manuals/$name"; fi
done
"$tool" "$work" > "$work/report.txt" 2>&1 || { cat "$work/report.txt"; exit 1; }
drawn=0
for page in "$work"/manuals/*/*; do
  shipped="$data/manuals/$(basename "$(dirname "$page")")/$(basename "$page")"
  if ! cmp -s "$page" "$shipped"; then
    echo "not as patternbook draws it now: $shipped"
    fail=1
  fi
  drawn=$((drawn + 1))
done
if [ "$drawn" -eq 0 ]; then
  echo "patternbook drew no page"
  fail=1
fi
[ "$fail" -eq 0 ] || exit 1
echo "patternbook: $drawn pages as committed"
