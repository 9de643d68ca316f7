#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Under a real window manager (openbox on Xvfb), with the read of a large document held (it waits
# while a hold file exists) so that it is seen however busy the machine is:
# Given Tavlin running, when a large document is handed to it by a second launch, then the
# launch ends at once, the document's window and a progress window naming it come up, and a
# further launch with another document is answered meanwhile (its window opens); when the user
# presses Escape in the progress window, the document's window closes and its file is
# byte-identical to what it was.
#
# Usage: large-open.sh <path of the Tavlin program>
# Exits 77 (skipped) when Xvfb, openbox, xdotool or xwininfo is missing (session.sh).
set -uo pipefail

program=${1:?usage: large-open.sh <Tavlin program>}
source "$(dirname "$0")/session.sh"

# Files from 64 KiB on open on the worker, 8 KiB at a time; the read waits after its first
# chunk while the hold file exists (it is never removed: Escape ends the read), and the progress
# window comes after a quarter of a second.
hold="$work/hold-the-read"
touch "$hold"
export TAVLIN_TEST_OPEN_IN_BACKGROUND_FROM=65536 TAVLIN_TEST_OPEN_CHUNK=8192
export TAVLIN_TEST_OPEN_HOLD_FILE="$hold" TAVLIN_TEST_OPEN_PROGRESS_DELAY_MS=250

start_tavlin
large="$HOME/Documents/Large.tavlin"
write_large_document "$large" 15000
cp "$large" "$work/large.before"
second="$HOME/Documents/Second.tavlin"
sed 's/title="My Tavlin List"/title="Second List"/' "$document" >"$second"
echo "the large document has $(stat -c %s "$large") bytes"

# Escape in the progress window cancels the read: both windows go and the file stays as it was.
cancel_with_escape() {
  if [ -n "$progress" ]; then
    focus "$progress"
    xdotool key Escape
  fi
  check_waits=true
  check "Escape closed the progress window" gone 'Opening “Large.tavlin”'
  check "and the document's window" gone 'Large.tavlin'
  check_waits=false
  check "the large document is byte-identical" cmp -s "$large" "$work/large.before"
}

"$program" "$large" >"$work/launch.log" 2>&1
status=$?
check "the launch with the large document handed it over (status 0)" [ "$status" = 0 ]
opening=$(find_window 'Large.tavlin')
check "the document's window came up while it is read" [ -n "$opening" ]
progress=$(find_window 'Opening “Large.tavlin”')
check "a progress window names the document" [ -n "$progress" ]

"$program" "$second" >"$work/second.log" 2>&1
status=$?
check "a further launch was answered meanwhile (status 0)" [ "$status" = 0 ]
check "its document opened in a window of its own" [ -n "$(find_window 'Second List')" ]
check "the large document is still being read" [ -n "$(find_window 'Opening “Large.tavlin”')" ]

cancel_with_escape
check "no other window went" [ -n "$(find_window 'Second List')" ]

quit_tavlin
check "after the quit the large document is still byte-identical" \
  cmp -s "$large" "$work/large.before"

# Given no Tavlin running, when it is launched with the large document, then the read begins
# with the launch, before the program has its windows: the document's window and the progress
# window come up all the same, and Escape closes them without writing the file.
"$program" "$large" >"$work/tavlin.log" 2>&1 &
tavlin_pid=$!
opening=$(find_window 'Large.tavlin')
check "launched with it, the document's window came up while it is read" [ -n "$opening" ]
progress=$(find_window 'Opening “Large.tavlin”')
check "and a progress window names the document" [ -n "$progress" ]
cancel_with_escape
kill -TERM "$tavlin_pid" 2>/dev/null
wait "$tavlin_pid" 2>/dev/null
tavlin_pid=

((failures == 0)) || fail "$failures expectation(s) not met"
echo "PASS: a large document opens while the program answers, and Cancel leaves it untouched"
