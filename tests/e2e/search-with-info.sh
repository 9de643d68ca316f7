#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Under a real window manager (openbox on Xvfb), typed as a user would:
# with an item shown in the Info window, the user clicks back into the main window, presses
# Ctrl+F and types a search half a second a key (the list reloads after every key); every key
# stays in the "Show:" field, Return searches, and no item is made from the keys.
#
# Usage: search-with-info.sh <path of the Tavlin program>
# Exits 77 (skipped) when Xvfb, openbox, xdotool or xwininfo is missing (session.sh).
set -uo pipefail

program=${1:?usage: search-with-info.sh <Tavlin program>}
source "$(dirname "$0")/session.sh"

write_document "Swiss chard" "Dentist"
items_before=$(grep -o '<listitem ' "$document" | wc -l)

start_tavlin
focus "$main"
# The first item, in the Info window.
xdotool key Down
xdotool key ctrl+i
info=$(find_window Info)
[ -n "$info" ] || fail "Get Info showed no Info window"

# Back into the main window with a click on its empty strip below the list.
height=$(xwininfo -id "$main" | awk '/Height:/ { print $NF }')
xdotool mousemove --window "$main" 20 $((height - 6)) click 1
focus "$main"
xdotool key ctrl+f
# Half a second a key: the search timer (300 ms) reloads the list after each one.
for key in c h a r; do
  xdotool key "$key"
  sleep 0.5
done
xdotool key Return
# What the keys did reaches the file when the program quits; let the last key have its turn.
keys_handled
quit_tavlin

items_after=$(grep -o '<listitem ' "$document" | wc -l)
echo "items before: $items_before, after: $items_after"
titles=$(grep -o 'title="[^"]*"' "$document" | tr '\n' ' ')
echo "titles: $titles"
((items_after == items_before)) || fail "the keys of the search made an item: $titles"
grep -q 'title="Swiss chard"' "$document" || fail "the first item lost its title: $titles"
echo "PASS: a search typed with the Info window open stays in the field and makes no item"
