#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A document named on the command line that is not there: the message names the file and why,
# the same line goes to standard error, and with no window left the program ends with status 1.
# A second launch on such a file hands it over: the running program tells, the launch ends with 0.
#
# Usage: unreadable-file.sh <path of the Tavlin program>
# Exits 77 (skipped) when Xvfb, openbox, xdotool or xwininfo is missing (session.sh).
set -uo pipefail

program=${1:?usage: unreadable-file.sh <Tavlin program>}
source "$(dirname "$0")/session.sh"


missing="$work/gone/notes.tavlin"
expected="Tavlin: The document “$missing” could not be opened: it does not exist."

"$program" "$missing" >"$work/tavlin.log" 2>"$work/tavlin.err" &
tavlin_pid=$!
box=$(message_box)
[ -n "$box" ] || fail "no message about the file came: $(cat "$work/tavlin.err")"
xdotool windowactivate --sync "$box" >/dev/null 2>&1
xdotool key Return
wait "$tavlin_pid"
status=$?
tavlin_pid=
[ "$status" -eq 1 ] || fail "the program ended with status $status, not 1"
grep -qxF "$expected" "$work/tavlin.err" || fail "standard error lacks the message: $(cat "$work/tavlin.err")"
[ ! -e "$missing" ] || fail "the missing document was created"

# Handed to a running program: the message is the running one's.
start_tavlin
# The launch may wait until the running program has dealt with the file.
"$program" "$missing" >"$work/second.log" 2>&1 &
second=$!
pids+=("$second")
box=$(message_box)
[ -n "$box" ] || fail "the running program did not tell about the handed file"
xdotool windowactivate --sync "$box" >/dev/null 2>&1
xdotool key Return
wait "$second"
status=$?
[ "$status" -eq 0 ] || fail "the handing launch ended with status $status: $(cat "$work/second.log")"
quit_tavlin
grep -qxF "$expected" "$work/tavlin.log" || fail "the running program's standard error lacks the message"

echo "PASS: a missing document is named with the reason, on screen and on standard error"
