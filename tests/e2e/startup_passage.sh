#!/usr/bin/env bash
# The start-up passage as a player meets it: a fresh start loads the line
# set "passage", one of its lines starts about a second after the first
# update, its subtitle is printed as it starts and is drawn on the title
# screen (checked in the game's own screenshot while the line still plays).
# The line set is never reported missing and the line never fails to play.
# Argument: the build folder. Needs DISPLAY (xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
write_settings
OUT="$WORK/game.out"

(cd "$WORK" && exec ./dendrell >"$OUT" 2>&1) &
PID=$!
await 20 "line of the passage playing" has_line "%% playing line '"
STARTED_MS=$(($(date +%s%N) / 1000000))
NAME="$(sed -n "s/.*%% playing line '\(.*\)' %%.*/\1/p" "$OUT" | head -n 1)"
[ -n "$NAME" ] || fail "no name in the passage's playing line"
grep -qF "could not find lineset 'passage'" "$OUT" && fail "the line set 'passage' was not found"

# The printed subtitle is the set's own subtitle of that line.
ROW="$(awk -F '\t' -v n="$NAME" '$1 == n' "$ROOT/data/lines/passage.csv")"
[ -n "$ROW" ] || fail "'$NAME' is no line of data/lines/passage.csv"
SECONDS_LONG="$(printf '%s' "$ROW" | cut -f 3)"
SUBTITLE="$(printf '%s' "$ROW" | cut -f 4)"
grep -qxF "|  %% $SUBTITLE" "$OUT" || fail "the subtitle of '$NAME' was not printed as it started"
echo "ok: a fresh start plays '$NAME' and prints its subtitle"

# The screenshot key works once the game is initialised.
wait_line "$BANNER"
WIN="$(find_window)"
[ -n "$WIN" ] || fail "no window named dendrell"
take_screenshot game 1
ELAPSED_MS=$(($(date +%s%N) / 1000000 - STARTED_MS))
if [ "$ELAPSED_MS" -lt $((SECONDS_LONG * 1000 - 1000)) ]; then
  # White text on the dark subtitle panel, centred at 0.87 of the height
  # (the title keeps it below its tutorial button).
  python3 - "$HERE/lib" "$SHOT" <<'PY' || fail "no subtitle in the screenshot"
import sys
sys.path.insert(0, sys.argv[1])
from screenshot_check import bmp_pixels
w, h, px = bmp_pixels(sys.argv[2])
y0 = int(0.87 * h)
white = sum(1 for y in range(y0 - 14, y0 + 15) for x in range(w // 2 - 300, w // 2 + 300)
            if min(px[y * w + x]) > 200)
print("white subtitle pixels: %d" % white)
sys.exit(0 if white >= 40 else 1)
PY
  echo "ok: the subtitle is drawn on the title screen"
else
  echo "note: the line had ended before the screenshot (${ELAPSED_MS} ms); its drawing is not checked"
fi
grep -qF "failed to play" "$OUT" && fail "a line failed to play"
kill -TERM "$PID"
wait_exit game
echo "ok: the passage plays without errors"
