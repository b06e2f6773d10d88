#!/usr/bin/env bash
# The brain editor's traces and activity recorder as a player meets them,
# with "enable_recorder" on: a fixture level, an autosaved creature with two
# somas; a click on the core opens the brain; Shift+clicks on both somas show
# their traces in the two first slot colours. The record button opens the
# recorder and starts a recording; Z and the left button held on a soma
# excite it; the button stops it: "internal/recordings/" then holds a CSV
# naming both somas, every line ending ",\r\n", a voltage above 0. The file
# button runs the folder chooser (a stand-in first on PATH), and the next
# recording goes to its folder. Ctrl+Q ends with 0. Real X input. Argument:
# the build folder. Needs DISPLAY (xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
OUT="$WORK/game.out"
source "$HERE/lib/workshop_level.sh"
RECORDINGS="$WORK/internal/recordings"
CHOSEN="$WORK/chosen folder"
mkdir -p "$WORK/internal/logs" "$WORK/bin" "$CHOSEN"
printf 'version\t0.7.18\nfullscreen\tfalse\nresolution_x\t1024.0\nresolution_y\t768.0\nenable_shaders\tfalse\n' \
  >"$WORK/internal/settings.csv"
printf 'open_patterns_on_start\tfalse\nenable_recorder\ttrue\n' >>"$WORK/internal/settings.csv"
# The workshop's creature with two lone somas in the middle of its brain, at
# cube (-2, 2, 0) and (2, -2, 0).
python3 - "$ROOT/tests/fixtures/creatures/game_creature.json" "$WORK/internal/logs/autosaved_creature.json" <<'PY'
import json, sys
creature = json.load(open(sys.argv[1]))
brain = [b for b in creature[4] if b.get("name") != "neuron"]
for cid, (bid, x, z) in enumerate([(61001, -2, 0), (61002, 2, 0)], start=len(brain) + 1):
    brain.append({"gang": 0, "cid": cid, "id": bid, "x": x, "y": -x - z, "z": z, "name": "neuron",
                  "move": True, "script": 1796145})
creature[4] = brain
json.dump(creature, open(sys.argv[2], "w"))
PY
# The folder chooser the game finds first: it names the chosen folder.
printf '#!/bin/sh\nprintf "%%s\\n" "%s"\n' "$CHOSEN" >"$WORK/bin/zenity"
chmod +x "$WORK/bin/zenity"
export PATH="$WORK/bin:$PATH"

press() {
  xdotool keydown --window "$WIN" "$1"
  sleep 0.15
  xdotool keyup --window "$WIN" "$1"
}
SHOTS=0
shot() {
  SHOTS=$((SHOTS + 1))
  take_screenshot game "$SHOTS"
}
# The one CSV file in a folder.
only_csv() {  # folder
  local files=("$1"/*.csv)
  [ "${#files[@]}" -eq 1 ] && [ -f "${files[0]}" ] || fail "not one CSV in $1: $(ls "$1")"
  echo "${files[0]}"
}
RECORD_X=45
RECORD_Y=$((768 - 230 + 20))
FILE_X=200

start_game game
WIN="$(find_window)"
[ -n "$WIN" ] || fail "no window named dendrell"
wait_line "main menu state 1"
press space
wait_line "main menu state 2"
# The buttons take clicks once they have faded in.
until_line "making new game 'tutorials/full/level.mc'" 1 click 512 614  # TUTORIAL
wait_line "Loaded autosave."
wait_line "adding step, new total : 1"
sleep 1.5  # the fade from black

click 512 384  # the core
wait_line "set level var 'focus' to '0"
sleep 1.5  # the view grows out of the creature
read -r AX AY < <(tile_xy -2 0)
read -r BX BY < <(tile_xy 2 0)
xdotool keydown --window "$WIN" shift
click "$AX" "$AY"
sleep 0.3
click "$BX" "$BY"
sleep 0.3
xdotool keyup --window "$WIN" shift
GOLD='abs(r - 0xE8) < 12 and abs(g - 0xAB) < 12 and abs(b - 0x31) < 12'
PINK='abs(r - 0xD1) < 12 and abs(g - 0x6A) < 12 and abs(b - 0xBF) < 12'
# Both colours in the labels' row and on a strip across the traces.
traced() {
  [ "$(count_pixels "$SHOT" 40 580 280 600 "$1")" -gt 10 ] && [ "$(count_pixels "$SHOT" 280 600 320 768 "$1")" -gt 20 ]
}
for _ in $(seq 1 20); do
  shot
  traced "$GOLD" && traced "$PINK" && break
  sleep 0.2
done
traced "$GOLD" || fail "no gold trace in the panel"
traced "$PINK" || fail "no pink trace in the panel"
echo "ok: Shift+clicks on two somas show both traces in their slot colours"

names_made="$(grep -c "generating file name" "$OUT")"
click "$RECORD_X" "$RECORD_Y"  # opens the recorder
wait_line "generating file name" $((names_made + 1))
sleep 0.5
click "$RECORD_X" "$RECORD_Y"  # starts
wait_line "Started neuron recording."
press z
xdotool mousemove --window "$WIN" "$AX" "$AY"
sleep 0.3
xdotool mousedown --window "$WIN" 1
sleep 1.5
xdotool mouseup --window "$WIN" 1
press z
click "$RECORD_X" "$RECORD_Y"  # stops
wait_line "Closing recording file stream."
CSV="$(only_csv "$RECORDINGS")"
python3 - "$CSV" <<'PY' || fail "the recording is not as expected: $(head -c 400 "$CSV")"
import os, sys
path = sys.argv[1]
data = open(path, "rb").read()
lines = data.split(b"\r\n")
assert lines[-1] == b"", "the file ends with a line end"
lines = lines[:-1]
assert all(line.endswith(b",") and b"\n" not in line for line in lines), "every line ends with ',\\r\\n'"
header = lines[0].decode().split(",")[:-1]
assert header[0] == "time (sec)" and len(header) == 3, header
assert all(h.startswith("neuro-") and h.endswith(" (mv)") for h in header[1:]), header
name = os.path.basename(path)
assert name.count("neuro-") == 2 and name.endswith("_1.csv"), name
rows = [[float(f) for f in line.decode().split(",")[:-1]] for line in lines[1:]]
assert len(rows) > 30, len(rows)
assert all(len(r) == 3 for r in rows)
assert max(v for r in rows for v in r[1:]) > 0, "no voltage above 0"
PY
echo "ok: a recording with the button names both somas, ends its lines with ',\\r\\n' and holds a spike"

click "$FILE_X" "$RECORD_Y"  # the file button: the stand-in chooser
wait_line "   Directory chosen : $CHOSEN"
sleep 0.3
click "$RECORD_X" "$RECORD_Y"
wait_line "Started neuron recording." 2
sleep 0.5
click "$RECORD_X" "$RECORD_Y"
wait_line "Closing recording file stream." 2
only_csv "$CHOSEN" >/dev/null
[ "$(ls "$RECORDINGS" | wc -l)" -eq 1 ] || fail "the second recording went to the default folder too"
echo "ok: the folder chooser sends the next recording to its folder"

press_ctrl_q game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
echo "ok: Ctrl+Q ends gracefully"
