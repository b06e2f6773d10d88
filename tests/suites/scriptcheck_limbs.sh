#!/bin/bash
# scriptcheck on the game's data with a limbs folder of its own: a whole limb
# passes; a limb whose drawing, icon or call sound is missing fails, each on
# a line naming its script and the missing file.
set -u
check="$1"
data="$2"
source "$(dirname "$0")/lib/own_data.sh"
own_data "$data" limbs
mkdir -p "$work/limbs/basic" "$work/limbs/organs"
printf 'basic/whole.mc\nbasic/undrawn.mc\nbasic/iconless.mc\norgans/mute.mc\n' > "$work/limbs/scripts.txt"
limb() {  # file, name, category, drawing, extra statement
  cat > "$work/limbs/$1" <<LIMB
var limb = registerlimb();
metadata = func() {
  limb.name = '$2';
  limb.category = $3;
};
makebranches = func() {
  limb.add_svg('$4', 0.5);$5
};
LIMB
}
limb basic/whole.mc Whole basic fin.svg ""
limb basic/undrawn.mc Undrawn basic gone.svg ""
limb basic/iconless.mc Iconless basic fin.svg ""
limb organs/mute.mc Mute organs fin.svg " limb.organ(1, 'larynx_9');"
cp "$data/limbs/basic/fin.svg" "$work/limbs/basic/fin.svg"
cp "$data/limbs/basic/fin.svg" "$work/limbs/organs/fin.svg"
for icon in basic/whole basic/undrawn organs/mute; do cp "$data/limbs/basic/fin_icon.png" "$work/limbs/${icon}_icon.png"; done

"$check" "$work" > "$work/report.txt" 2> /dev/null
status=$?
expect "limb Whole ("
expect "FAIL limbs/basic/undrawn.mc: ERROR: limb drawing 'limbs/basic/gone.svg' is missing"
expect "FAIL limbs/basic/iconless.mc: icon limbs/basic/iconless_icon.png is missing"
expect "FAIL limbs/organs/mute.mc: its call sfx/creatures/call_9.wav is missing"
finish "$status" "FAIL limbs/basic/whole" "whole limb" "scriptcheck limbs: 1 passed, 3 failed as they should"
