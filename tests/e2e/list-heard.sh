#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Under a real window manager (openbox on Xvfb), as a screen reader hears it (AT-SPI on a
# D-Bus session of its own): walking the to-do list with Down is heard as the new row taking
# the focus and the selection, and Space as that row being checked (the reader staying on
# it); Get Info's window is heard opening by its title while the list keeps the keyboard, and
# taking it at the second Ctrl+I.
#
# Usage: list-heard.sh <path of the Tavlin program>
# Exits 77 (skipped) when the D-Bus session, the AT-SPI bus or pyatspi is missing (package
# python3-pyatspi, at-spi2-core, dbus-x11), or what session.sh needs.
set -uo pipefail

program=${1:?usage: list-heard.sh <Tavlin program>}
source "$(dirname "$0")/atspi-session.sh"

write_document "Milk" "Dentist"
start_tavlin
focus "$main"

xdotool key Home
check_waits=true check "Home selects the first row" heard_line object:state-changed:selected 1 "list item" Milk
set_mark
xdotool key Down
check_waits=true check "Down: the second row takes the focus" heard_line object:state-changed:focused 1 "list item" Dentist
check_waits=true check "Down: focus event on the second row" heard_line focus: 0 "list item" Dentist
check_waits=true check "Down: the second row is selected" heard_line object:state-changed:selected 1 "list item" Dentist
check_waits=true check "Down: the first row is no longer selected" heard_line object:state-changed:selected 0 "list item" Milk
set_mark
xdotool key space
check_waits=true check "Space: the second row is checked" heard_line object:state-changed:checked 1 "list item" Dentist
tick_mark=$mark

# Get Info shows its window beside the list, which keeps the keyboard: the window is heard
# showing, by its title, without taking the keyboard.
set_mark
xdotool key ctrl+i
check_waits=true check "Ctrl+I: the Info window is heard showing" heard_line object:state-changed:showing 1 frame Info
# The list kept the keyboard through the tick: the reader stayed on the row, never sent to the
# list itself.
info_mark=$mark
mark=$tick_mark
check "Space: the reader stays on the row" not_heard_line focus: 0 list "To-do list"
mark=$info_mark
check "Ctrl+I: the Info window did not take the keyboard" active "$main"
check "Ctrl+I: the Info window was not activated" not_heard_line window:activate 0 frame Info
# Asked again, it takes the keyboard, on the item's title.
set_mark
xdotool key ctrl+i
check_waits=true check "Ctrl+I again: the Info window is activated" heard_line window:activate 0 frame Info
check_waits=true check "Ctrl+I again: its title field has the keyboard" heard_line focus: 0 text Item:
set_mark
xdotool key Escape
check_waits=true check "Escape: the keyboard is back on the row" heard_line focus: 0 "list item" Dentist
quit_tavlin

if ((failures > 0)); then
  echo "--- heard (the list's rows):"
  grep '|list' "$heard"
  fail "$failures expectation(s) not met"
fi
echo "PASS: moving, ticking and Get Info are heard over AT-SPI"
