#!/usr/bin/env bash
# The picture follows the window, as a player on a display that cannot
# switch modes sees it: the tutorial's workshop full screen at 1920x1080;
# "Half-reso (2X zoom)" ticked in the options (the display keeps its mode,
# so the window stays 1920x1080); "Fullscreen" unticked (a window on the
# desktop); the window then resized by the system. After each change the
# creature's core is drawn at the middle of the window and the far corner
# is drawn afresh, not left with an old frame. Real X input. Argument: the
# build folder. Needs DISPLAY (xvfb-run), a 1920x1080 screen.
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
mkdir -p "$WORK/internal"
printf 'version\t0.7.18\nfullscreen\ttrue\nhalf_resolution\tfalse\nresolution_x\t1920.0\nresolution_y\t1080.0\n' \
  >"$WORK/internal/settings.csv"
# The pattern book would cover the middle of a small window.
printf 'open_patterns_on_start\tfalse\n' >>"$WORK/internal/settings.csv"
OUT="$WORK/game.out"

# What the X server shows of the window: the picture the player sees.
shot() {
  python3 "$HERE/lib/window_capture.py" "$WIN" "$SHOT" || fail "no picture of the window"
}
CORE='abs(r - 93) < 12 and abs(g - 125) < 12 and abs(b - 168) < 12'
WHITE='r > 220 and g > 220 and b > 220'

# W and H from the window as it is now.
measure() {
  read -r W H < <(xdotool getwindowgeometry "$WIN" | awk '/Geometry:/ { split($2, d, "x"); print d[1], d[2] }')
}

# Pixels that differ between two screenshots of one size inside a box.
changed_pixels() {  # bmp, bmp, x0, y0, x1, y1
  python3 - "$@" <<'PY'
import struct, sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
x0, y0, x1, y1 = map(int, sys.argv[3:7])
offset, = struct.unpack_from("<I", a, 10)
w, h = struct.unpack_from("<ii", a, 18)
if a[:54] != b[:54]:
    print(w * h)  # another size: all of it changed
    sys.exit(0)
row = (w * 3 + 3) & ~3
n = 0
for y in range(max(0, y0), min(h, y1)):
    base = offset + (h - 1 - y) * row
    n += sum(1 for x in range(max(0, x0), min(w, x1)) if a[base + 3 * x:base + 3 * x + 3] != b[base + 3 * x:base + 3 * x + 3])
print(n)
PY
}

# The core at the middle of the window, and the corner far from it drawn
# in each new frame (the water's light moves): a canvas that kept an old
# size leaves both to a stale frame. The window may take its new size a
# few frames late, so a few tries.
check_picture() {  # what changed
  local core=0 corner=0 previous="$WORK/previous.bmp"
  rm -f "$previous"
  for _ in $(seq 1 15); do
    measure
    shot
    core="$(count_pixels "$SHOT" $((W / 2 - 30)) $((H / 2 - 30)) $((W / 2 + 30)) $((H / 2 + 30)) "$CORE")"
    if [ -f "$previous" ] && [ "$core" -gt 300 ]; then
      corner="$(changed_pixels "$previous" "$SHOT" $((W * 6 / 10)) $((H * 7 / 10)) $((W - 70)) $((H - 80)))"
      [ "$corner" -gt 0 ] && break
    fi
    cp "$SHOT" "$previous"
    sleep "$SETTLE"
  done
  [ "$core" -gt 300 ] || fail "$1: the creature's core is not at the middle of the ${W}x${H} window"
  [ "$corner" -gt 0 ] || fail "$1: the far corner of the ${W}x${H} window is not redrawn"
  echo "ok: $1: the picture fills the ${W}x${H} window"
}

# The options from the File menu, whose drop-down slides in first (it may
# be open still from the last time).
open_options() {
  local open=0
  drop_down() { shot; [ "$(count_pixels "$SHOT" $((W - 400)) 0 $((W - 64)) 60 "$WHITE")" -gt 150 ]; }
  for _ in $(seq 1 3); do
    within 5 drop_down && { open=1; break; }
    click_on "workshop 'hamburger'"
  done
  [ "$open" = 1 ] || fail "the File menu did not open"
  until_next "~ activating modal ~" click_on "workshop 'options'"
}

# A box of the options dialog, by the setting it stands for, where the
# layout puts it; applying it resizes the game's canvas. The dialog takes
# clicks once it has faded in: a box is clicked again only after a long
# wait (a second click unticks it).
tick() {  # setting
  UNTIL_RETRY=10 until_next "GAME resized canvas" click_on "options '$1'"
  press Escape
}

start_game game
WIN="$(find_window)"
[ -n "$WIN" ] || fail "no window named dendrell"
measure
[ "$W" = 1920 ] && [ "$H" = 1080 ] || fail "window is ${W}x${H}, expected 1920x1080"
wait_line "main menu state 1"
until_line "main menu state 2" 1 press space
until_line "making new game 'tutorials/full/level.mc'" 1 click_on "title 'tutorial'"
wait_line "adding step, new total : 1"
check_picture "full screen"

open_options
tick half_resolution  # Half-reso (2X zoom)
check_picture "half resolution"

open_options
tick fullscreen  # off
check_picture "windowed"

xdotool windowsize "$WIN" 1280 720
wait_line "new dimensions : 1280, 720"
check_picture "resized"

press_ctrl_q game
[ "$RC" -eq 0 ] || fail "exit code $RC, expected 0"
