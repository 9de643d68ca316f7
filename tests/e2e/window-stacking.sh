#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Under a real window manager (openbox on Xvfb), driven by keys as a user would:
# - the item info window stays above the main window, also when the main window is clicked,
#   and opens again where the user last put it, in the same run and after a restart;
# - the label editor blocks only its own main window: another document's window still takes
#   typing while it is open;
# - with the help window open, the About box comes up above it, and so does it when asked for
#   again; so do the print window, the label editor and a message, and once they have gone
#   the help window floats above the main window again.
#
# Usage: window-stacking.sh <path of the Tavlin program>
# Exits 77 (skipped) when Xvfb, openbox, xdotool, xprop or xwininfo is missing.
set -uo pipefail

program=${1:?usage: window-stacking.sh <Tavlin program>}
tools=xprop
source "$(dirname "$0")/session.sh"

# --- The info window -------------------------------------------------------------------------
start_tavlin
focus "$main"
xdotool key ctrl+n
xdotool type --delay 20 Milk
xdotool key Return
xdotool key ctrl+i
info=$(find_window Info)
[ -n "$info" ] || fail "Get Info showed no Info window"
echo "Get Info: Info window $info over main window $main"
# Transient for the root window: above the whole application, not one main window.
root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
check "the Info window floats over the application" [ "$(($(transient_for "$info")))" = "$((root))" ]
check "the Info window is above its main window" above "$info" "$main"
focus "$main"
xdotool key Down
check "after the main window is activated, the Info window is still above it" above "$info" "$main"

xdotool windowmove "$info" 700 420
expected=$(settled_place "$info")
echo "moved by the user to ($expected)"
focus "$info"
xdotool key Escape
poll gone Info || fail "Escape did not close the Info window"
focus "$main"
xdotool key ctrl+i
info=$(find_window Info)
[ -n "$info" ] || fail "the second Get Info showed no Info window"
now=$(settled_place "$info")
check "opened again at ($now), where it was left ($expected)" near "$now" "$expected"
quit_tavlin

start_tavlin
focus "$main"
# Get Info needs a selected item.
xdotool key Down
xdotool key ctrl+i
info=$(find_window Info)
[ -n "$info" ] || fail "Get Info after a restart showed no Info window"
now=$(settled_place "$info")
check "after a restart it opens at ($now), where it was left ($expected)" near "$now" "$expected"
check "after a restart the Info window is above its main window" above "$info" "$main"
quit_tavlin

# --- The label editor blocks only its own window ---------------------------------------------
second="$HOME/Documents/Second.tavlin"
sed 's/title="My Tavlin List"/title="Second List"/' "$document" >"$second"
start_tavlin "$document" "$second"
other=$(find_window 'Second List')
[ -n "$other" ] || fail "the second document showed no window: $(cat "$work/tavlin.log")"
focus "$main"
# The item menu (the Menu key) holds "Delete Item...", then "Edit Labels...", and opens on its
# first entry that can be chosen: with no item selected, "Edit Labels...".
! popup_shown || fail "a popup menu was up before the Menu key"
xdotool key Menu
poll popup_shown || fail "the Menu key showed no item menu"
xdotool key Return
editor=$(find_window 'Edit Labels')
[ -n "$editor" ] || fail "the item menu's Edit Labels... showed no editor"
check "the label editor belongs to its main window" [ "$(($(transient_for "$editor")))" = "$main" ]
check "the label editor is modal" eval 'xprop -id "$editor" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL'
focus "$other"
xdotool key ctrl+n
xdotool type --delay 20 Eggs
xdotool key Return
check "the label editor stays open while the other window is used" [ -n "$(find_window 'Edit Labels')" ]
focus "$editor"
xdotool key Return
poll gone 'Edit Labels' || fail "Return (OK) did not close the label editor"
quit_tavlin
check "the other window took the item typed while the editor was open" grep -q 'title="Eggs"' "$second"
check "the editor's own document did not" eval '! grep -q "title=\"Eggs\"" "$document"'

# --- Above the help window: the About box, the print window, the label editor, a message -------
start_tavlin
focus "$main"
xdotool key ctrl+n
xdotool type --delay 20 Bread
xdotool key Return
xdotool key F1
help=$(find_window 'Tavlin Help')
[ -n "$help" ] || fail "F1 showed no help window"
focus "$main"
menu h a
about=$(find_window 'About Tavlin')
[ -n "$about" ] || fail "Help > About Tavlin... showed no About box"
echo "help window $help, About box $about"
check_waits=true check "the About box comes up above the help window" above "$about" "$help"
check_waits=true check "and above the main window" above "$about" "$main"
# The help window clicked comes in front of the About box; asked for again, the About box
# comes back above it.
focus "$help"
check_waits=true check "the help window clicked is above the About box" above "$help" "$about"
focus "$main"
menu h a
check_waits=true check "asked for again, the About box is above the help window" above "$about" "$help"
check_waits=true check "with the keyboard" active "$about"
xdotool key ctrl+w
poll gone 'About Tavlin' || fail "Ctrl+W did not close the About box"

# A modal window comes up above the help window; once Escape has closed it, the help window
# floats above the main window again.
closed() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
above_help_until_escape() { # above_help_until_escape WINDOW WHAT
  check_waits=true check "$2 comes up above the help window" above "$1" "$help"
  focus "$1"
  xdotool key Escape
  poll closed "$1" || fail "Escape did not close $2"
  check_waits=true check "after $2, the help window is above the main window again" above "$help" "$main"
}

focus "$main"
xdotool key ctrl+p
settings=$(find_window 'Tavlin Print Settings')
[ -n "$settings" ] || fail "Ctrl+P showed no print window"
above_help_until_escape "$settings" "the print window"

focus "$main"
xdotool key Menu
poll popup_shown || fail "the Menu key showed no item menu"
# The new item is selected: the menu opens on "Delete Item...", "Edit Labels..." comes next.
xdotool key Down Return
editor=$(find_window 'Edit Labels')
[ -n "$editor" ] || fail "the item menu's Edit Labels... showed no editor"
above_help_until_escape "$editor" "the label editor"

# "Delete Item..." (the item menu's first entry, where it opens) asks first; it needs a
# selected item. The editor's close kept whatever row was selected, so Home picks the first item
# wherever it stood.
focus "$main"
xdotool key Home
xdotool key Menu
poll popup_shown || fail "the Menu key showed no item menu"
xdotool key Return
box=$(message_box "$main" "$help")
[ -n "$box" ] || fail "Delete Item... asked nothing"
above_help_until_escape "$box" "the question"
quit_tavlin
check "the question, cancelled, kept the item" grep -q 'title="Bread"' "$document"

((failures == 0)) || fail "$failures expectation(s) not met"
echo "PASS: the Info window floats over its window and keeps its place; the label editor blocks only its own window; the About box, the print window, the label editor and messages come up above the help window"
