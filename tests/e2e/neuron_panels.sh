#!/usr/bin/env bash
# The neuron detail strip as a player meets it, in the tutorial's room with
# every level flag on: a plain neuron painted from the palette and clicked
# brings the strip along the bottom (matched against its golden image);
# Shift+click on the potassium dot opens the channel panel; Z and the left
# button held on the neuron make its trace climb above the 0 mV row; Backtick
# makes the strip 400 px high and back; the edit button opens the cell panel,
# where 20 typed into the outside sodium recalculates the voltages; a
# pacemaker's mode variant clicked re-runs its cell script. Real X input
# (xdotool); every step waits for what the game shows or prints, as frames
# may be slow. Argument: the build folder. Needs DISPLAY (xvfb-run).
# DENDRELL_UPDATE_GOLDEN=1 rewrites the golden.
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
source "$HERE/lib/workshop_level.sh"
AUTOSAVE="$WORK/internal/logs/autosaved_creature.json"
GOLDEN="$ROOT/tests/fixtures/golden/neuron_strip.png"
mkdir -p "$WORK/internal/logs"
write_settings open_patterns_on_start=false
cp "$ROOT/tests/fixtures/creatures/limb_creature.json" "$AUTOSAVE"

# True once the autosave holds at least $2 brain records passing the Python
# test $1 on b; false after 5 s. One polling process per call.
autosave_holds() {
  python3 - "$AUTOSAVE" "$1" "$2" <<'PY'
import json, sys, time
path, test, want = sys.argv[1], sys.argv[2], int(sys.argv[3])
def count():
    try:
        return sum(1 for b in json.load(open(path))[4] if eval(test))
    except (OSError, ValueError, IndexError):
        return -1
end = time.time() + 5
while time.time() < end:
    if count() >= want:
        sys.exit(0)
    time.sleep(0.1)
sys.exit(1)
PY
}
autosaved() {  # the brain records passing the Python test $1 on b
  python3 - "$AUTOSAVE" "$1" <<'PY'
import json, sys
print(sum(1 for b in json.load(open(sys.argv[1]))[4] if eval(sys.argv[2])))
PY
}
# Paints a soma of the palette's current cell at x, y: the click repeats
# until the autosave holds $4 records named $3.
paint() {  # x, y, cell name, count wanted
  for _ in 1 2 3 4 5; do
    click "$1" "$2"
    autosave_holds "b.get('name') == '$3'" "$4" && return 0
  done
  fail "no $3 painted at $1, $2"
}
# The strip along the window's bottom, 190 high while short (set once the
# game has started).
strip_rows() { STRIP_TOP=$((H - 190)); }
# The voltage graph where the layout puts it once the strip shows; its 0 mV
# row 75 / 190 of it down.
graph_box() {
  layout "neuron panel 'graph'"
  GRAPH_LEFT="$LX" GRAPH_RIGHT=$((LX + LW)) GRAPH_TOP="$LY" GRAPH_BOTTOM=$((LY + LH)) GRAPH_H="$LH"
  ZERO_MV=$((GRAPH_TOP + 75 * GRAPH_H / 190))
}
ACCENT='r > 200 and 140 < g < 200 and b < 100'
DARK='r < 12 and g < 12 and b < 12'
dark_in() {  # x0, y0, x1, y1 of the last screenshot
  count_pixels "$SHOT" "$1" "$2" "$3" "$4" "$DARK"
}
strip_shown() { [ "$(dark_in 0 $((STRIP_TOP + 4)) "$W" $((STRIP_TOP + 12)))" -gt 6000 ]; }
strip_tall() { [ "$(dark_in 0 $((H - 396)) "$W" $((H - 388)))" -gt 6000 ]; }
spikes() { count_pixels "$SHOT" "$GRAPH_LEFT" "$GRAPH_TOP" "$GRAPH_RIGHT" $((ZERO_MV - 3)) "$ACCENT"; }
# The trace has filled the graph when the resting line reaches its left end.
trace_full() { [ "$(count_pixels "$SHOT" "$GRAPH_LEFT" "$GRAPH_TOP" $((GRAPH_LEFT + 32)) "$GRAPH_BOTTOM" "$ACCENT")" -gt 20 ]; }
golden_match() {
  python3 "$ROOT/tests/e2e/lib/golden_blocks.py" "$SHOT" "$GOLDEN" 0 "$STRIP_TOP" "$W" "$H" \
    "${DENDRELL_UPDATE_GOLDEN:-}"
}

start_tutorial game
wait_line "Loaded autosave."
strip_rows
until_line "sfx/ui/brain_open.ogg" 1 click_on "brain 'brain button'"
until_line "setting cell paint : 'neuron'" 1 click_on "brain 'neuron'"  # once the palette stands
read -r NX NY < <(tile_xy -2 0)
neurons=$(autosaved "b.get('name') == 'neuron'")
paint "$NX" "$NY" neuron $((neurons + 1))
shot
strip_shown && fail "the strip shows before a neuron is selected"

# A click on the painted neuron (the same cell as the palette's) selects it;
# the mouse then leaves for the brain view, where no tooltip shows.
click "$NX" "$NY"
shot_until strip 15 strip_shown || { click "$NX" "$NY"; shot_until strip 15 strip_shown; } \
  || fail "a click on the neuron did not bring the strip"
graph_box
# A point of the brain view left of the grid, where no tooltip shows.
AWAY_X=$((W * 600 / 1024)) AWAY_Y=$((H * 300 / 768))
xdotool mousemove --window "$WIN" "$AWAY_X" "$AWAY_Y"
shot_until strip 60 trace_full || fail "the trace did not fill the graph"
[ "$(spikes)" -eq 0 ] || fail "the resting trace reaches above 0 mV"
# The reversal lines and the band may lag the trace by a frame or two. The
# trace is a sweep, so the golden's picture (the cursor at the right end)
# comes round once a sweep: shots are taken through a whole one.
shot_until strip 60 golden_match || fail "the strip differs from its golden image"
echo "ok: a click on a plain neuron brings the strip, as its golden image shows it"

# The potassium row's K dot, where the layout puts it.
cp "$SHOT" "$WORK/no_panel.bmp"
# The dark of the channel panel's title strip, where the layout puts it.
channel_panel() { count_pixels "${1:-$SHOT}" "$PANEL_LEFT" "$PANEL_TOP" "$PANEL_RIGHT" $((PANEL_TOP + 14)) "$DARK"; }
channel_open() { [ "$(channel_panel)" -gt $((panel_before + 3000)) ]; }
channel_closed() { [ "$(channel_panel)" -lt $((panel_before + 1000)) ]; }
layout "neuron panel 'potassium K'"
xdotool mousemove --window "$WIN" "$MX" "$MY"
held shift -- click "$MX" "$MY"
layout "neuron panel 'channel panel'"
PANEL_LEFT="$LX" PANEL_TOP="$LY" PANEL_RIGHT=$((LX + LW))
panel_before=$(channel_panel "$WORK/no_panel.bmp")
shot_until strip 15 channel_open || fail "Shift+click on the K dot did not open the channel panel"
echo "ok: Shift+click on a dot opens the channel panel"
click_on "neuron panel 'channel panel close'"
shot_until strip 15 channel_closed || fail "the channel panel's close icon did not close it"

press z  # the stimulator
xdotool mousemove --window "$WIN" "$NX" "$NY"
sleep "$SETTLE"
xdotool mousedown --window "$WIN" 1
# Watched through the X server's picture: the screenshot's Ctrl would hand
# the held button to the move tool.
climbed() {
  python3 "$HERE/lib/window_capture.py" "$WIN" "$SHOT" || fail "no picture of the window"
  [ "$(spikes)" -gt 10 ]
}
within 20 climbed
lit=$?
xdotool mouseup --window "$WIN" 1
press z
[ "$lit" -eq 0 ] || fail "the stimulated neuron's trace stays below 0 mV ($(spikes) accent pixels)"
xdotool mousemove --window "$WIN" "$AWAY_X" "$AWAY_Y"
echo "ok: Z and a held left button make the trace climb above 0 mV"

press grave
shot_until strip 15 strip_tall || fail "Backtick did not make the strip 400 high"
press grave
shot_until strip 15 '! strip_tall' || fail "a second Backtick did not make the strip short again"
echo "ok: Backtick makes the strip 400 high and back"

# The edit button opens the cell panel above the strip's left end: the
# layout places it, and its title strip shows dark there.
click_on "neuron panel 'edit'"
layout "neuron panel 'cell panel'"
cell_panel_open() { [ "$(dark_in "$LX" "$LY" $((LX + LW)) $((LY + 14)))" -gt $((LW * 14 / 2)) ]; }
shot_until strip 15 cell_panel_open || fail "the edit button did not open the cell panel"
# A slow frame may take the typed digits before the field has the keyboard:
# the entry is repeated until the game recalculates.
enter_sodium() {
  click_on "neuron panel 'outside sodium'"
  sleep "$SETTLE"
  xdotool type --window "$WIN" --delay 150 20
  press Return
}
until_line "recalculating voltages..." 1 enter_sodium
echo "ok: 20 typed into the outside sodium recalculates the voltages"

# The palette's pacemaker paints one; selected, its mode menu
# stands at the strip's right edge, its Inhibit variant below Excite.
read -r PX PY < <(tile_xy 2 0)
click "$PX" "$PY"  # an empty tile: nothing selected, the palette back
shot_until strip 15 '! strip_shown' || fail "a click on an empty tile left the strip shown"
until_line "setting cell paint : 'pacemaker'" 1 click_on "brain 'pacemaker'"
paint "$PX" "$PY" pacemaker 1
click "$PX" "$PY"
shot_until strip 15 strip_shown || { click "$PX" "$PY"; shot_until strip 15 strip_shown; } \
  || fail "a click on the pacemaker did not bring the strip"
xdotool mousemove --window "$WIN" "$AWAY_X" "$AWAY_Y"
until_line "Implementing change for : biobit_script" 1 click_on "neuron panel 'variant Inhibit'"
echo "ok: clicking a pacemaker's mode variant re-runs its cell script"

grep -q "ERROR" "$OUT" && fail "the game printed an ERROR line"
press_ctrl_q game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
