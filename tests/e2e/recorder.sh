#!/usr/bin/env bash
# The brain editor's traces and activity recorder as a player meets them,
# with "enable_recorder" on: a fixture level, an autosaved creature with two
# somas; a click on the core opens the brain; Shift+clicks on both somas show
# their traces in the two first slot colours. The record button opens the
# recorder and starts a recording; Z and the left button held on a soma
# excite it; the button stops it: "internal/recordings/" then holds a CSV
# naming both somas, every line ending ",\r\n", a voltage above 0. The file
# button runs the folder chooser (a stand-in first on PATH), and the next
# recording goes to its folder. Ctrl+Q in the middle of a third recording
# ends with 0 and keeps that recording under its name. Real X input. Argument:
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

# The one CSV file in a folder.
only_csv() {  # folder
  local files=("$1"/*.csv)
  [ "${#files[@]}" -eq 1 ] && [ -f "${files[0]}" ] || fail "not one CSV in $1: $(ls "$1")"
  echo "${files[0]}"
}
start_tutorial game
wait_line "Loaded autosave."
# The core opens the brain once the camera has come to rest on it (a press
# on the water before then takes the camera away).
settled_shot workshop
until_line "set level var 'focus' to '0" 1 click "$CX" "$CY"
read -r AX AY < <(tile_xy -2 0)
read -r BX BY < <(tile_xy 2 0)
# The view grows out of the creature: a Shift+click is given again (a
# second one on the same soma would take its trace away) only after a long
# wait.
UNTIL_RETRY=10 held shift -- until_line "showing trace 1" 1 click "$AX" "$AY"
UNTIL_RETRY=10 held shift -- until_line "showing trace 2" 1 click "$BX" "$BY"
GOLD='abs(r - 0xE8) < 12 and abs(g - 0xAB) < 12 and abs(b - 0x31) < 12'
PINK='abs(r - 0xD1) < 12 and abs(g - 0x6A) < 12 and abs(b - 0xBF) < 12'
# Both colours in the labels' row and on a strip across the traces.
traced() {
  [ "$(count_pixels "$SHOT" 40 $((H - 188)) 280 $((H - 168)) "$1")" -gt 10 ] \
    && [ "$(count_pixels "$SHOT" 280 $((H - 168)) 320 "$H" "$1")" -gt 20 ]
}
shot_until traces 20 'traced "$GOLD" && traced "$PINK"'
traced "$GOLD" || fail "no gold trace in the panel"
traced "$PINK" || fail "no pink trace in the panel"
echo "ok: Shift+clicks on two somas show both traces in their slot colours"

# The record button opens the recorder, then starts and stops it: each
# click is given again only after a long wait.
UNTIL_RETRY=10
until_next "generating file name" click_on "recorder 'record'"  # opens the recorder
until_line "Started neuron recording." 1 click_on "recorder 'record'"
# The left button held on the first soma, with the stimulator, until its
# gold trace has run a stretch above the 0 mV row (75 / 190 of the traces'
# height down), in the X server's picture: the screenshot key's Ctrl would
# hand the held button to the move tool.
above_zero() {
  python3 "$HERE/lib/window_capture.py" "$WIN" "$WORK/stimulated.bmp" || fail "no picture of the window"
  [ "$(count_pixels "$WORK/stimulated.bmp" 8 $((H - 168)) $((W - 8)) $((H - 168 + 168 * 75 / 190 - 3)) "$GOLD")" -gt 200 ]
}
press z
xdotool mousemove --window "$WIN" "$AX" "$AY"
sleep "$SETTLE"
xdotool mousedown --window "$WIN" 1
await 20 "the stimulated soma's trace above 0 mV" above_zero
xdotool mouseup --window "$WIN" 1
press z
until_line "Closing recording file stream." 1 click_on "recorder 'record'"  # stops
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

until_line "   Directory chosen : $CHOSEN" 1 click_on "recorder 'file'"  # the file button: the stand-in chooser
until_line "Started neuron recording." 2 click_on "recorder 'record'"
until_line "Closing recording file stream." 2 click_on "recorder 'record'"
only_csv "$CHOSEN" >/dev/null
[ "$(ls "$RECORDINGS" | wc -l)" -eq 1 ] || fail "the second recording went to the default folder too"
echo "ok: the folder chooser sends the next recording to its folder"

# Ctrl+Q in the middle of a recording: the game ends at once, and what was
# recorded is kept under the recording's name, no temporary file beside it.
until_line "Started neuron recording." 3 click_on "recorder 'record'"
sleep 1
press_ctrl_q game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
echo "ok: Ctrl+Q ends gracefully"
LEFT="$(ls -A "$CHOSEN" | grep '^\.recording-')" && fail "a quit left the recording as a temporary file: $LEFT"
KEPT=("$CHOSEN"/*_2.csv)
[ -f "${KEPT[0]}" ] || fail "the recording in progress was not kept: $(ls -A "$CHOSEN")"
head -c 12 "${KEPT[0]}" | grep -qF "time (sec)," || fail "the kept recording has no header: $(head -c 80 "${KEPT[0]}")"
[ "$(wc -l <"${KEPT[0]}")" -gt 2 ] || fail "the kept recording holds no rows"
echo "ok: a quit during a recording keeps it under its name"
