#!/usr/bin/env bash
# The creature file window as a player meets it, against a creature store on
# loopback (a CA made for the run) whose private pool holds reefling,
# reefguard, kelpie and kelprot (whose stored body is no creature). In the
# workshop of a fixture level with the starting creature: Ctrl+S, ONLINE, the
# pool button, the pool's name and Enter; SAVE as "reefrunner" uploads the
# creature F2 prints; any key closes. Ctrl+S, LOAD: the pool's five names,
# "reef" leaves three (screenshot), "reefrunner" loads from the server.
# Ctrl+S (on SAVE, though left on LOAD), DISC, SAVE as "reefrunner2" writes
# one new file and nothing else; LOAD it from disc. Last, loading kelprot
# fails on the HUD and changes neither the creature nor a file. Ctrl+Q ends
# with 0. Real X input, waited for through the game's own print: no fixed
# pause. Argument: the build folder. Needs DISPLAY (xvfb-run).
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
USER_DATA="$WORK/internal"
CREATURES="$USER_DATA/creatures"
FIXTURES="$ROOT/tests/fixtures/creatures"
KEY="e2e-key"
SUFFIX="e2e.test"
POOL="reefpool"
mkdir -p "$USER_DATA" "$WORK/ca"

# --- the store: a test CA, a certificate for localhost, the server ---------
SERVER_PID=""
trap 'if [ -n "$SERVER_PID" ]; then kill -KILL "$SERVER_PID" 2>/dev/null; fi; cleanup' EXIT
CA="$WORK/ca"
NEWKEY=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
openssl req -x509 "${NEWKEY[@]}" -keyout "$CA/ca.key" -out "$CA/ca.crt" -days 2 -subj /CN=dendrell-e2e-ca \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null \
  || fail "no test CA"
printf 'basicConstraints=CA:FALSE\nsubjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n' >"$CA/server.ext"
openssl req "${NEWKEY[@]}" -keyout "$CA/server.key" -out "$CA/server.csr" -subj /CN=localhost 2>/dev/null \
  && openssl x509 -req -in "$CA/server.csr" -CA "$CA/ca.crt" -CAkey "$CA/ca.key" -CAcreateserial \
    -out "$CA/server.crt" -days 2 -extfile "$CA/server.ext" 2>/dev/null \
  || fail "no server certificate"
python3 "$ROOT/tests/support/creature_store_server.py" --cert "$CA/server.crt" --key "$CA/server.key" \
  --api-key "$KEY" >"$WORK/port" 2>"$WORK/server.log" &
SERVER_PID=$!
for _ in $(seq 1 300); do  # python starts slowly on a busy machine
  [ -s "$WORK/port" ] && break
  kill -0 "$SERVER_PID" 2>/dev/null || break
  sleep 0.1
done
PORT="$(head -n 1 "$WORK/port")"
[ -n "$PORT" ] || fail "the creature store did not start"

# store put|get BUCKET OBJECT [FILE]: an object of the store, through its
# public interface and the test CA.
store() {
  python3 - "$1" "https://localhost:$PORT" "$KEY" "$2" "$3" "${4:-}" "$CA/ca.crt" <<'PY'
import ssl, sys, urllib.parse, urllib.request
verb, base, key, bucket, name, path, ca = sys.argv[1:]
context = ssl.create_default_context(cafile=ca)
b, n, k = (urllib.parse.quote(x, safe="") for x in (bucket, name, key))
if verb == "put":
    url = f"{base}/upload/storage/v1/b/{b}/o?uploadType=media&name={n}&key={k}"
    request = urllib.request.Request(url, data=open(path, "rb").read(), method="POST")
else:
    request = urllib.request.Request(f"{base}/storage/v1/b/{b}/o/{n}?key={k}&alt=media")
try:
    with urllib.request.urlopen(request, context=context, timeout=10) as reply:
        sys.stdout.buffer.write(reply.read())
except Exception as e:
    print(e, file=sys.stderr)
    sys.exit(1)
PY
}
BUCKET="$POOL.$SUFFIX"
store put "$BUCKET" reefling.json "$FIXTURES/game_creature.json" >/dev/null || fail "could not fill the pool"
store put "$BUCKET" reefguard.json "$FIXTURES/limb_creature.json" >/dev/null || fail "could not fill the pool"
store put "$BUCKET" kelpie.json "$FIXTURES/organ_creature.json" >/dev/null || fail "could not fill the pool"
store put "$BUCKET" kelprot.json "$FIXTURES/refused_truncated.json" >/dev/null || fail "could not fill the pool"

# --- the game's settings and a fixture level --------------------------------
write_settings enable_shaders=false open_patterns_on_start=false server_endpoint="https://localhost:$PORT" \
  server_key="$KEY" server_bucket_suffix="$SUFFIX" server_ca_file="$CA/ca.crt"
source "$HERE/lib/workshop_level.sh"

# A key repeated only after 10 s: a slow update never takes it twice.
UNTIL_RETRY=10
UNTIL_LIMIT=40
ctrl_key() {  # key
  held ctrl -- xdotool key --window "$WIN" "$1"
}
# F2 in the workshop: PRINTED is the player creature's JSON it prints.
print_creature() {
  until_next '| [[' xdotool key --window "$WIN" F2
  PRINTED="$(grep -F '| [[' "$OUT" | tail -n 1 | cut -c 3-)"
}
same_json() {  # a, b: the same JSON value
  python3 -c 'import json, sys; sys.exit(0 if json.loads(sys.argv[1]) == json.loads(sys.argv[2]) else 1)' "$1" "$2"
}
# The user data's files (or a folder's) with their checksums; the run log
# grows all the time.
user_files() { (cd "$USER_DATA" && find "${1:-.}" -type f ! -name crashlog.txt -exec md5sum {} + 2>/dev/null | sort); }
# Opens the file window, waits until it shows its heading.
open_window() {
  until_next "opening file window for folder 'creatures/'" ctrl_key s
}

start_tutorial game
wait_line "setting player creature as"
echo "ok: the workshop opens on the starting creature"

# --- the pool, and a server save ---------------------------------------------
open_window
wait_line "file window lists 8 of 8 names from disc: bobber, browser, drifter, grappler, gulper, sculler, snapper, squirt"
switch_to "DISC / ONLINE" "SAVE to SERVER"
wait_line "file window lists 0 of 0 names from the server"  # the public pool is empty
until_line "choosing the server pool" 1 click_on "file window 'pool'"
# Typed once the chooser's box stands shown, and Enter once the box holds
# every letter (the print gives their number, not the pool's name).
layout "pool chooser 'name box'"
xdotool type --window "$WIN" --delay 80 "$POOL"
wait_line "pool chooser name: ${#POOL} letters"
until_line "sending get to see if bucket exists" 1 press Return
# A private pool's names stay out of the print: its counts only.
wait_line "file window lists 4 of 4 names from the server (private pool)"
grep -qxF "pool	$POOL" "$USER_DATA/settings.csv" || fail "the pool setting is not '$POOL'"
echo "ok: the pool chooser takes the private pool and the window lists its names"

type_name reefrunner
until_line "| sending post of creature reefrunner" 1 press Return
wait_line "file window: Saved ONLINE as 'reefrunner'!"
press F2  # the workshop's keys wait while the window is open
until_line "closing file window" 1 press space
[ "$(sed -n '/closing file window/q;p' "$OUT" | grep -cF '| [[')" = 0 ] || fail "F2 worked under the file window"
SAVED="$(store get "$BUCKET" reefrunner.json)" || fail "the store holds no reefrunner.json"
print_creature
same_json "$SAVED" "$PRINTED" || fail "the stored reefrunner.json is not the creature F2 prints"
echo "ok: SAVE uploads the creature F2 prints as reefrunner.json"

# --- a server load, found by the name filter ----------------------------------
open_window
switch_to "SAVE / LOAD" "LOAD from SERVER"
FIVE="file window lists 5 of 5 names from the server (private pool)"
wait_line "$FIVE"
# Dark text on the list's white, in pictures of the window as X shows it.
list_box
list_text() {  # what the picture is named; sets TEXT, the list's dark pixels
  python3 "$HERE/lib/window_capture.py" "$WIN" "$WORK/$1.bmp" || fail "no picture of the window"
  TEXT="$(count_pixels "$WORK/$1.bmp" "${LIST_BOX[@]}" 'r < 110 and g < 110 and b < 110')"
}
# The list is drawn a frame or two after it was printed.
five_shown() { list_text five; [ "$TEXT" -gt 400 ]; }
within 20 five_shown
FIVE_TEXT="$TEXT"
type_name reef
wait_line "file window lists 3 of 5 names from the server (private pool)"
three_shown() { list_text three; [ "$TEXT" -gt 100 ] && [ $((TEXT * 100)) -lt $((FIVE_TEXT * 80)) ]; }
within 20 three_shown
[ "$TEXT" -gt 100 ] && [ $((TEXT * 100)) -lt $((FIVE_TEXT * 80)) ] \
  || fail "the filtered list does not show fewer names ($FIVE_TEXT text pixels before, $TEXT after)"
echo "ok: typing 'reef' leaves the three names that begin with it"

PLAYERS="$(lines "setting player creature as")"
type_name runner reefrunner
wait_line "file window lists 1 of 5 names from the server (private pool)"
until_line "requesting a load of reefrunner     (from server? : 1)" 1 press Return
wait_line "LOAD CREATURE STATUS:200"
wait_line "setting player creature as" $((PLAYERS + 1))
echo "ok: LOAD reefrunner fetches it from the server and sets a new player creature"

# --- a disc save, and a disc load ----------------------------------------------
FILES_BEFORE="$(user_files creatures)"
open_window
# Left on LOAD by the load above: the save key opens it on SAVE all the same.
within 10 heading_is "SAVE to SERVER" || fail "Ctrl+S after a load opens on '$(file_heading)', not on SAVE"
switch_to "DISC / ONLINE" "SAVE to DISC"
type_name reefrunner2
until_line "Show: Saved reefrunner2." 1 press Return
FILES_AFTER="$(user_files creatures)"
NEW="$(comm -13 <(echo "$FILES_BEFORE") <(echo "$FILES_AFTER"))"
GONE="$(comm -23 <(echo "$FILES_BEFORE") <(echo "$FILES_AFTER"))"
[ -z "$GONE" ] && [ "$(echo "$NEW" | awk '{ print $2 }')" = creatures/reefrunner2.json ] \
  || fail "a disc save changed more than reefrunner2.json: new [$NEW], changed or gone [$GONE]"
echo "ok: SAVE on DISC writes reefrunner2.json and nothing else"

PLAYERS="$(lines "setting player creature as")"
open_window
switch_to "SAVE / LOAD" "LOAD from DISC"
type_name reefrunner2
until_line "requesting a load of reefrunner2     (from server? : 0)" 1 press Return
wait_line "setting player creature as" $((PLAYERS + 1))
echo "ok: LOAD from DISC sets reefrunner2 as the player creature"

# --- a stored body that is no creature ------------------------------------------
print_creature
CREATURE="$PRINTED"
FILES_BEFORE="$(user_files)"
PLAYERS="$(lines "setting player creature as")"
open_window
switch_to "SAVE / LOAD" "LOAD from DISC"
switch_to "DISC / ONLINE" "LOAD from SERVER"
type_name kelprot
until_line "requesting a load of kelprot     (from server? : 1)" 1 press Return
wait_line "LOAD CREATURE STATUS:200" 2
wait_line "Show: Failed to load kelprot."
print_creature
same_json "$CREATURE" "$PRINTED" || fail "the failed load changed the creature"
[ "$(lines "setting player creature as")" = "$PLAYERS" ] || fail "the failed load set a player creature"
FILES_AFTER="$(user_files)"
[ "$FILES_BEFORE" = "$FILES_AFTER" ] || fail "the failed load changed files: $(diff <(echo "$FILES_BEFORE") <(echo "$FILES_AFTER"))"
echo "ok: loading kelprot fails on the HUD and changes neither the creature nor a file"

press_ctrl_q game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
echo "ok: Ctrl+Q ends with 0"
