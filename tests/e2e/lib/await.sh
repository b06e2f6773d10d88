# Sourced by game_folder.sh: input that waits on the game, not on the clock.
# Every wait names what it waits for, and fails the run with that name when
# its limit passes or the game (PID) ends first. Input the game may drop (a
# busy frame, a button still fading in) is sent again until the game's own
# acknowledgement shows: a line of $OUT, a file, a picture.
#
#   await LIMIT WHAT TEST...          TEST until it holds
#   within LIMIT TEST...              the same, but false instead of failing
#   send_until LIMIT RETRY WHAT TEST INPUT...
#                                     INPUT, again every RETRY s, until the
#                                     shell test TEST (one string) holds
#   held KEY... -- COMMAND...         COMMAND with the keys held down
#   key_up KEY                        KEY let go, in WIN and on the server
#   has_line LINE [N]                 $OUT holds N (1) lines holding LINE
#   wait_line LINE [N] [LIMIT]        await has_line (WAIT_LIMIT, 30 s)
#   until_line LINE N INPUT...        send_until has_line (UNTIL_LIMIT 30 s,
#                                     UNTIL_RETRY 3 s)
#   until_next LINE INPUT...          until_line for one line more than now
#   shot_until NAME LIMIT TEST        screenshots (shot NAME) until the shell
#                                     test TEST holds on one; false after
#                                     LIMIT s and at least MIN_SHOTS shots
# Times are whole seconds. SETTLE is the only fixed pause: about a frame's
# settling, so that one update sees a key or button down.
SETTLE=0.2
POLL=0.1
MIN_SHOTS=3

game_alive() { [ -z "${PID:-}" ] || kill -0 "$PID" 2>/dev/null; }

# The wall clock in milliseconds: a limit holds however long each look
# takes on a busy machine.
now_ms() { local t="${EPOCHREALTIME/[.,]/}"; echo $((t / 1000)); }

within() {  # limit, test...
  local deadline=$(($(now_ms) + $1 * 1000))
  shift
  while ! "$@"; do
    [ "$(now_ms)" -lt "$deadline" ] || return 1
    # A game that ends at once after its last line (Ctrl+Q's) may have
    # printed it since the look above: one look more before giving up.
    if ! game_alive; then
      "$@" && return 0
      return 2
    fi
    sleep "$POLL"
  done
}

await() {  # limit, what, test...
  local limit="$1" what="$2" status
  shift 2
  within "$limit" "$@"
  status=$?
  [ "$status" -eq 0 ] && return 0
  [ "$status" -eq 2 ] && fail "the game ended while waiting for $what"
  fail "no $what within $limit s"
}

send_until() {  # limit, retry, what, test (a shell string), input...
  local limit="$1" retry="$2" what="$3" test="$4" deadline status
  shift 4
  deadline=$((SECONDS + limit))
  while true; do
    "$@"
    within "$retry" eval "$test"
    status=$?
    [ "$status" -eq 0 ] && return 0
    [ "$status" -eq 2 ] && fail "the game ended while waiting for $what"
    [ "$SECONDS" -lt "$deadline" ] || fail "no $what within $limit s"
    echo "note: input sent again, no $what after $retry s" >&2
  done
}

held() {  # key..., --, command...
  local keys=() status
  while [ "$1" != -- ]; do keys+=("$1"); shift; done
  shift
  for k in "${keys[@]}"; do xdotool keydown --window "$WIN" "$k"; done
  sleep "$SETTLE"
  "$@"
  status=$?
  sleep "$SETTLE"
  for k in "${keys[@]}"; do key_up "$k"; done
  return "$status"
}

# xdotool sends a key to the window as the X server's own key when the
# window has the keyboard, else as an event of its own. A release sent
# otherwise than its press, or to a window gone already (a quit), leaves
# the server's key down, held into whatever comes next (the next game on
# this server): the server's key is let go as well, which the server
# ignores for a key that is up.
key_up() {  # key
  xdotool keyup --window "$WIN" "$1" 2>/dev/null
  xdotool keyup "$1"
}

# The number of lines of $OUT holding $1 (none before the game's first line).
lines() { grep -cF -- "$1" "$OUT" 2>/dev/null || true; }
has_line() {
  local n
  n="$(lines "$1")"
  [ "${n:-0}" -ge "${2:-1}" ]
}

wait_line() {  # line, count, limit (WAIT_LIMIT, 30 s, unless given)
  await "${3:-${WAIT_LIMIT:-30}}" "'$1' (x${2:-1})" has_line "$1" "${2:-1}"
}

until_line() {  # line, count, input...
  local line="$1" want="$2"
  shift 2
  send_until "${UNTIL_LIMIT:-30}" "${UNTIL_RETRY:-3}" "'$line' (x$want)" \
    "has_line $(printf '%q' "$line") $want" "$@"
}

until_next() {  # line, input...
  local line="$1"
  shift
  until_line "$line" $(($(lines "$line") + 1)) "$@"
}

shot_until() {  # name, limit, test (a shell string)
  local deadline=$((SECONDS + $2)) shots=0
  while true; do
    shot "$1"
    shots=$((shots + 1))
    eval "$3" && return 0
    # One shot may take most of the limit on a busy machine: a test that
    # compares a shot with the one before is given a few in any case.
    [ "$SECONDS" -lt "$deadline" ] || [ "$shots" -lt "$MIN_SHOTS" ] || return 1
    game_alive || fail "the game ended while waiting for a picture ($3)"
  done
}
