#!/usr/bin/env bash
# Held out of the test run until the game installs the real workshop: it
# then moves to tests/e2e/, beside the library it sources.
# Brain editing as a player does it, in the tutorial with a finned creature
# restored from the autosave: the brain button opens brain mode; a palette
# item and clicks on two empty tiles paint two somas, which the autosave
# gains; a drag from one to the other grows an axon with a synapse, and the
# brain view matches its golden image; Z and the left button held on the
# first soma light it and, through the synapse, the second; a Ctrl-drag
# moves the second soma and the axon grows back to it with its synapse; a
# right click on the axon removes it; Space goes live with the brain view
# still open. Driven by real X input (xdotool). Argument: the build folder.
# Needs DISPLAY (xvfb-run). DENDRELL_UPDATE_GOLDEN=1 rewrites the golden.
source "$(dirname "$0")/lib/game_folder.sh" "$@"
require_display
OUT="$WORK/game.out"
AUTOSAVE="$WORK/internal/logs/autosaved_creature.json"
GOLDEN="$ROOT/tests/fixtures/golden/brain_editor_view.png"
mkdir -p "$WORK/internal/logs"
printf 'version\t0.7.18\nfullscreen\tfalse\nresolution_x\t1024.0\nresolution_y\t768.0\nopen_patterns_on_start\tfalse\n' \
  >"$WORK/internal/settings.csv"
cp "$ROOT/tests/fixtures/creatures/limb_creature.json" "$AUTOSAVE"

press() {
  xdotool keydown --window "$WIN" "$1"
  sleep 0.15
  xdotool keyup --window "$WIN" "$1"
}
# The brain records of the autosaved creature that pass a Python test on b.
autosaved() {
  python3 - "$AUTOSAVE" "$1" <<'PY'
import json, sys
try:
    brain = json.load(open(sys.argv[1]))[4]
except (OSError, ValueError, IndexError):
    brain = []
print(sum(1 for b in brain if eval(sys.argv[2])))
PY
}
# Waits until the autosave holds at least $2 (or, with $3 "most", at most
# $2) brain records passing $1.
wait_autosaved() {
  local n
  for _ in $(seq 1 100); do
    n="$(autosaved "$1")"
    if [ "${3:-least}" = most ]; then [ "$n" -le "$2" ] && return 0; else [ "$n" -ge "$2" ] && return 0; fi
    sleep 0.1
  done
  fail "the autosave holds $n records with $1 after 10 s, not at $3 $2"
}
# A tile's centre on the screen: the grid's centre at (0.75, 0.415) of the
# window, tiles 28.5 px apart in x and 19 * sqrt(3) px in y.
tile_xy() {  # cube x, z
  python3 -c "import math; print(round(768 + 28.5 * $1), round(318.72 + (0.5 * $1 + $2) * 19 * math.sqrt(3)))"
}
# Lit pixels (the yellow of an excited cell) in a 30-pixel box around x, y.
lit_near() {  # x, y
  count_pixels "$SHOT" $(($1 - 15)) $(($2 - 15)) $(($1 + 15)) $(($2 + 15)) "r > 170 and g > 140 and b < 130"
}
drag() {  # from x, y to x, y in a few moves, the left button held
  xdotool mousemove --window "$WIN" "$1" "$2"
  sleep 0.2
  xdotool mousedown --window "$WIN" 1
  for step in 1 2 3 4 5 6; do
    xdotool mousemove --window "$WIN" $(($1 + ($3 - $1) * step / 6)) $(($2 + ($4 - $2) * step / 6))
    sleep 0.1
  done
  sleep 0.3
  xdotool mouseup --window "$WIN" 1
}

(cd "$WORK" && exec ./dendrell >"$OUT" 2>&1) &
PID=$!
wait_line "$BANNER"
WIN="$(find_window)"
[ -n "$WIN" ] || fail "no window named dendrell"
wait_line "main menu state 1"
sleep 0.3
press space
wait_line "main menu state 2"
sleep 0.8  # the buttons fade in
click 512 614  # TUTORIAL
wait_line "setting player creature as"
wait_line "brain editor load"
sleep 1.5  # the fade from black
somas=$(autosaved "'name' in b")

click 994 738  # the brain button, bottom right
wait_line "sfx/ui/brain_open.ogg"
sleep 1  # the view grows out of the creature, the palette slides in
echo "ok: the brain button opens brain mode"

click 878 738  # the first palette item
wait_line "setting cell paint : 'neuron'"
read -r AX AY < <(tile_xy -2 0)
read -r BX BY < <(tile_xy 2 0)
click "$AX" "$AY"
click "$BX" "$BY"
wait_autosaved "'name' in b" $((somas + 2))
echo "ok: two clicks paint two somas and the autosave gains them"

drag "$AX" "$AY" "$BX" "$BY"
wait_autosaved "'syns' in b" 1
sleep 1.5  # the axon grows, the view settles
take_screenshot game 1
[ "$(lit_near "$BX" "$BY")" -eq 0 ] || fail "the second soma is lit before any stimulation"
echo "ok: a drag from one soma to the other grows an axon with a synapse"

# The brain view inside the ganglion's hexagon, as 4 x 4 block averages.
python3 - "$SHOT" "$GOLDEN" "${DENDRELL_UPDATE_GOLDEN:-}" <<'PY' || fail "the brain view differs from its golden image"
import struct, sys, zlib
shot, golden, update = sys.argv[1:4]
x0, y0, x1, y1, k = 600, 212, 932, 432, 4
data = open(shot, "rb").read()
offset, = struct.unpack_from("<I", data, 10)
w, h = struct.unpack_from("<ii", data, 18)
row = (w * 3 + 3) & ~3
bw, bh = (x1 - x0) // k, (y1 - y0) // k
blocks = []
for by in range(bh):
    line = bytearray()
    for bx in range(bw):
        sums = [0, 0, 0]
        for y in range(y0 + by * k, y0 + by * k + k):
            base = offset + (h - 1 - y) * row
            for x in range(x0 + bx * k, x0 + bx * k + k):
                for c in range(3):
                    sums[2 - c] += data[base + 3 * x + c]
        line += bytes(s // (k * k) for s in sums)
    blocks.append(line)
if update:
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(line) for line in blocks)
    open(golden, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", bw, bh, 8, 2, 0, 0, 0))
                             + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    print("golden rewritten:", golden)
    sys.exit(0)
png = open(golden, "rb").read()
gw, gh = struct.unpack_from(">II", png, 16)
pos, idat = 8, b""
while pos < len(png):
    n, = struct.unpack_from(">I", png, pos)
    if png[pos + 4:pos + 8] == b"IDAT":
        idat += png[pos + 8:pos + 8 + n]
    pos += 12 + n
raw = zlib.decompress(idat)
if (gw, gh) != (bw, bh):
    sys.exit("golden is %dx%d, the view %dx%d" % (gw, gh, bw, bh))
if any(raw[by * (1 + 3 * bw)] != 0 for by in range(bh)):
    sys.exit("the golden must be written unfiltered")
far = [(bx * k, by * k) for by, line in enumerate(blocks) for bx in range(bw)
       if max(abs(line[3 * bx + c] - raw[by * (1 + 3 * bw) + 1 + 3 * bx + c]) for c in range(3)) > 24]
print("blocks off by more than 24:", len(far), "of", bw * bh, far[:8])
sys.exit(1 if len(far) * 200 > bw * bh else 0)
PY
echo "ok: the brain view matches its golden image"

# Z arms the stimulator; the left button held on the first soma excites it.
press z
sleep 0.3
xdotool mousemove --window "$WIN" "$AX" "$AY"
sleep 0.3
xdotool mousedown --window "$WIN" 1
sleep 1.5
take_screenshot game 2
xdotool mouseup --window "$WIN" 1
[ "$(lit_near "$AX" "$AY")" -gt 50 ] || fail "the stimulated soma does not light up"
[ "$(lit_near "$BX" "$BY")" -gt 50 ] || fail "the soma behind the synapse does not light up"
press z
sleep 0.3
echo "ok: Z and a held left button light the first soma and, through the synapse, the second"

read -r CX CY < <(tile_xy 2 -1)
xdotool keydown --window "$WIN" ctrl
sleep 0.2
drag "$BX" "$BY" "$CX" "$CY"
xdotool keyup --window "$WIN" ctrl
wait_autosaved "b.get('x') == 2 and b.get('z') == -1 and 'name' in b" 1
python3 - "$AUTOSAVE" <<'PY' || fail "the axon did not grow back to the moved soma"
import json, sys
brain = json.load(open(sys.argv[1]))[4]
moved = [b["id"] for b in brain if b.get("name") and b["x"] == 2 and b["z"] == -1]
posts = [s["post"] for b in brain for s in b.get("syns", [])]
sys.exit(0 if moved and moved[0] in posts else 1)
PY
echo "ok: a Ctrl-drag moves the second soma and the axon grows back to it with its synapse"

read -r MX MY < <(tile_xy 0 -1)  # the middle of the regrown axon
xdotool mousemove --window "$WIN" "$MX" "$MY"
sleep 0.2
xdotool click --window "$WIN" 3
wait_autosaved "'syns' in b" 0 most
echo "ok: a right click on the axon removes it with its synapse"

press space
wait_line "[ going live ]"
sleep 1
take_screenshot game 3
# The ganglion's blue fills the brain view while live too.
blue=$(count_pixels "$SHOT" 600 212 932 432 "abs(r - 93) < 20 and abs(g - 125) < 20 and abs(b - 168) < 20")
[ "$blue" -gt 40000 ] || fail "the brain view is gone while live ($blue blue pixels)"
echo "ok: Space goes live with the brain view open"

grep -F "ERROR" "$OUT" | grep -iE "missing|could not be read|FAILED to LOAD" && fail "a file was missing"
press_ctrl_q game
[ "$RC" -eq 0 ] || fail "exit code $RC after Ctrl+Q"
echo "ok: Ctrl+Q ends gracefully"
