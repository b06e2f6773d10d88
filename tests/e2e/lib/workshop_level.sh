# Sourced after game_folder.sh by the end-to-end tests that play in the
# workshop: the user data's copy of the tutorial as a fixture level (the
# tutorial's room and backdrop, no gravity, every flag left on; each event
# and each change of the workshop's mode is printed), so the tutorial's own
# script stays out of the way. LEVEL names its folder; tile_xy places a tile
# of the brain view.
LEVEL="$WORK/internal/levels/tutorials/full"
mkdir -p "$LEVEL"
cp "$ROOT/data/levels/tutorials/full/room.json" "$ROOT/data/levels/tutorials/full/back.svg" "$LEVEL/"
cat >"$LEVEL/level.mc" <<'EOF'
// The end-to-end tests' level: the tutorial's room, no gravity, every flag
// left on; each event and each change of the workshop's mode is printed.
var level = registerlevel();
setinfo = func() {
  level.name = "First Dive";
  level.next_level("Drift Race");
};
initialize = func() {
  level.load_room("room");
  level.set_start("start");
  level.focus = 1;
};
update = func() {
  if (level.window_focus() != level.focus) {
    level.focus = level.window_focus();
  }
};
event = func() {
  level.print("fixture event " + level.event_name);
};
EOF

# A tile's centre in the brain view of a 1024 x 768 window: the grid's
# centre at (0.75, 0.415) of it, tiles 28.5 px apart in x and 19 * sqrt(3)
# px in y.
tile_xy() {  # cube x, z
  python3 -c "import math; print(round(768 + 28.5 * $1), round(318.72 + (0.5 * $1 + $2) * 19 * math.sqrt(3)))"
}
