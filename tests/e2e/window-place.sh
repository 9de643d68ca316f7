#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Given a fresh home folder and a real window manager (openbox on Xvfb),
# when the user moves the main window and the program is quit by SIGTERM and started again,
# then the window comes back where it was, and the place stored in the document stays put;
# and when the user moves the help window, closes it and opens it again, five times over,
# it comes back exactly where it was left each time.
#
# Usage: window-place.sh <path of the Tavlin program> [--no-window-manager]
# The second form checks the same on a bare X server, where windows have no frame.
# Exits 77 (skipped) when Xvfb, openbox, xdotool or xwininfo is missing (session.sh).
set -uo pipefail

program=${1:?usage: window-place.sh <Tavlin program> [--no-window-manager]}
with_wm=true
[ "${2:-}" != --no-window-manager ] || with_wm=false
readonly launches=3
screen_width=1280 screen_height=1024
source "$(dirname "$0")/session.sh"

stored_rect() {
  grep -o 'BasicListWindow="[^"]*"' "$document" | head -n1 | cut -d'"' -f2
}

# "left top" of a stored "top left width height".
stored_place() {
  local r=($1)
  echo "${r[1]} ${r[0]}"
}

# --- When: the user moves the window, then quits ---------------------------------------------
start_tavlin
window=$main
initial=$(settled_place "$window")
echo "first launch: window at ($initial)"
xdotool windowmove "$window" 200 150
moved_from() { # moved_from WINDOW "X Y"
  local now
  now=$(place "$1")
  [ -n "$now" ] && [ "$now" != "$2" ]
}
poll moved_from "$window" "$initial" || fail "the window did not move from ($initial)"
expected=$(settled_place "$window")
echo "moved by the user to ($expected)"
quit_tavlin
first_stored=$(stored_rect)
echo "stored: \"$first_stored\""
[ -n "$first_stored" ] || fail "no BasicListWindow rectangle in the document"
failures=0
if ! near "$(stored_place "$first_stored")" "$expected"; then
  echo "  the stored rectangle is not the window's content area at ($expected)"
  failures=$((failures + 1))
fi

# --- Then: every launch brings it back to that place -----------------------------------------
for ((i = 1; i <= launches; i++)); do
  start_tavlin
  window=$main
  now=$(settled_place "$window")
  quit_tavlin
  stored=$(stored_rect)
  echo "launch $((i + 1)): window at ($now), stored \"$stored\""
  if ! near "$now" "$expected"; then
    echo "  window moved from ($expected) to ($now)"
    failures=$((failures + 1))
  fi
  if [ "$stored" != "$first_stored" ]; then
    echo "  stored rectangle changed from \"$first_stored\" to \"$stored\""
    failures=$((failures + 1))
  fi
done

# --- And: a place off every screen (stored on a larger desktop) comes back onto the screen ----
sed -i 's/BasicListWindow="[^"]*"/BasicListWindow="-3000 5000 350 369"/' "$document"
start_tavlin
window=$main
now=$(settled_place "$window")
# The frame's top left (with its title bar) and the content's bottom right.
corners=$(xwininfo -id "$window" 2>/dev/null | awk '
  /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
  /Relative upper-left X:/ { rx = $NF } /Relative upper-left Y:/ { ry = $NF }
  /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x - rx, y - ry, x + w, y + h }')
quit_tavlin
read -r left top right bottom <<<"$corners"
echo "stored off the screen: window at ($now), frame and content from ($left $top) to ($right $bottom)"
if ((left < 0 || top < 0 || right > screen_width || bottom > screen_height)); then
  echo "  the window and its title bar are not on the ${screen_width}x${screen_height} screen"
  failures=$((failures + 1))
fi

# --- And: the help window comes back where it was left, opening after opening ----------------
start_tavlin
focus "$main"
xdotool key F1
help=$(find_window 'Tavlin Help')
[ -n "$help" ] || fail "F1 showed no help window"
initial=$(settled_place "$help")
xdotool windowmove "$help" 200 150
poll moved_from "$help" "$initial" || fail "the help window did not move from ($initial)"
expected=$(settled_place "$help")
echo "help window moved by the user to ($expected)"
for ((i = 1; i <= 5; i++)); do
  focus "$help"
  xdotool key Escape
  poll gone 'Tavlin Help' || fail "Escape did not close the help window"
  focus "$main"
  xdotool key F1
  help=$(find_window 'Tavlin Help')
  [ -n "$help" ] || fail "F1 showed no help window the $i. time again"
  now=$(settled_place "$help")
  echo "opened again ($i): help window at ($now)"
  if ! near "$now" "$expected"; then
    echo "  the help window moved from ($expected) to ($now)"
    failures=$((failures + 1))
  fi
done
quit_tavlin

((failures == 0)) || fail "the windows do not keep their place ($failures differences)"
echo "PASS: the window kept its place over $launches launches and came back onto the screen; the help window came back where it was left"
