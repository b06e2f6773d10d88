#!/usr/bin/env bash
# The creature workshop as a player meets it, shaders off: a fixture level in
# the user data's copy of the tutorial (it prints each change of the
# workshop's mode) and an autosaved creature with limbs. TUTORIAL opens the
# workshop on the autosave in body mode with its Play and File buttons;
# Escape closes the pattern book; a click on the core switches to the brain
# and Escape back; Space goes live and back; the File button opens its menu;
# Ctrl+Q ends with 0. Screenshots: body mode, live, File menu. Real X input.
# Argument: the build folder. Needs DISPLAY (xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
OUT="$WORK/game.out"
source "$HERE/lib/workshop_level.sh"
AUTOSAVE="$WORK/internal/logs/autosaved_creature.json"
mkdir -p "$WORK/internal/logs"
printf 'version\t0.7.18\nfullscreen\tfalse\nresolution_x\t1024.0\nresolution_y\t768.0\nenable_shaders\tfalse\n' \
  >"$WORK/internal/settings.csv"
cp "$ROOT/tests/fixtures/creatures/game_creature.json" "$AUTOSAVE"

press() {  # a key held across a few updates
  xdotool keydown --window "$WIN" "$1"
  sleep 0.15
  xdotool keyup --window "$WIN" "$1"
}
SHOTS=0
shot() {  # $1: a name for the copy kept as $WORK/$1.bmp
  SHOTS=$((SHOTS + 1))
  take_screenshot game "$SHOTS"
  cp "$SHOT" "$WORK/$1.bmp"
}
start_tutorial() {  # $1: the output's name
  OUT="$WORK/$1.out"
  start_game "$1"
  WIN="$(find_window)"
  [ -n "$WIN" ] || fail "no window named dendrell"
  wait_line "main menu state 1"
  press space
  wait_line "main menu state 2"
  sleep 0.8  # the buttons fade in
  read -r W H < <(xdotool getwindowgeometry "$WIN" | awk '/Geometry:/ { split($2, d, "x"); print d[1], d[2] }')
  click $((W / 2)) $((H * 80 / 100))  # TUTORIAL
  wait_line "making new game 'tutorials/full/level.mc'"
  wait_line "Loaded autosave."
  wait_line "adding step, new total : 1"
}

start_tutorial game
echo "ok: TUTORIAL opens the workshop on the autosaved creature"

# Body mode: the menus along the top, the creature in the middle.
WHITE='r > 200 and g > 200 and b > 200'
for _ in $(seq 1 20); do
  shot body
  [ "$(count_pixels "$SHOT" 0 0 140 60 "$WHITE")" -gt 30 ] && break
done
[ "$(count_pixels "$SHOT" 0 0 140 60 "$WHITE")" -gt 30 ] || fail "no Play icon at the top left"
[ "$(count_pixels "$SHOT" $((W - 60)) 0 "$W" 60 "$WHITE")" -gt 30 ] || fail "no File icon at the top right"
echo "ok: body mode shows the Play and File buttons"

press Escape  # the pattern book
click $((W / 2)) $((H / 2))  # the core
wait_line "set level var 'focus' to '0"
press Escape
wait_line "set level var 'focus' to '1" 2
echo "ok: a click on the core opens the brain, Escape goes back to the body"

press space
wait_line "[ going live ]"
shot live
press space
wait_line "[ you are loved ]"
echo "ok: Space goes live and back"

# The File menu: its drop-down slides in left of the button.
click $((W - 30)) 30
for _ in $(seq 1 20); do
  shot file
  [ "$(count_pixels "$SHOT" $((W - 400)) 0 $((W - 64)) 60 "$WHITE")" -gt 150 ] && break
done
[ "$(count_pixels "$SHOT" $((W - 400)) 0 $((W - 64)) 60 "$WHITE")" -gt 150 ] || fail "the File menu did not open"
echo "ok: the File button opens its menu"

press_ctrl_q game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
echo "ok: Ctrl+Q ends gracefully"
