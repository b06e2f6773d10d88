#!/bin/bash
# A tutorial's objectives and its manual's pages (words and picture labels,
# as patternbook prints them) call the parts by one name: each row's names
# stand in both, the other naming in neither, and both say how to tell the
# neurons apart.
set -u
tool="$1"
data="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$tool" "$data" --words > "$work/pages.txt" || exit 1
fail=0
# level folder | manual | names in both | names in neither | hint in the objectives | hint in the manual
rows=(
  "tutorials/steer|steering|lower jet;upper jet|left jet;right jet;left side;right side|point at a jet neuron to light up its jet|pointing at a jet neuron lights up its jet"
  "tutorials/light|seeking|upper eye;lower eye;upper jet;lower jet|left eye;right eye;left jet;right jet;opposite jet|point at a neuron to light up its eye or jet|pointing at a neuron lights up its eye or jet"
)
for row in "${rows[@]}"; do
  IFS='|' read -r level manual both neither objectiveHint manualHint <<< "$row"
  grep -o 'set_objective("[^"]*")' "$data/levels/$level/level.mc" > "$work/objectives.txt"
  grep "^$manual [0-9]" "$work/pages.txt" > "$work/manual.txt"
  for file in objectives manual; do
    if [ ! -s "$work/$file.txt" ]; then
      echo "$level: no $file read"
      fail=1
    fi
  done
  IFS=';' read -r -a names <<< "$both"
  for name in "${names[@]}"; do
    for file in objectives manual; do
      if ! grep -qiF -- "$name" "$work/$file.txt"; then
        echo "$level: no line of the $file names the $name"
        fail=1
      fi
    done
  done
  IFS=';' read -r -a names <<< "$neither"
  for name in "${names[@]}"; do
    for file in objectives manual; do
      if grep -iF -- "$name" "$work/$file.txt"; then
        echo "$level: a line of the $file names the $name"
        fail=1
      fi
    done
  done
  grep -qF -- "$objectiveHint" "$work/objectives.txt" || { echo "$level: no objective says: $objectiveHint"; fail=1; }
  grep -qF -- "$manualHint" "$work/manual.txt" || { echo "$level: the manual does not say: $manualHint"; fail=1; }
done
[ "$fail" -eq 0 ] || exit 1
echo "tutorial words: ${#rows[@]} tutorials name their parts as their manuals do"
