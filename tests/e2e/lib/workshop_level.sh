# Sourced after game_folder.sh by the end-to-end tests that play in the
# workshop: the user data's copy of the tutorial as a fixture level (the
# tutorial's room and backdrop, no gravity, every flag left on; each event
# and each change of the workshop's mode is printed), so the tutorial's own
# script stays out of the way. LEVEL names its folder.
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
