#!/usr/bin/env bash
# Held out of the test run until it passes five runs in a row (under a
# heavily loaded machine a slow frame still turned a click into a drag);
# it then moves to tests/e2e/, beside the library it sources.
# The neuron detail strip as a player meets it, in a level that lets the
# brain be edited: a plain neuron painted from the palette and clicked brings
# the strip along the bottom (matched against its golden image); Z and the
# left button held on the neuron make its trace climb above the 0 mV row;
# Backtick makes the strip 400 px high and back; Shift+click on the
# potassium dot opens the channel panel; the edit button opens the cell
# panel, where 20 typed into the outside sodium recalculates the voltages;
# a pacemaker's mode variant clicked re-runs its cell script. Real X input
# (xdotool). Argument: the build folder. Needs DISPLAY (xvfb-run).
# DENDRELL_UPDATE_GOLDEN=1 rewrites the golden.
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
OUT="$WORK/game.out"
LEVEL="$WORK/internal/levels/tutorials/full"
AUTOSAVE="$WORK/internal/logs/autosaved_creature.json"
GOLDEN="$ROOT/tests/fixtures/golden/neuron_strip.png"
mkdir -p "$LEVEL" "$WORK/internal/logs"
printf 'version\t0.7.18\nfullscreen\tfalse\nresolution_x\t1024.0\nresolution_y\t768.0\nopen_patterns_on_start\tfalse\n' \
  >"$WORK/internal/settings.csv"
cp "$ROOT/data/levels/tutorials/full/room.json" "$ROOT/data/levels/tutorials/full/back.svg" "$LEVEL/"
cat >"$LEVEL/level.mc" <<'EOF'
// The tutorial's room with every flag left on, "edit_brain" among them.
var level = registerlevel();
setinfo = func() {
  level.name = "First Dive";
};
initialize = func() {
  level.load_room("room");
  level.set_start("start");
};
update = func() {
};
event = func() {
};
EOF
cp "$ROOT/tests/fixtures/creatures/limb_creature.json" "$AUTOSAVE"

# A key, and a click, held across a few updates even when frames are slow.
press() {
  xdotool keydown --window "$WIN" "$1"
  sleep 0.3
  xdotool keyup --window "$WIN" "$1"
}
click() {  # window-relative x, y
  xdotool mousemove --window "$WIN" "$1" "$2"
  sleep 0.4
  xdotool mousedown --window "$WIN" 1
  sleep 0.3
  xdotool mouseup --window "$WIN" 1
  sleep 0.2
}
# Clicks at x, y until the game prints $3 (a slow frame may miss a click).
click_until() {
  for _ in 1 2 3 4 5; do
    click "$1" "$2"
    for _ in $(seq 1 30); do
      grep -qF -- "$3" "$OUT" && return 0
      sleep 0.1
    done
  done
  fail "no '$3' after five clicks at $1, $2"
}
SHOTS=0
shot() {
  SHOTS=$((SHOTS + 1))
  take_screenshot game "$SHOTS"
}
# A tile's centre on the screen: the grid's centre at (0.75, 0.415) of the
# window, tiles 28.5 px apart in x and 19 * sqrt(3) px in y.
tile_xy() {  # cube x, z
  python3 -c "import math; print(round(768 + 28.5 * $1), round(318.72 + (0.5 * $1 + $2) * 19 * math.sqrt(3)))"
}
somas() {  # the somas of the autosaved creature
  python3 - "$AUTOSAVE" <<'PY'
import json, sys
try:
    print(sum(1 for b in json.load(open(sys.argv[1]))[4] if "name" in b))
except (OSError, ValueError, IndexError):
    print(0)
PY
}
wait_somas() {  # at least $1 somas in the autosave
  for _ in $(seq 1 100); do
    [ "$(somas)" -ge "$1" ] && return 0
    sleep 0.1
  done
  fail "the autosave holds $(somas) somas after 10 s, not $1"
}
# The strip on a 1024 x 768 window: short, its top at 578, the voltage graph
# 140 high from 28 px below it; the 0 mV row 75 / 190 of the graph down.
STRIP_TOP=578
GRAPH_TOP=$((STRIP_TOP + 28))
ZERO_MV=$((GRAPH_TOP + 75 * 140 / 190))
ACCENT='r > 200 and 140 < g < 200 and b < 100'
DARK='r < 12 and g < 12 and b < 12'

start_game game
WIN="$(find_window)"
[ -n "$WIN" ] || fail "no window named dendrell"
wait_line "main menu state 1"
press space
wait_line "main menu state 2"
sleep 0.8  # the buttons fade in
click 512 614  # TUTORIAL
wait_line "Loaded autosave."
wait_line "adding step, new total : 1"
sleep 1.5  # the fade from black
click_until 994 738 "sfx/ui/brain_open.ogg"  # the brain button, bottom right
sleep 1  # the view grows out of the creature, the palette slides in
before=$(somas)

click_until 878 738 "setting cell paint : 'neuron'"  # the first palette item
read -r NX NY < <(tile_xy -2 0)
click "$NX" "$NY"
wait_somas $((before + 1))
shot
[ "$(count_pixels "$SHOT" 0 $((STRIP_TOP + 4)) 1024 $((STRIP_TOP + 12)) "$DARK")" -lt 2000 ] \
  || fail "the strip shows before a neuron is selected"
click "$NX" "$NY"  # the same type again: the click selects it
sleep 1.5  # a slow frame must see the release on the neuron, not a drag away
xdotool mousemove --window "$WIN" 600 300  # off the strip, no tooltip
sleep 6  # the trace, the reversal lines and the band fill their 800 samples
shot
[ "$(count_pixels "$SHOT" 0 $((STRIP_TOP + 4)) 1024 $((STRIP_TOP + 12)) "$DARK")" -gt 6000 ] \
  || fail "a click on the neuron did not bring the strip"
[ "$(count_pixels "$SHOT" 8 "$GRAPH_TOP" 790 $((ZERO_MV - 3)) "$ACCENT")" -eq 0 ] \
  || fail "the resting trace reaches above 0 mV"
python3 "$ROOT/tests/e2e/lib/golden_blocks.py" "$SHOT" "$GOLDEN" 0 "$STRIP_TOP" 1024 768 \
  "${DENDRELL_UPDATE_GOLDEN:-}" || fail "the strip differs from its golden image"
echo "ok: a click on a plain neuron brings the strip, as its golden image shows it"

# The potassium row hangs at the potassium reversal potential (about -94 mV
# at the default concentrations); its dots from the graph's right edge at
# 797: the share dot, Leak, K.
read -r KY < <(python3 -c "print(round($GRAPH_TOP + (75 + 93.69) * 140 / 190))")
panel_before=$(count_pixels "$SHOT" 290 70 670 84 "$DARK")
xdotool mousemove --window "$WIN" 903 "$KY"
sleep 0.2
xdotool keydown --window "$WIN" shift
sleep 0.2
click 903 "$KY"
xdotool keyup --window "$WIN" shift
xdotool mousemove --window "$WIN" 600 300
sleep 0.5
shot
panel_after=$(count_pixels "$SHOT" 290 70 670 84 "$DARK")
[ "$panel_after" -gt $((panel_before + 3000)) ] \
  || fail "Shift+click on the K dot did not open the channel panel ($panel_before, then $panel_after dark pixels)"
echo "ok: Shift+click on a dot opens the channel panel"
click 668 75  # the channel panel's close icon

press z  # the stimulator
xdotool mousemove --window "$WIN" "$NX" "$NY"
sleep 0.3
xdotool mousedown --window "$WIN" 1
sleep 1.5
xdotool mouseup --window "$WIN" 1
press z
xdotool mousemove --window "$WIN" 600 300
shot
spikes=$(count_pixels "$SHOT" 8 "$GRAPH_TOP" 790 $((ZERO_MV - 3)) "$ACCENT")
[ "$spikes" -gt 10 ] || fail "the stimulated neuron's trace stays below 0 mV ($spikes accent pixels)"
echo "ok: Z and a held left button make the trace climb above 0 mV"

press grave
shot
[ "$(count_pixels "$SHOT" 0 $((768 - 396)) 1024 $((768 - 388)) "$DARK")" -gt 6000 ] \
  || fail "Backtick did not make the strip 400 high"
press grave
shot
[ "$(count_pixels "$SHOT" 0 $((768 - 396)) 1024 $((768 - 388)) "$DARK")" -lt 2000 ] \
  || fail "a second Backtick did not make the strip short again"
echo "ok: Backtick makes the strip 400 high and back"

# The edit button opens the cell panel above the strip's left end; its
# outside sodium field is the grid's second column, second row.
cell_panel_open() {
  shot
  [ "$(count_pixels "$SHOT" 8 525 180 570 "$DARK")" -gt 5000 ]
}
for _ in 1 2 3; do
  cell_panel_open || click 23 751
  click 171 463
  xdotool type --window "$WIN" --delay 200 20
  press Return
  for _ in $(seq 1 50); do
    grep -qF "recalculating voltages..." "$OUT" && break 2
    sleep 0.1
  done
done
wait_line "recalculating voltages..."
echo "ok: 20 typed into the outside sodium recalculates the voltages"

# The second palette item paints a pacemaker; selected, its mode menu
# stands at the strip's right edge, its Inhibit variant below Excite.
read -r PX PY < <(tile_xy 2 0)
click "$PX" "$PY"  # an empty tile: nothing selected, the palette back
click_until 933 738 "setting cell paint : 'pacemaker'"
click "$PX" "$PY"
wait_somas $((before + 2))
click "$PX" "$PY"
sleep 1.5
xdotool mousemove --window "$WIN" 600 300
sleep 0.5
shot
click 976 676
wait_line "Implementing change for : biobit_script"
echo "ok: clicking a pacemaker's mode variant re-runs its cell script"

press_ctrl_q game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
