#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Under a real window manager (openbox on Xvfb), as a screen reader hears it (AT-SPI on a
# D-Bus session of its own): an item selected before a search that still shows it is heard
# selected again after the search's reload and after Escape ends the search, and the list
# takes the keys from there.
#
# Usage: search-heard.sh <path of the Tavlin program>
# Exits 77 (skipped) when the D-Bus session, the AT-SPI bus or pyatspi is missing (package
# python3-pyatspi, at-spi2-core, dbus-x11), or what session.sh needs.
set -uo pipefail

program=${1:?usage: search-heard.sh <Tavlin program>}
source "$(dirname "$0")/atspi-session.sh"
# The rows' events heard since the mark.
rows_heard() { tail -n +"$((mark + 1))" "$heard" | grep '|list item|' | sed 's/^/    /'; }

titles=()
for i in $(seq -w 1 30); do titles+=("Item $i"); done
write_document "${titles[@]}"
start_tavlin
focus "$main"

# Item 25: the last item, then five up.
xdotool key End Up Up Up Up Up
check_waits=true check "Item 25 is selected" heard_line object:state-changed:selected 1 "list item" "Item 25"

# A search that still shows it: after the pause the rows are made anew, the item selected.
set_mark
xdotool key ctrl+f
xdotool type --delay 50 "Item 2"
check_waits=true check "the search keeps Item 25 selected" heard_line object:state-changed:selected 1 "list item" "Item 25"
echo "  heard for the search:"
rows_heard

# Escape ends the search: the whole list again, the item still selected.
sleep 0.5
set_mark
xdotool key Escape
check_waits=true check "Escape: Item 25 is still selected" heard_line object:state-changed:selected 1 "list item" "Item 25"
echo "  heard for Escape (the search ended):"
rows_heard

# Tab takes the keyboard to the list, on the item; Down goes on from there.
set_mark
xdotool key Tab
check_waits=true check "Tab: the list's keyboard is on Item 25" heard_line focus: 0 "list item" "Item 25"
set_mark
xdotool key Down
check_waits=true check "Down: Item 26 takes the focus" heard_line focus: 0 "list item" "Item 26"
check_waits=true check "Down: Item 26 is selected" heard_line object:state-changed:selected 1 "list item" "Item 26"
quit_tavlin

if ((failures > 0)); then
  echo "--- heard (the list's rows):"
  grep '|list' "$heard"
  fail "$failures expectation(s) not met"
fi
echo "PASS: the item selected through a search is heard selected when it ends"
