#!/usr/bin/env bash
# The creature workshop as a player meets it, shaders off: a fixture level in
# the user data's copy of the tutorial (it prints each change of the
# workshop's mode) and an autosaved creature with limbs. TUTORIAL opens the
# workshop on the autosave in body mode with its Play and File buttons;
# Escape closes the pattern book; a click on the core switches to the brain
# and Escape back; [, ] and the wheel over the clock change its label; Space
# goes live; after End a drag pulls the creature along a light blue beam
# under a closed hand; Space goes back and the next edit is recorded; the
# File button opens its menu, Options opens and Escape closes it; Clear
# leaves a core, Ctrl+Z and the Undo button bring the limbs back (F2 prints
# the autosave's text), Ctrl+Shift+Z and the Redo button the core; after
# SIGKILL a new start restores the last recorded design exactly and leaves
# no temporary file; Ctrl+Q ends with 0. Screenshots: body mode, live, drag,
# File menu, options, after undo. Real X input.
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
cp "$AUTOSAVE" "$WORK/autosave.json"

start_tutorial game
wait_line "Loaded autosave."
echo "ok: TUTORIAL opens the workshop on the autosaved creature"

# Body mode: the menus along the top, the creature in the middle. Both
# buttons are looked for in one shot taken once both stand fully shown.
WHITE='r > 200 and g > 200 and b > 200'
layout "workshop 'play'"
PLAY=("$LX" "$LY" $((LX + LW)) $((LY + LH)))
[ "$LX" -eq 0 ] && [ "$LY" -eq 0 ] || fail "the Play button is not at the top left (${PLAY[*]})"
layout "workshop 'hamburger'"
FILE=("$LX" "$LY" $((LX + LW)) $((LY + LH)))
[ $((LX + LW)) -gt $((W - 80)) ] && [ "$LY" -eq 0 ] || fail "the File button is not at the top right (${FILE[*]})"
shot_until body 30 '[ "$(count_pixels "$SHOT" "${PLAY[@]}" "$WHITE")" -gt 30 ]' || fail "no Play icon at the top left"
[ "$(count_pixels "$SHOT" "${FILE[@]}" "$WHITE")" -gt 30 ] || fail "no File icon at the top right"
echo "ok: body mode shows the Play and File buttons"

press Escape  # the pattern book
# The core takes the click once the camera has come to rest on it (a press
# on the water before then takes the camera away); not again soon after.
settled_shot core
UNTIL_RETRY=10 until_line "set level var 'focus' to '0" 1 click "$CX" "$CY"
press Escape
wait_line "set level var 'focus' to '1" 2
echo "ok: a click on the core opens the brain, Escape goes back to the body"

# The clock's label: [ and ] step the speed, so does the wheel over the
# clock; its white pixels tell the texts apart ("100%" against "200%" and "75%").
# The clock and its label fill the speed bar, where the layout puts it.
layout "workshop 'speed bar'"
SPEED_BAR=("$LX" "$LY" $((LX + LW)) $((LY + LH)))
layout "workshop 'time'"
CLOCK_X="$MX" CLOCK_Y="$MY"
label() {  # sets LABEL to the white pixels of the clock and its label
  shot speed
  LABEL="$(count_pixels "$SHOT" "${SPEED_BAR[@]}" "$WHITE")"
}
label_becomes() {  # want ("same" or "other" than $BASE), what
  for _ in $(seq 1 20); do
    label
    if [ "$1" = same ]; then [ "$LABEL" -eq "$BASE" ] && return 0; else [ "$LABEL" -ne "$BASE" ] && return 0; fi
    sleep 0.1
  done
  fail "the clock's label did not change as expected after $2 ($LABEL white pixels, $BASE at 100%)"
}
xdotool mousemove --window "$WIN" $((W / 2)) $((H - 200))
label
BASE="$LABEL"
press bracketright
label_becomes other "]"
press bracketleft
label_becomes same "["
xdotool mousemove --window "$WIN" "$CLOCK_X" "$CLOCK_Y"
sleep "$SETTLE"
xdotool click --window "$WIN" 5
sleep "$SETTLE"
xdotool mousemove --window "$WIN" $((W / 2)) $((H - 200))
label_becomes other "the wheel down over the clock"
xdotool mousemove --window "$WIN" "$CLOCK_X" "$CLOCK_Y"
sleep "$SETTLE"
xdotool click --window "$WIN" 4
sleep "$SETTLE"
xdotool mousemove --window "$WIN" $((W / 2)) $((H - 200))
label_becomes same "the wheel up over the clock"
echo "ok: [, ] and the wheel over the clock change its label"

# Live: the camera follows the creature to the middle of the screen until
# End lets it go; a drag pulls it along the beam under a closed hand. The
# game is paused while the camera still follows, and End given only then: a
# creature let go first swims out of reach while a busy machine takes the
# pause. The paused game is probed for the open hand, drawn only within
# reach and off the core (a press on the core is the core button's: it opens
# the brain), and the drag starts there before the game runs on.
xdotool mousemove --window "$WIN" $((W / 2)) $((H / 2))
# Space toggles: given again only after a long wait.
UNTIL_RETRY=10 until_line "[ going live ]" 1 press space
shot live
# [ steps down to 0% and stays there, so a press too many does no harm.
UNTIL_RETRY=1 until_line "simulation speed 0%" 1 press bracketleft
press End
HAND='r > 235 and g > 235 and b > 235'
fist() {  # x, y of the pointer: white pixels of a fist, as the hand is drawn there
  count_pixels "$SHOT" $(($1 - 20)) $(($2 - 16)) $(($1 - 4)) $(($2 - 4)) "$HAND"
}
fingers() {  # the same for the fingers above it, drawn by the open hand only
  count_pixels "$SHOT" $(($1 - 24)) $(($2 - 24)) $(($1)) $(($2 - 18)) "$HAND"
}
X0="" Y0=""
for d in "0 -70" "0 70" "-70 0" "70 0" "-50 -50" "50 -50" "-50 50" "50 50" "0 -130" "0 130"; do
  read -r DX DY <<<"$d"
  xdotool mousemove --window "$WIN" $((W / 2 + DX)) $((H / 2 + DY))
  sleep "$SETTLE"
  shot probe
  if [ "$(fist $((W / 2 + DX)) $((H / 2 + DY)))" -gt 20 ] && [ "$(fingers $((W / 2 + DX)) $((H / 2 + DY)))" -gt 10 ]; then
    X0=$((W / 2 + DX)) Y0=$((H / 2 + DY))
    break
  fi
done
[ -n "$X0" ] || fail "no open hand near the middle of the screen: the creature is out of reach"
xdotool mousedown --window "$WIN" 1  # still paused, so the creature is where the probe saw it
sleep "$SETTLE"
UNTIL_RETRY=1 until_next "simulation speed 100%" press bracketright  # 100% again
for i in $(seq 1 8); do
  xdotool mousemove --window "$WIN" $((X0 - 25 * i)) "$Y0"
  sleep 0.05
done
PX=$((X0 - 200))
BEAM='abs(r - 0x55) < 24 and abs(g - 0xcd) < 24 and abs(b - 0xfc) < 16'
beamed() { count_pixels "$SHOT" $((PX - 20)) $((Y0 - 150)) $((X0 + 100)) $((Y0 + 150)) "$BEAM"; }
for _ in $(seq 1 10); do
  shot drag
  [ "$(beamed)" -gt 40 ] && break
done
xdotool mouseup --window "$WIN" 1
[ "$(beamed)" -gt 40 ] || fail "no light blue beam between the pointer and the creature ($(beamed) pixels)"
# The closed hand: a white fist, no fingers above it.
[ "$(fist "$PX" "$Y0")" -gt 20 ] || fail "no hand at the pointer"
[ "$(fingers "$PX" "$Y0")" -lt 3 ] || fail "the hand at the pointer is open"
echo "ok: after End a drag from ($DX, $DY) off the middle pulls the creature along the beam under a closed hand"

STEPS="$(grep -c 'adding step' "$OUT")"
press space
wait_line "[ you are loved ]"
echo "ok: Space goes live and back"

# The File menu: its drop-down slides in left of the button.
drop_down_open() {
  for _ in $(seq 1 20); do
    shot "$1"
    [ "$(count_pixels "$SHOT" $((W - 400)) 0 $((W - 64)) 60 "$WHITE")" -gt 150 ] && return 0
  done
  fail "the File menu did not open"
}
# Clicked again when it stays shut: a click in the update that leaves the
# live run goes with the input that update drops.
for _ in 1 2; do
  click_on "workshop 'hamburger'"
  for _ in $(seq 1 10); do
    shot file
    [ "$(count_pixels "$SHOT" $((W - 400)) 0 $((W - 64)) 60 "$WHITE")" -gt 150 ] && break 2
  done
done
drop_down_open file
echo "ok: the File button opens its menu"

# Options opens (the File menu and the experiment menu both answer the
# press) and Escape closes it without asking to leave.
until_next "~ activating modal ~" click_on "workshop 'options'"
# The dialog's white at the window's middle, once it has faded in: the
# same in two shots in a row.
modal_white() { count_pixels "$SHOT" $((W / 2 - 150)) $((H / 2 - 150)) $((W / 2 + 150)) $((H / 2 + 150)) "$WHITE"; }
MODAL=-1
shot_until options 20 'LAST="$MODAL"; MODAL="$(modal_white)"; [ "$MODAL" -eq "$LAST" ]' \
  || fail "the options did not settle"
press Escape
shot_until closed 20 '[ "$(modal_white)" -ne "$MODAL" ]' || fail "Escape did not close the options"
grep -qF "asking: " "$OUT" && fail "Escape over the options asked to leave"
echo "ok: Options opens and Escape closes it"

# F2 prints the design last recorded; DESIGN becomes the printed text. F2
# again while nothing is printed: a tap in the update that rebuilds the
# workshop may go with the input that update drops.
design() {
  UNTIL_LIMIT=15 until_next '| [[' press F2
  DESIGN="$(grep '^| \[\[' "$OUT" | tail -n 1 | cut -c 3-)"
}
# Runs the command, then waits for the player creature it rebuilds.
rebuilt() {
  local n
  n="$(grep -c 'setting player creature as' "$OUT")"
  "$@"
  wait_line "setting player creature as" $((n + 1))
}
chord() {  # held keys..., the key hit
  held "${@:1:$#-1}" -- xdotool key --window "$WIN" "${@: -1}"
}

# Clear: the first edit after the live run is recorded (and autosaved).
drop_down_open file
rebuilt click_on "workshop 'burn'"
wait_line "adding step" $((STEPS + 2))
design
CORE="$DESIGN"
LIMBS="$(cat "$WORK/autosave.json")"
[ "$CORE" != "$LIMBS" ] || fail "Clear left the limbs"
[ "$(cat "$AUTOSAVE")" = "$CORE" ] || fail "the autosave is not the cleared design"
echo "ok: Clear leaves a core, recorded and autosaved"

rebuilt chord ctrl z
design
[ "$DESIGN" = "$LIMBS" ] || fail "Ctrl+Z did not bring back the autosaved design"
shot undo
rebuilt chord ctrl shift z
design
[ "$DESIGN" = "$CORE" ] || fail "Ctrl+Shift+Z did not bring back the core"
xdotool mousemove --window "$WIN" $((W / 2)) $((H - 200))
rebuilt click_on "workshop 'undo'"
design
[ "$DESIGN" = "$LIMBS" ] || fail "the Undo button did not bring back the autosaved design"
rebuilt click_on "workshop 'redo'"
design
[ "$DESIGN" = "$CORE" ] || fail "the Redo button did not bring back the core"
echo "ok: Ctrl+Z and Undo bring the limbs back, Ctrl+Shift+Z and Redo the core"

# Killed: the last recorded design comes back on the next start, and the
# atomic writes left no temporary file.
[ "$(cat "$AUTOSAVE")" = "$CORE" ] || fail "the autosave is not the last recorded design"
kill -KILL "$PID"
wait "$PID" 2>/dev/null
PID=""
LEFT="$(find "$WORK/internal/logs" -name '.save-*')"
[ -z "$LEFT" ] || fail "temporary files left in internal/logs: $LEFT"
start_tutorial again
wait_line "Loaded autosave."
design
[ "$DESIGN" = "$CORE" ] || fail "the new start did not restore the last recorded design"
echo "ok: after SIGKILL a new start restores the last recorded design"

press_ctrl_q again
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
echo "ok: Ctrl+Q ends gracefully"
