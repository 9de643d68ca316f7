#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Under a real window manager (openbox on Xvfb), typing as fast as xdotool types:
# - a title, Tab and a memo at once: the memo gets every key, however late the window manager
#   gives the Info window the keyboard, and no item is started by them;
# - after a reload (View > Refresh) as at start-up, Down selects the first item, Up and End the
#   last, Home the first (each then deleted with Ctrl+Delete, which asks nothing);
# - keys typed the moment a window shows whose document is still read (the read begun at
#   launch) reach its list once the document is there.
#
# Usage: typing-ahead.sh <path of the Tavlin program>
# Exits 77 (skipped) when Xvfb, openbox, xdotool or xwininfo is missing (session.sh).
set -uo pipefail

program=${1:?usage: typing-ahead.sh <Tavlin program>}
source "$(dirname "$0")/session.sh"

# The item tag with that title, empty when none.
item() { grep -o "<listitem [^>]*title=\"$1\"[^>]*>" "$2"; }

# --- Tab from a title into the memo -----------------------------------------------------------
write_document "Milk" "Dentist"
start_tavlin
focus "$main"
xdotool type --delay 12 T7
xdotool key Tab
xdotool type --delay 12 memo7
info=$(find_window Info)
[ -n "$info" ] || fail "Tab showed no Info window"
check_waits=true check "the Info window has the keyboard" active "$info"
xdotool key Escape
check_waits=true check "Escape closes the Info window" gone Info
quit_tavlin
echo "item: $(item T7 "$document")"
check "the title went to its item" [ -n "$(item T7 "$document")" ]
check "the memo got every key typed after Tab" eval 'item T7 "$document" | grep -q "memo=\"memo7\""'
check "no item was started by the memo's keys" eval '! grep -q "title=\"m" "$document"'

# --- The selection keys after a reload and at start-up ----------------------------------------
write_document "Alpha" "Bravo" "Charlie" "Delta" "Echo"
start_tavlin
focus "$main"
xdotool key Down ctrl+Delete
xdotool key ctrl+r
xdotool key Up ctrl+Delete
xdotool key ctrl+r
xdotool key End ctrl+Delete
xdotool key ctrl+r
xdotool key Home ctrl+Delete
keys_handled
quit_tavlin
titles=$(grep -o 'title="[^"]*"' "$document" | tr '\n' ' ')
echo "titles: $titles"
check "Down at start-up took the first item" eval '! grep -q "title=\"Alpha\"" "$document"'
check "Up after a reload took the last item" eval '! grep -q "title=\"Echo\"" "$document"'
check "End after a reload took the last item" eval '! grep -q "title=\"Delta\"" "$document"'
check "Home after a reload took the first item" eval '! grep -q "title=\"Bravo\"" "$document"'
check "the item no key named is kept" grep -q 'title="Charlie"' "$document"

# --- Typing into a window whose document is still read ----------------------------------------
# Files from 64 KiB on open on the worker, 8 KiB at a time; the read waits while the hold file
# exists, so the keys are typed during it however busy the machine is. The progress window
# comes after a quarter of a second and takes the keyboard in the middle of the typing.
hold="$work/hold-the-read"
touch "$hold"
export TAVLIN_TEST_OPEN_IN_BACKGROUND_FROM=65536 TAVLIN_TEST_OPEN_CHUNK=8192
export TAVLIN_TEST_OPEN_HOLD_FILE="$hold" TAVLIN_TEST_OPEN_PROGRESS_DELAY_MS=250
large="$HOME/Documents/Large.tavlin"
write_large_document "$large" 4000
"$program" "$large" >"$work/tavlin.log" 2>&1 &
tavlin_pid=$!
opening=$(find_window 'Large.tavlin')
[ -n "$opening" ] || fail "no window came up for the large document: $(cat "$work/tavlin.log")"
# The keyboard goes to that window or, once it shows, to the progress window over it: either
# way a window of the program has it before the keys are sent.
program_has_keyboard() {
  local id
  id=$(xdotool getwindowfocus 2>/dev/null) || return 1
  xdotool search --all --pid "$tavlin_pid" 2>/dev/null | grep -qx "$id"
}
timeout "$wait_seconds" xdotool windowactivate --sync "$opening" >/dev/null 2>&1
poll program_has_keyboard || fail "no window of the program took the keyboard"
xdotool type --delay 12 abcd
xdotool key Return
check "the keys were typed while the document was still read" eval '! gone Large.tavlin'
rm -f "$hold"
loaded=$(find_window 'Large List')
[ -n "$loaded" ] || fail "the large document did not open: $(cat "$work/tavlin.log")"
# Back in the window, the keyboard is the list's: what is typed next is the next item, not a
# search in the "Show:" field.
focus "$loaded"
xdotool type --delay 12 efgh
xdotool key Return
keys_handled
quit_tavlin
check "every key typed as the window showed reached the list" [ -n "$(item abcd "$large")" ]
check "no part of it made an item of its own" eval '! grep -q "title=\"bcd\"" "$large"'
check "the keys typed once it showed made the next item" [ -n "$(item efgh "$large")" ]

((failures == 0)) || fail "$failures expectation(s) not met"
echo "PASS: keys typed ahead reach the field and the rows they were typed for"
