#!/usr/bin/env bash
# The world map as a player meets it, with the Room Editor enabled: PLAY
# opens the map; the tutorial's dot shows its alert and, hovered, its
# tooltip; a click plays it; back on the map (this run has visited it) the
# alert is gone. A user-data sandbox level with a submap of two levels zooms
# in on a click and out on Escape; the Room Editor button opens the map
# editor; Ctrl+Q ends with 0. Real X input; checks through the game's print
# and its screenshots. The shipped Shallows opens and its Back dot zooms
# out. Argument: the build folder. Needs DISPLAY (xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
OUT="$WORK/game.out"
mkdir -p "$WORK/internal/levels/sandbox"
printf 'version\t0.7.18\nfullscreen\tfalse\nresolution_x\t1024.0\nresolution_y\t768.0\nenable_map_editor\ttrue\n' \
  >"$WORK/internal/settings.csv"
# Without the pattern book open, the first Escape in the level asks to leave.
printf 'open_patterns_on_start\tfalse\n' >>"$WORK/internal/settings.csv"
# The shipped Shallows opens only once won into; this player has.
printf 'unlocked levels\nThe Shallows\nend\n' >"$WORK/internal/unlocked_levels.txt"

# The sandbox of the player's own folder: its dot on the reef opens a submap
# whose two dots sit in open water.
level() {  # file, setinfo body
  printf 'var level = registerlevel();\nsetinfo = func() { %s };\ninitialize = func() {};\nupdate = func() {};\nevent = func() {};\n' \
    "$2" >"$WORK/internal/levels/sandbox/$1"
}
level level.mc 'level.name = "Sandbox"; level.coord_x = 0.48; level.coord_y = 0.4; level.submap("map_world.png"); level.submap_levels("one.mc", "two.mc");'
level one.mc 'level.name = "One"; level.coord_x = 0.3; level.coord_y = -0.8;'
level two.mc 'level.name = "Two"; level.coord_x = -0.2; level.coord_y = 0.8;'

YELLOW='r > 220 and 170 < g < 230 and b < 110'
BLACK='r < 30 and g < 30 and b < 30'
CREAM='r > 190 and g > 180 and b > 140'

# Shoots until the pixels of a box that pass a condition number "<op> n"
# (a slow machine eases the map in slowly) or LIMIT s (20) pass; COUNT is
# the last.
await_pixels() {  # name, x0, y0, x1, y1, condition, op, n
  local box=("${@:2:5}") op="$7" n="$8"
  shot_until "$1" "${LIMIT:-20}" 'COUNT="$(count_pixels "$SHOT" "${box[@]}")"; [ "$COUNT" "$op" "$n" ]'
}

start_at_title_buttons game
# Repeated until the menu line shows the game took it: a busy machine may
# still be fading the buttons in.
until_line "main menu state 3" 1 click_on "title 'play'"
echo "ok: PLAY opens the world map"

# Where a dot of coordinates (x, y) sits: the world picture is centred.
read -r PW PH < <(python3 -c "import struct, sys; print(*struct.unpack('>II', open(sys.argv[1], 'rb').read()[16:24]))" \
  "$ROOT/data/gfx/unsheeted/map/map_world.png")
place() { python3 -c "print(round($W / 2 + $1 * $PW / 2), round($H / 2 + $2 * $PH / 2))"; }
# A click a busy game misses is given again.
press_dot() {  # x, y, then what await_pixels takes after the name
  local x="$1" y="$2"
  shift 2
  for _ in 1 2 3 4; do
    click "$x" "$y"
    sleep "$SETTLE"
    xdotool mousemove --window "$WIN" 5 $((H - 5))
    LIMIT=5 await_pixels "$@" && return 0
  done
  return 1
}
TUTORIAL="$ROOT/data/levels/tutorials/full/level.mc"
TX="$(sed -n 's/.*level\.coord_x = \([-0-9.]*\);.*/\1/p' "$TUTORIAL")"
TY="$(sed -n 's/.*level\.coord_y = \([-0-9.]*\);.*/\1/p' "$TUTORIAL")"
read -r DX DY < <(place "$TX" "$TY")
xdotool mousemove --window "$WIN" 5 $((H - 5))
await_pixels map $((DX - 16)) $((DY - 60)) $((DX + 16)) $((DY - 12)) "$YELLOW" -gt 40 \
  || fail "no alert above the tutorial's dot at $DX,$DY ($COUNT yellow pixels)"
echo "ok: the tutorial's dot shows its alert"

xdotool mousemove --window "$WIN" "$DX" "$DY"
await_pixels tooltip $((DX - 110)) $((DY - 140)) $((DX + 110)) $((DY - 20)) "$BLACK" -gt 2000 \
  || fail "no tooltip over the hovered tutorial dot ($COUNT dark pixels)"
echo "ok: hovering the dot opens its tooltip"

click "$DX" "$DY"
wait_line "making new game 'tutorials/full/level.mc'"
wait_line "ENCLOSING LEVEL"
shot level
echo "ok: a click on the dot plays the tutorial"

MODALS="$(lines "~ activating modal ~")"
until_line "Return to the main menu?" 1 xdotool key --window "$WIN" Escape
wait_line "~ activating modal ~" $((MODALS + 1))
# The dialog's buttons take clicks once they have faded in.
until_line "ending game mode" 1 click_on "confirm 'YES'"
until_line "main menu state 2" 2 xdotool key --window "$WIN" Escape  # back to the title buttons
# The level printed a state 3 of its own: one more than now is the map's.
until_next "main menu state 3" click_on "title 'play'"
read -r SX SY < <(place 0.48 0.4)
read -r OX OY < <(place 0.3 -0.8)
xdotool mousemove --window "$WIN" 5 $((H - 5))
# The sandbox's own dot in place says the map has grown and takes clicks.
await_pixels again $((SX - 4)) $((SY - 4)) $((SX + 4)) $((SY + 4)) "$CREAM" -gt 6 \
  || fail "the sandbox's dot is not on the map at $SX,$SY ($COUNT)"
ALERT="$(count_pixels "$WORK/again.bmp" $((DX - 16)) $((DY - 60)) $((DX + 16)) $((DY - 12)) "$YELLOW")"
[ "$ALERT" -lt 10 ] || fail "the visited tutorial still shows its alert ($ALERT yellow pixels)"
echo "ok: back on the map the visited tutorial has no alert"

BEFORE="$(count_pixels "$WORK/again.bmp" $((OX - 4)) $((OY - 4)) $((OX + 4)) $((OY + 4)) "$CREAM")"
[ "$BEFORE" -lt 5 ] || fail "dot 'One' shows before its submap opens ($BEFORE)"
press_dot "$SX" "$SY" submap $((OX - 4)) $((OY - 4)) $((OX + 4)) $((OY + 4)) "$CREAM" -gt 6 \
  || fail "the sandbox's submap did not open (dot 'One': $BEFORE then $COUNT)"
xdotool key --window "$WIN" Escape
await_pixels out $((OX - 4)) $((OY - 4)) $((OX + 4)) $((OY + 4)) "$CREAM" -lt 5 \
  || fail "Escape did not close the submap ($COUNT)"
[ "$(grep -cF "main menu state 2" "$OUT")" -eq 2 ] || fail "Escape with a submap open left the map"
echo "ok: the sandbox's dot zooms into its submap and Escape zooms out"

# The shipped Shallows: its dot opens the lagoon, whose first level's dot
# (its pale streams) shows there, and the lagoon's Back dot zooms out.
coord() {  # level script: its coord_x and coord_y
  sed -n 's/.*level\.coord_[xy] = \([-0-9.]*\);.*/\1/p' "$ROOT/data/levels/$1" | tr '\n' ' '
}
STREAM='r > 160 and g > 215 and b > 225'
read -r HX HY < <(place $(coord shallows/map.mc))
read -r CX CY < <(place $(coord shallows/currents/level.mc))
read -r BX BY < <(place $(coord shallows/back.mc))
press_dot "$HX" "$HY" shallows $((CX - 4)) $((CY - 4)) $((CX + 4)) $((CY + 4)) "$STREAM" -gt 6 \
  || fail "the Shallows did not open (Crosscurrent's dot: $COUNT)"
press_dot "$BX" "$BY" shallows_out $((CX - 4)) $((CY - 4)) $((CX + 4)) $((CY + 4)) "$STREAM" -lt 5 \
  || fail "the Shallows' Back dot did not zoom out ($COUNT)"
echo "ok: the Shallows' dot opens its lagoon and its Back dot zooms out"

until_line "PRESSED MAP EDITOR" 1 click_on "world map 'Room Editor'"
echo "ok: the Room Editor button opens the map editor"

press_ctrl_q game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
echo "ok: Ctrl+Q ends with 0"
