#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Under a real window manager (openbox on Xvfb): a message comes up where the user looks.
# - A file that is not a document, named on the command line: the message about it stands over
#   the window just opened for it, once the window manager has placed that window, not in the
#   corner where the window was before.
# - A document that cannot be written when its window closes: the message stands over that
#   window, wherever the user put it.
#
# Usage: message-place.sh <path of the Tavlin program>
# Exits 77 (skipped) when Xvfb, openbox, xdotool or xwininfo is missing (session.sh).
set -uo pipefail

program=${1:?usage: message-place.sh <Tavlin program>}
screen_width=1280 screen_height=1024
source "$(dirname "$0")/session.sh"
# Title bars and borders differ by theme: the centres must agree within this many pixels.
readonly slack=40

# The centre of a window's content area, as "x y".
centre() {
  xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF }
    END { if (x != "") print int(x + w / 2), int(y + h / 2) }'
}


close_to() { # close_to "x1 y1" "x2 y2"
  local a=($1) b=($2)
  local dx=$((a[0] - b[0])) dy=$((a[1] - b[1]))
  ((dx >= -slack && dx <= slack && dy >= -slack && dy <= slack))
}

# --- A file that is not a document, at start-up -----------------------------------------------
echo "not a document" >"$work/notes.tavlin"
"$program" "$work/notes.tavlin" >"$work/tavlin.log" 2>&1 &
tavlin_pid=$!
box=$(message_box)
[ -n "$box" ] || fail "no message about the file came: $(cat "$work/tavlin.log")"
settled_place "$box" >/dev/null
now=$(centre "$box")
window=$(find_window 'My Tavlin List')
over=$(centre "$window")
echo "start-up message centred at ($now), its window at ($over)"
check "the start-up message stands over its window" close_to "$now" "$over"
focus "$box"
xdotool key Return
# With no window left the program ends by itself.
wait "$tavlin_pid"
tavlin_pid=

# --- A document that cannot be written at close ------------------------------------------------
start_tavlin
xdotool windowmove "$main" 820 90
moved() { [ "$(place "$main")" != "" ] && near "$(place "$main")" "820 90"; }
poll moved || echo "  (the window manager kept the window at ($(place "$main")))"
over=$(centre "$main")
docs="$HOME/Documents"
mv "$docs" "$docs.away"
echo "not a folder" >"$docs"
focus "$main"
xdotool key ctrl+w
box=$(message_box "$main")
[ -n "$box" ] || fail "no message said the document could not be saved"
settled_place "$box" >/dev/null
now=$(centre "$box")
echo "window centred at ($over), its save-failed message at ($now)"
check "the save-failed message stands over its window" close_to "$now" "$over"
focus "$box"
xdotool key Return
rm "$docs"
mv "$docs.away" "$docs"
quit_tavlin

((failures == 0)) || fail "$failures expectation(s) not met"
echo "PASS: messages stand over the window they concern, once it is in place"
