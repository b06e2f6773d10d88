#!/usr/bin/env bash
# A load that fails must be read in full though the pattern book stands open
# over the left of the window, where the level shows its messages. In the
# tutorial (the book opens on start there) Ctrl+S, LOAD, "broken" (a file
# that is no JSON) and Enter: the level shows "Failed to load broken." and
# its letters stand over the book too. Ctrl+Q ends with 0. Real X input.
# Argument: the build folder. Needs DISPLAY (xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
write_settings enable_shaders=false
mkdir -p "$WORK/internal/creatures"
echo 'not a creature {' >"$WORK/internal/creatures/broken.json"
UNTIL_RETRY=10
# A machine loaded many times over takes long for each step: every wait is
# on the game's own signs, with room to spare.
UNTIL_LIMIT=90
WAIT_LIMIT=90

start_tutorial game
# The book laid out once it has faded in; its teal body then begins left of
# the middle in the row where the label stands (0.65 of the window's height),
# once a frame has drawn it.
layout "help panel 'basics/'"
ROW_Y=$((H * 65 / 100))
book_in_row() {
  window_shot before
  BOOK_X="$(python3 - "$WORK/before.window.bmp" $((ROW_Y + 12)) <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
offset, = struct.unpack_from("<I", data, 10)
w, h = struct.unpack_from("<ii", data, 18)
base = offset + (h - 1 - int(sys.argv[2])) * ((w * 3 + 3) & ~3)
for x in range(w // 2):
    b, g, r = data[base + 3 * x: base + 3 * x + 3]
    if abs(r - 36) < 8 and abs(g - 64) < 8 and abs(b - 71) < 8:
        print(x)
        break
PY
)"
  [ -n "$BOOK_X" ]
}
await 90 "the pattern book open over the message's row" book_in_row
# The message's row over the book's first 60 pixels.
OVER_BOOK=("$BOOK_X" "$ROW_Y" $((BOOK_X + 60)) $((ROW_Y + 28)))
WHITE='r > 235 and g > 235 and b > 235'
BEFORE="$(count_pixels "$WORK/before.window.bmp" "${OVER_BOOK[@]}" "$WHITE")"

until_next "opening file window for folder 'creatures/'" held ctrl -- xdotool key --window "$WIN" s
switch_to "SAVE / LOAD" "LOAD from DISC"
type_name broken
# The label fades in: white letters over the book. A loaded machine draws
# few frames a second and the fade counts frames, while the message's time
# runs on the clock: it may stand whole only briefly. The row is watched
# without pause from the moment the file window closes.
GO="$WORK/watch.go"
python3 "$HERE/lib/watch_box.py" "$WIN" "$GO" 180 "${OVER_BOOK[@]}" "$WHITE" $((BEFORE + 40)) >"$WORK/watch.txt" &
WATCH=$!
until_line "Show: Failed to load broken." 1 press Return
wait_line "closing file window"
touch "$GO"
wait "$WATCH" \
  || fail "the message lies under the pattern book: $BEFORE white pixels right of its edge before, at most $(cat "$WORK/watch.txt") after"
echo "ok: a failed load reads in full over the open pattern book"

press_ctrl_q game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
echo "ok: Ctrl+Q ends with 0"
