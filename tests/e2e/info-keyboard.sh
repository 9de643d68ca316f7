#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Under a real window manager (openbox on Xvfb), with the keyboard only:
# Ctrl+I shows the selected item in the Info window and leaves the keyboard with the list;
# Ctrl+I again, while the window shows that item, moves the keyboard into its title; Escape
# there closes the window and gives the keyboard back to the list.
#
# Usage: info-keyboard.sh <path of the Tavlin program>
# Exits 77 (skipped) when Xvfb, openbox, xdotool or xwininfo is missing (session.sh).
set -uo pipefail

program=${1:?usage: info-keyboard.sh <Tavlin program>}
source "$(dirname "$0")/session.sh"

write_document "Milk" "Dentist"

start_tavlin
focus "$main"
# The first item: Home selects it, also with no row selected yet.
xdotool key Home
xdotool key ctrl+i
info=$(find_window Info)
[ -n "$info" ] || fail "Get Info showed no Info window"
check "the first Ctrl+I leaves the keyboard with the main window" active "$main"

# The window follows the selection: it now shows the second item, and Ctrl+I goes into it.
xdotool key Down
xdotool key ctrl+i
check_waits=true check "Ctrl+I again gives the Info window the keyboard" active "$info"
# The whole title is selected: End keeps it and types after it.
xdotool key End
xdotool type --delay 20 " at nine"
xdotool key Escape
check_waits=true check "Escape closes the Info window" gone Info
check_waits=true check "Escape gives the keyboard back to the main window" active "$main"
# Typing in the list starts a new item.
xdotool type --delay 20 Eggs
xdotool key Return
# What the keys did reaches the file when the program quits; let the last key have its turn.
keys_handled
quit_tavlin

titles=$(grep -o 'title="[^"]*"' "$document" | tr '\n' ' ')
echo "titles: $titles"
check "the title typed in the Info window reached the item" grep -q 'title="Dentist at nine"' "$document"
check "the first item kept its title" grep -q 'title="Milk"' "$document"
check "typing after Escape made an item in the list" grep -q 'title="Eggs"' "$document"

((failures == 0)) || fail "$failures expectation(s) not met"
echo "PASS: Ctrl+I moves the keyboard into the Info window and Escape brings it back to the list"
