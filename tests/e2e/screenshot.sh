#!/usr/bin/env bash
# Screenshots and window sizes as a player gets them: the game started in a
# fresh folder with settings asking for a 640x480 window opens 800x600 (the
# smallest window); Ctrl+P (real X key events) writes internal/screenshot.bmp
# of exactly the window's size whose pixels are the window's as the X server
# shows them; a second Ctrl+P replaces it. A stored size beyond the desktop
# opens a window 50 x 100 pixels smaller than the desktop, and its screenshot
# has that size. Argument: the build folder. Needs DISPLAY (xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
mkdir -p "$WORK/internal"

settings() {  # $1 x $2: the stored window size
  printf 'version\t0.7.18\nfullscreen\tfalse\nresolution_x\t%s.0\nresolution_y\t%s.0\n' "$1" "$2" \
    >"$WORK/internal/settings.csv"
}

stop_game() {  # $1: output name
  kill -TERM "$PID"
  wait_exit "$1"
  [ "$RC" -eq 0 ] || fail "$1: exit code $RC after SIGTERM"
}

# 1. A small stored size opens the smallest window; its screenshot matches it.
settings 640 480
start_game small
WIN="$(find_window)"
[ -n "$WIN" ] || fail "small: no window named dendrell"
OUT="$WORK/small.out"
wait_line "main menu state 1"  # the title drawn at the window's size
take_screenshot small 1
RESULT="$(python3 "$HERE/lib/screenshot_check.py" "$WIN" "$SHOT")" || fail "small: $RESULT"
case "$RESULT" in
  "800x600 centre 0,0,0") fail "small: the frame is all black ($RESULT)" ;;
  800x600*) ;;
  *) fail "small: expected an 800x600 screenshot, got $RESULT" ;;
esac
grep -q "HIT SCREENSHOT BUTTON" "$WORK/small.out" || fail "small: no 'HIT SCREENSHOT BUTTON'"
echo "ok: Ctrl+P saves the 800x600 window as screenshot.bmp ($RESULT)"

FIRST_INODE="$(stat -c %i "$SHOT")"
KEEP_SHOT=1 take_screenshot small 2
[ "$(stat -c %i "$SHOT")" != "$FIRST_INODE" ] || fail "small: the second screenshot did not replace the first"
[ "$(ls "$WORK/internal" | grep -c screenshot)" -eq 1 ] || fail "small: more than one screenshot file: $(ls "$WORK/internal")"
RESULT="$(python3 "$HERE/lib/screenshot_check.py" "$WIN" "$SHOT")" || fail "small: second screenshot differs: $RESULT"
grep -q "resolution_x	640.0" "$WORK/internal/settings.csv" || fail "small: the stored size changed"
stop_game small
grep -q "resolution_x	640.0" "$WORK/internal/settings.csv" || fail "small: opening 800x600 overwrote the stored 640"
grep -E "ERROR.*(munged|screenshot)" "$WORK/small.out" && fail "small: packs or screenshots reported errors"
echo "ok: a second Ctrl+P replaces the file; the stored size stays 640x480"

# 2. A stored size beyond the desktop opens a window inside it.
read -r DW DH < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2]; exit }')
[ -n "${DW:-}" ] || fail "cannot read the desktop size"
settings 9000 9000
rm -f "$SHOT"
start_game large
WIN="$(find_window)"
[ -n "$WIN" ] || fail "large: no window named dendrell"
OUT="$WORK/large.out"
wait_line "main menu state 1"
take_screenshot large 1
RESULT="$(python3 "$HERE/lib/screenshot_check.py" "$WIN" "$SHOT")" || fail "large: $RESULT"
case "$RESULT" in
  "$((DW - 50))x$((DH - 100)) "*) ;;
  *) fail "large: expected $((DW - 50))x$((DH - 100)) on a ${DW}x${DH} desktop, got $RESULT" ;;
esac
stop_game large
echo "ok: a stored 9000x9000 opens $((DW - 50))x$((DH - 100)) on a ${DW}x${DH} desktop"
