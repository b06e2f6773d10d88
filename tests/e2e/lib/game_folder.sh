# Sourced by the end-to-end tests, with the build folder as $1. Makes a fresh
# folder WORK holding a copy of the game and a link to data/ (a copy, not a
# link: the game finds data/ and internal/ beside its own executable as
# /proc/self/exe names it). A game started with its pid in PID is killed on
# exit; `fail` prints the game's output files (*.out, *.log) and exits 1.
# start_game NAME runs the game with its output in $WORK/NAME.out and waits
# for it to be initialised; wait_exit NAME waits for it to end and sets RC
# (a game that has begun its graceful end is given longer to finish it);
# find_window prints the id of the game's window; take_screenshot NAME N
# presses Ctrl+P in the window WIN and waits for the N-th screenshot, SHOT.
# Further down: key and click input, the user data's settings, and
# start_tutorial NAME, which opens the tutorial's workshop. The waits on the
# game (lines, pictures, input sent until the game takes it) are await.sh's.
set -uo pipefail
# The game prints where its elements stand ("layout: ...") and the
# simulation speed only for a driver that asks; these scripts read both.
export DENDRELL_DRIVER_LINES=1
BUILD="$(cd "${1:?build folder}" && pwd)"
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
WORK="$(mktemp -d)"
PID=""
cleanup() {
  if [ -n "$PID" ]; then kill -KILL "$PID" 2>/dev/null; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for f in "$WORK"/*.out "$WORK"/*.log; do [ -f "$f" ] && { echo "-- $f"; tail -n 60 "$f"; }; done
  exit 1
}

source "$HERE/lib/await.sh"

BANNER="game is initialized"

start_game() {  # $1: output name
  (cd "$WORK" && exec ./dendrell >"$WORK/$1.out" 2>&1) &
  PID=$!
  # Loading its pictures and fonts takes a busy machine far longer than
  # an idle one; the wait ends as soon as the banner shows.
  await 60 "'$BANNER' from $1" grep -qs "$BANNER" "$WORK/$1.out"
}

GRACE="ending with grace"

# The game has 10 s to end. One that has printed "$GRACE" by then is ending
# and gets 60 s more (a loaded machine); still running after that, it fails
# as a slow end, told apart from a game that never began to end.
wait_exit() {  # $1: output name; sets RC
  local ticks=0 limit=100
  while kill -0 "$PID" 2>/dev/null; do
    if [ "$ticks" -ge "$limit" ]; then
      if ! grep -qF "$GRACE" "$WORK/$1.out" 2>/dev/null; then
        fail "$1: the game still runs 10 s after being asked to end, and never began its end ('$GRACE'): it hangs"
      fi
      [ "$limit" -ge 700 ] && fail "$1: the game began its end ('$GRACE') but still runs 70 s after being asked to end: a slow exit"
      limit=700
    fi
    sleep 0.1
    ticks=$((ticks + 1))
  done
  [ "$ticks" -gt 100 ] && echo "note: $1 took $((ticks / 10)) s to end (a slow exit)"
  wait "$PID"
  RC=$?
  PID=""
}

# The window is given the keyboard: the game asks for it as it opens, but
# not on a machine so busy that the window is not shown yet by then, and
# xdotool then sends keys as events of its own instead of the server's keys
# (see key_up). Every run takes the same path so.
find_window() {
  local id=""
  for _ in $(seq 1 50); do
    id="$(xdotool search --name '^dendrell$' 2>/dev/null | head -n 1)"
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] && xdotool windowfocus "$id" 2>/dev/null
  echo "$id"
}

SHOT="$WORK/internal/screenshot.bmp"

# Ctrl held while P is hit, until the n-th "saving the screenshot..." line
# (a slow frame that saw P only after Ctrl's release would take no shot);
# P is hit again every 3 s while no new line comes (a P tapped while the
# game loads a level is dropped with the rest of the pending input); then
# waits for the file. A line more than the output holds now is waited for
# in any case, so a shot of a repeated P never passes for the next call's.
# $1: output name, $2: n.
take_screenshot() {
  # An older shot must not pass for this one; KEEP_SHOT=1 leaves it for a
  # caller that checks the game replaces it.
  local before="" i want
  want="$(grep -c 'saving the screenshot' "$WORK/$1.out" 2>/dev/null)"
  want=$((${want:-0} + 1 > $2 ? ${want:-0} + 1 : $2))
  if [ -n "${KEEP_SHOT:-}" ]; then before="$(stat -c %i "$SHOT" 2>/dev/null)"; else rm -f "$SHOT"; fi
  xdotool keydown --window "$WIN" ctrl
  sleep "$SETTLE"
  for i in $(seq 0 149); do
    [ $((i % 30)) -eq 0 ] && xdotool key --window "$WIN" p
    [ "$(grep -c 'saving the screenshot' "$WORK/$1.out")" -ge "$want" ] && break
    sleep 0.1
  done
  key_up ctrl
  for _ in $(seq 1 100); do
    [ "$(grep -c 'saving the screenshot' "$WORK/$1.out")" -ge "$want" ] && bmp_complete "$SHOT" \
      && [ "$(stat -c %i "$SHOT")" != "$before" ] && return 0
    sleep 0.1
  done
  fail "$1: no screenshot $2 within 25 s"
}

# True once a BMP file holds as many bytes as its header says: the line
# comes before the game writes the file.
bmp_complete() {
  [ -f "$1" ] || return 1
  python3 - "$1" <<'PY'
import os, struct, sys
data = open(sys.argv[1], "rb").read(6)
sys.exit(0 if len(data) == 6 and struct.unpack_from("<I", data, 2)[0] == os.path.getsize(sys.argv[1]) else 1)
PY
}

# Pixels of a screenshot copy inside a box that pass a test on r, g, b.
count_pixels() {  # bmp, x0, y0, x1, y1, python condition
  python3 - "$@" <<'PY'
import struct, sys
path, x0, y0, x1, y1, cond = sys.argv[1], *map(int, sys.argv[2:6]), sys.argv[6]
data = open(path, "rb").read()
offset, = struct.unpack_from("<I", data, 10)
w, h = struct.unpack_from("<ii", data, 18)
row = (w * 3 + 3) & ~3
test = eval("lambda r, g, b: " + cond)  # compiled once, not per pixel
n = 0
for y in range(max(0, y0), min(h, y1)):
    base = offset + (h - 1 - y) * row
    for x in range(max(0, x0), min(w, x1)):
        b, g, r = data[base + 3 * x], data[base + 3 * x + 1], data[base + 3 * x + 2]
        n += 1 if test(r, g, b) else 0
print(n)
PY
}

require_display() { [ -n "${DISPLAY:-}" ] || fail "no DISPLAY: run this under xvfb-run"; }

cp "$BUILD/dendrell" "$WORK/dendrell"
ln -s "$ROOT/data" "$WORK/data"

# start_game NAME, then the game's window WIN, which must have the size the
# settings ask for, 1024 x 768; sets W and H.
start_in_window() {  # output name
  start_game "$1"
  WIN="$(find_window)"
  [ -n "$WIN" ] || fail "no window named dendrell"
  read -r W H < <(xdotool getwindowgeometry "$WIN" | awk '/Geometry:/ { split($2, d, "x"); print d[1], d[2] }')
  [ "$W" = 1024 ] && [ "$H" = 768 ] || fail "window is ${W}x${H}, expected 1024x768"
}

# A left click (or button $3) at window-relative x, y in the window WIN:
# the pointer settles, the button is held across an update.
click() {  # window-relative x, y[, button]
  xdotool mousemove --window "$WIN" "$1" "$2"
  sleep "$SETTLE"
  xdotool mousedown --window "$WIN" "${3:-1}"
  sleep "$SETTLE"
  xdotool mouseup --window "$WIN" "${3:-1}"
}

# Where the layout puts an element, awaited: the game prints "layout:
# WHAT X Y W H" (window pixels) once the element stands fully shown, and
# again whenever it moves. Sets LX, LY, LW, LH from its last such line, and
# its middle MX, MY. WHAT is the line's words before the numbers, as in
# "map editor 'objects'".
layout() {  # what
  wait_line "layout: $1 "
  read -r LX LY LW LH < <(grep -F "| layout: $1 " "$OUT" | tail -n 1 | awk '{ print $(NF - 3), $(NF - 2), $(NF - 1), $NF }')
  MX=$((LX + LW / 2)) MY=$((LY + LH / 2))
}
# A click (see click) in the middle of an element where the layout last put it.
click_on() {  # what[, button]
  layout "$1"
  click "$MX" "$MY" "${2:-1}"
}

# The workshop fully shown: the layout has printed each element of its bars
# (they slide and fade in a group after another), and each WHAT besides. A
# picture of the workshop that is probed for its elements or compared with
# the window is taken after this.
workshop_shown() {  # [what...]
  local what
  for what in "workshop '"{play,time,"speed bar",undo,redo,symmetry,hamburger}"'" "brain 'brain button'" \
    "body bar '"{basic,organs,senses,decoration,muscles,tail,segment,ribbon,paddle,fin}"'" "$@"; do
    wait_line "layout: $what "
  done
}

# The window as the X server shows it now, kept as $WORK/NAME.window.bmp.
# Taken at once after a shot, it is what the shot is compared with: the
# scene may move on while the shot is looked at.
window_shot() {  # name
  python3 "$HERE/lib/window_capture.py" "$WIN" "$WORK/$1.window.bmp" || fail "no picture of the window"
}

# A press dragged to a release, an update's settling at each step, so that
# the press is seen where it happened and not where the mouse went next.
drag() {  # from x, y to x, y in a few moves, the left button held
  xdotool mousemove --window "$WIN" "$1" "$2"
  sleep "$SETTLE"
  xdotool mousedown --window "$WIN" 1
  sleep "$SETTLE"
  for step in 1 2 3 4 5 6; do
    xdotool mousemove --window "$WIN" $(($1 + ($3 - $1) * step / 6)) $(($2 + ($4 - $2) * step / 6))
    sleep "$SETTLE"
  done
  xdotool mouseup --window "$WIN" 1
}

# A tile's centre in the brain view of the window (W x H), by the game's
# own rule: the brain view comes to rest with the grid's centre at (0.75,
# 0.415) of the window, tiles 28.5 px apart in x and 19 * sqrt(3) px in y.
tile_xy() {  # cube x, z
  python3 -c "import math; print(round(0.75 * $W + 28.5 * $1), round(0.415 * $H + (0.5 * $1 + $2) * 19 * math.sqrt(3)))"
}

# Ctrl held while Q is hit until the game NAME begins its end, then waits
# for it to end; sets RC.
press_ctrl_q() {  # $1: output name
  local OUT="$WORK/$1.out"
  held ctrl -- until_line "$GRACE" 1 xdotool key --window "$WIN" q
  wait_exit "$1"
}

# A key of the window WIN held across an update.
press() {
  xdotool keydown --window "$WIN" "$1"
  sleep "$SETTLE"
  xdotool keyup --window "$WIN" "$1"
}

# A screenshot (see take_screenshot), kept as $WORK/$1.bmp when named;
# SHOTS counts them, within the run RUN ("game" unless set).
SHOTS=0
shot() {  # [name]
  SHOTS=$((SHOTS + 1))
  take_screenshot "${RUN:-game}" "$SHOTS"
  if [ -n "${1:-}" ]; then cp "$SHOT" "$WORK/$1.bmp"; fi
}

# The user data's settings: a 1024 x 768 window, then each NAME=VALUE given.
write_settings() {  # NAME=VALUE...
  local setting
  mkdir -p "$WORK/internal"
  {
    printf 'version\t0.7.18\nfullscreen\tfalse\nresolution_x\t1024.0\nresolution_y\t768.0\n'
    for setting in "$@"; do printf '%s\t%s\n' "${setting%%=*}" "${setting#*=}"; done
  } >"$WORK/internal/settings.csv"
}

# start_in_window NAME with OUT its output, then Space on the title until
# its buttons come up.
start_at_title_buttons() {  # output name
  OUT="$WORK/$1.out"
  start_in_window "$1"
  wait_line "main menu state 1"
  until_line "main menu state 2" 1 press space
}

# start_at_title_buttons, then TUTORIAL, clicked until the game makes the
# new game (the buttons take clicks once they have faded in), and the
# workshop's first undo step: the player creature stands in the workshop.
start_tutorial() {  # output name
  start_at_title_buttons "$1"
  until_line "making new game 'tutorials/full/level.mc'" 1 click_on "title 'tutorial'"
  wait_line "adding step, new total : 1"
}
# The core's blue middle in a screenshot: prints its centre, or fails.
core_at() {  # bmp
  python3 - "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
offset, = struct.unpack_from("<I", data, 10)
w, h = struct.unpack_from("<ii", data, 18)
row = (w * 3 + 3) // 4 * 4
xs, ys = [], []
for y in range(h // 5, h * 4 // 5, 2):  # every other pixel is enough
    base = offset + (h - 1 - y) * row
    for x in range(w // 5, w * 4 // 5, 2):
        b, g, r = data[base + 3 * x: base + 3 * x + 3]
        if abs(r - 93) + abs(g - 125) + abs(b - 168) < 20:
            xs.append(x)
            ys.append(y)
if len(xs) < 25:
    sys.exit(1)
xs.sort()
ys.sort()
print(xs[len(xs) // 2], ys[len(ys) // 2])
EOF
}
# A screenshot once the camera stands still: the core found at one place in
# two shots in a row (the camera eases in, and after every edit). Sets CX, CY.
# WITH_WINDOW=1 keeps the window's picture beside each shot (window_shot).
settled_shot() {  # name
  local at="" prev=""
  for _ in $(seq 1 20); do
    shot "$1"
    [ -z "${WITH_WINDOW:-}" ] || window_shot "$1"
    at="$(core_at "$WORK/$1.bmp")" || at=""
    if [ -n "$at" ] && [ "$at" = "$prev" ]; then
      read -r CX CY <<<"$at"
      return 0
    fi
    prev="$at"
  done
  fail "the core never stood still in the middle of the view"
}
# Keys typed into the file window's name box, awaited until the box holds
# $2 (by default the typed text): the box takes one character an update,
# and Enter acts on what it holds then.
type_name() {  # text[, what the box then holds]
  local want="file window name: '${2:-$1}'" n
  n="$(lines "$want")"
  xdotool type --window "$WIN" --delay 80 "$1"
  wait_line "$want" $((n + 1))
}
# The file window's switch (SAVE / LOAD, DISC / ONLINE), where the layout
# puts it, clicked until the window's latest heading reads the one asked
# for: clicked again only after a long wait, so a click taken late is never
# undone by another.
# The file window's list where the layout puts it, a few pixels in from its
# frame: sets LIST_BOX, its x0 y0 x1 y1.
list_box() {
  layout "file window 'list'"
  LIST_BOX=($((LX + 5)) $((LY + 2)) $((LX + LW - 5)) $((LY + LH - 2)))
}
file_heading() { grep -E '^\| file window: (SAVE to|LOAD from) ' "$OUT" | tail -n 1 | cut -c 16-; }
heading_is() { [ "$(file_heading)" = "$1" ]; }
switch_to() {  # switch, heading
  layout "file window '$1'"
  UNTIL_RETRY=10 send_until 30 10 "the file window's heading '$2' (now '$(file_heading)')" \
    "heading_is $(printf '%q' "$2")" click "$MX" "$MY"
}
