#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Under a real window manager (openbox on Xvfb), with two documents open, driven by keys and
# clicks as a user would:
# - the Info window and the help window stay above both main windows, whichever is activated,
#   and asking for them again brings them forward, also after they were minimised;
# - a minimised About box comes back, in front and active, when it is asked for again;
# - with a label editor open in each window, OK in the first ends the first at once (its new
#   label can be chosen in that window's Show: field while the second editor is still open),
#   and Escape ends the second as OK does.
#
# Usage: floating-windows.sh <path of the Tavlin program>
# Exits 77 (skipped) when Xvfb, openbox, xdotool, xprop or xwininfo is missing.
set -uo pipefail

program=${1:?usage: floating-windows.sh <Tavlin program>}
tools=xprop
source "$(dirname "$0")/session.sh"

# Minimised, as the window manager records it for the window (ICCCM WM_STATE).
minimised() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
shown() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Normal'; }

# The window manager may restack a moment after an activation: a check waits for it.
check_waits=true

# The first start writes the default document; the second document is a copy under another
# title.
start_tavlin
quit_tavlin
second="$HOME/Documents/Second.tavlin"
sed 's/title="My Tavlin List"/title="Second List"/' "$document" >"$second"
start_tavlin "$document" "$second"
other=$(find_window 'Second List')
[ -n "$other" ] || fail "the second document showed no window: $(cat "$work/tavlin.log")"
echo "main windows: $main (My Tavlin List) and $other (Second List)"

# --- The Info window ---------------------------------------------------------------------------
focus "$main"
xdotool key ctrl+n
xdotool type --delay 20 Milk
xdotool key Return
xdotool key ctrl+i
info=$(find_window Info)
[ -n "$info" ] || fail "Get Info showed no Info window"
echo "Get Info in the first window: Info window $info"
check "the Info window is above the first window" above "$info" "$main"
focus "$other"
check "after the second window is activated, the Info window is above it" above "$info" "$other"
xdotool key ctrl+n
xdotool type --delay 20 Eggs
xdotool key Return
xdotool key ctrl+i
check "Get Info in the second window keeps the one Info window" [ "$(find_window Info)" = "$info" ]
check "and it is above the second window" above "$info" "$other"
focus "$main"
check "after the first window is activated again, the Info window is above it" above "$info" "$main"

xdotool windowminimize --sync "$info" >/dev/null 2>&1
check "the Info window is minimised" minimised "$info"
focus "$other"
xdotool key ctrl+i
check "Get Info brings the minimised Info window back" shown "$info"
check "in front of the second window" above "$info" "$other"
focus "$info"
xdotool key Escape
poll gone Info || fail "Escape did not close the Info window"

# --- The help window ---------------------------------------------------------------------------
focus "$main"
menu h h
help=$(find_window 'Tavlin Help')
[ -n "$help" ] || fail "Help > Tavlin Help showed no help window"
echo "Tavlin Help: help window $help"
check "the help window is above the first window" above "$help" "$main"
focus "$other"
check "after the second window is activated, the help window is above it" above "$help" "$other"
focus "$main"
check "after the first window is activated again, the help window is above it" above "$help" "$main"
xdotool windowminimize --sync "$help" >/dev/null 2>&1
check "the help window is minimised" minimised "$help"
focus "$other"
menu h h
check "asking again brings the minimised help window back" shown "$help"
check "in front of the second window" above "$help" "$other"
check "with the keyboard" active "$help"
xdotool windowclose "$help"
poll gone 'Tavlin Help' || fail "the help window did not close"

# --- The About box -----------------------------------------------------------------------------
focus "$main"
menu h a
about=$(find_window 'About Tavlin')
[ -n "$about" ] || fail "Help > About Tavlin... showed no About box"
echo "About Tavlin: About box $about"
xdotool windowminimize --sync "$about" >/dev/null 2>&1
check "the About box is minimised" minimised "$about"
focus "$main"
menu h a
check "asking again brings the minimised About box back" shown "$about"
check "in front of the first window" above "$about" "$main"
check "with the keyboard" active "$about"
check "still the one About box" [ "$(find_window 'About Tavlin')" = "$about" ]
xdotool key ctrl+w
poll gone 'About Tavlin' || fail "Ctrl+W did not close the About box"

# --- Two label editors -------------------------------------------------------------------------
# The sheet whose window is given (each main window has its own).
editor_of() {
  local id
  for id in $(xdotool search --all --onlyvisible --pid "$tavlin_pid" --name '^Edit Labels$' 2>/dev/null); do
    [ "$(($(transient_for "$id")))" = "$1" ] && echo "$id"
  done
}
open_editor() { # open_editor MAIN-WINDOW: through the item menu (the Menu key)
  focus "$1"
  xdotool key Menu
  poll popup_shown || fail "the Menu key showed no item menu over $1"
  # Its new item is selected: the menu opens on "Delete Item...", "Edit Labels..." comes next.
  xdotool key Down Return
  local found
  has_editor() { found=$(editor_of "$1"); [ -n "$found" ]; }
  poll has_editor "$1" || fail "the item menu's Edit Labels... showed no editor over $1"
  echo "$found"
}
first_editor=$(open_editor "$main")
second_editor=$(open_editor "$other")
[ -n "$first_editor" ] && [ -n "$second_editor" ] || fail "the two label editors did not both open"
echo "label editors: $first_editor over the first window, $second_editor over the second"

# In the first editor: "+" (the bar's first button, at 20,245 in the sheet), a name, then OK.
# The click opens the new label's name field before the program reads the keys queued behind it.
focus "$first_editor"
xdotool mousemove --window "$first_editor" 31 255 click 1
xdotool type --delay 20 Errands
xdotool key Return
# Return in the list renames the selected label: Tab goes past the bar to OK.
xdotool key Tab Tab Return
first_gone() { [ -z "$(editor_of "$main")" ]; }
check "OK ends the first editor" first_gone
check "while the second editor stays open" [ -n "$(editor_of "$other")" ]

# The first window's Show: field offers the new label now: choose it (its last row, three down
# from "All Labels"; without the new label the third step would stay on "Shopping").
focus "$main"
xdotool key ctrl+f
xdotool key Down Down Down

focus "$second_editor"
xdotool key Escape
second_gone() { [ -z "$(editor_of "$other")" ]; }
check "Escape ends the second editor as OK does" second_gone
quit_tavlin

check "the first document keeps the new label" grep -q 'labelitem title="Errands" refnum="1003"' "$document"
check "the first window shows the new label, chosen in its Show: field" \
  grep -q '<document_properties label="1003"' "$document"

((failures == 0)) || fail "$failures expectation(s) not met"
echo "PASS: the Info and help windows float over every main window and come back when asked for; so does the About box; each label editor ends at its own OK"
