# Sourced by the suites that run a tool on the game's data with one folder
# of their own. own_data DATA FOLDER makes work, a fresh folder removed on
# exit, holding links to every entry of DATA but FOLDER. expect LINE sets
# fail to 1 when the tool's report ($work/report.txt) lacks the line.
own_data() {  # data folder, the folder the suite writes itself
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  local entry
  for entry in "$1"/*; do
    if [ "$(basename "$entry")" != "$2" ]; then ln -s "$entry" "$work/$(basename "$entry")"; fi
  done
}
fail=0
expect() {
  if ! grep -qF -- "$1" "$work/report.txt"; then
    echo "missing from the report: $1"
    fail=1
  fi
}
# The end of a run in which one entry is sound and the others fail: the
# sound one must not be named in a FAIL line, the tool must exit 1, and a
# check that failed shows the whole report.
finish() {  # tool's exit status, FAIL prefix of the sound entry, its name, the line that says all went well
  if grep -q "$2" "$work/report.txt"; then
    echo "the $3 failed"
    fail=1
  fi
  if [ "$1" -ne 1 ]; then
    echo "scriptcheck exited $1, not 1"
    fail=1
  fi
  if [ "$fail" -ne 0 ]; then
    cat "$work/report.txt"
    exit 1
  fi
  echo "$4"
}
