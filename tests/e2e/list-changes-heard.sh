#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Under a real window manager (openbox on Xvfb), as a screen reader hears it (AT-SPI on a
# D-Bus session of its own): what the user's own changes to the rows say, and where the reader
# is left after each. A tick is the row checked and nothing else; a delete is the row going and
# then the list with the keyboard; a rename or a new item ends on its row; a label given from
# the item menu, or the label editor closed, is the kept row selected and focused again; in the
# label editor a label added, renamed and deleted is heard as in the to-do list.
#
# Usage: list-changes-heard.sh <path of the Tavlin program>
# Exits 77 (skipped) when the D-Bus session, the AT-SPI bus or pyatspi is missing (package
# python3-pyatspi, at-spi2-core, dbus-x11), or what session.sh needs.
set -uo pipefail

program=${1:?usage: list-changes-heard.sh <Tavlin program>}
source "$(dirname "$0")/atspi-session.sh"
# Whether the heard lines after the mark match the extended regular expression.
heard_match() { tail -n +"$((mark + 1))" "$heard" | grep -qxE "$1"; }
not_heard_match() { ! heard_match "$1"; }
# A removal of a child is heard with its index in Qt from 6.5 on; Qt 6.4's bridge always
# sends -1 there.
removal() { # removal INDEX PARENT-NAME
  heard_match "object:children-changed:remove\|($1|-1)\|list\|$2"
}

# Opens the item menu with Shift+F10 and moves down it until the entry of that text has the
# keyboard (however many entries the menu activates itself), then chooses it.
choose_from_item_menu() {
  local entry=$1 tries
  set_mark
  xdotool key shift+F10
  poll popup_shown || fail "Shift+F10 showed no item menu"
  for ((tries = 0; tries < 12; tries++)); do
    heard_line focus: 0 "menu item" "$entry" && break
    xdotool key Down
    sleep 0.3
  done
  heard_line focus: 0 "menu item" "$entry" || fail "the item menu has no entry $entry"
  xdotool key Return
}

# Eight unlabelled items "Item 1" to "Item 8", and two labels.
header=$(printf '%-128s' '<tavlinportableformat version="1.0">')
mkdir -p "$(dirname "$document")"
{
  printf '%s<document_properties label="0" title="My Tavlin List"><list lastrefnum="1008">' "$header"
  for i in 1 2 3 4 5 6 7 8; do
    printf '<listitem refnum="%s" title="Item %s" label="0" memo="" created="2010-3-7" completed="" priority="%s" locpriority="%s">' \
      $((1000 + i)) "$i" "$i" "$i"
  done
  printf '</list><labels lastrefnum="1002">'
  printf '<labelitem title="Personal To-Do" refnum="1001" color="&amp;h00BEBEFA">'
  printf '<labelitem title="Shopping" refnum="1002" color="&amp;h00BEFABE">'
  printf '</labels>'
} >"$document"

start_tavlin
focus "$main"
list="To-do list"

xdotool key Home
check_waits=true check "Home selects Item 1" heard_line object:state-changed:selected 1 "list item" "Item 1"

echo "- a tick"
xdotool key Down
check_waits=true check "Down: Item 2 has the keyboard" heard_line focus: 0 "list item" "Item 2"
set_mark
xdotool key space
check_waits=true check "Space: Item 2 is checked" heard_line object:state-changed:checked 1 "list item" "Item 2"
xdotool key Down
check_waits=true check "Down: Item 3 has the keyboard" heard_line focus: 0 "list item" "Item 3"
check "Space: the list itself never had the keyboard" not_heard_line focus: 0 list "$list"
check "Space: the list itself never took the keyboard" not_heard_line object:state-changed:focused 1 list "$list"
tail -n +"$((mark + 1))" "$heard" | grep -F '|list' | sed 's/^/    heard: /'

echo "- a delete after a tick (the rows are reloaded)"
set_mark
xdotool key ctrl+BackSpace
check_waits=true check "Ctrl+Backspace: Item 3's row (2) goes" removal 2 "$list"
check_waits=true check "Ctrl+Backspace: then the list has the keyboard" heard_line focus: 0 list "$list"
tail -n +"$((mark + 1))" "$heard" | grep -F '|list' | sed 's/^/    heard: /'
set_mark
xdotool key Down
check_waits=true check "Down: Item 1 has the keyboard" heard_line focus: 0 "list item" "Item 1"
check "Down: no object gone is told of" not_heard_match '.*\|gone\|.*'

echo "- a delete"
xdotool key Down
check_waits=true check "Down: Item 4 has the keyboard" heard_line focus: 0 "list item" "Item 4"
set_mark
xdotool key ctrl+BackSpace
check_waits=true check "Ctrl+Backspace: Item 4's row (1) goes" removal 1 "$list"
check_waits=true check "Ctrl+Backspace: then the list has the keyboard" heard_line focus: 0 list "$list"
tail -n +"$((mark + 1))" "$heard" | grep -F '|list' | sed 's/^/    heard: /'

echo "- a rename"
xdotool key Down
check_waits=true check "Down: Item 1 has the keyboard" heard_line focus: 0 "list item" "Item 1"
where=$("$python" "$here/atspi-where.py" "Item 1")
[ -n "$where" ] || fail "Item 1's row is not on the screen"
set_mark
xdotool mousemove $where click --repeat 2 --delay 80 1
check_waits=true check "Double click: the title field has the keyboard, named" heard_line focus: 0 text "Item title"
set_mark
xdotool key ctrl+a
xdotool type --delay 30 "First"
xdotool key Return
check_waits=true check "Return: the row's new name is heard" heard_line object:property-change:accessible-name 0 "list item" "First"
check_waits=true check "Return: the row has the keyboard" heard_line focus: 0 "list item" "First"
check "Return: the list itself is told at most once" eval \
  '[ "$(tail -n +"$((mark + 1))" "$heard" | grep -cxF "focus:|0|list|$list")" -le 1 ]'
tail -n +"$((mark + 1))" "$heard" | grep -F '|list' | sed 's/^/    heard: /'

echo "- a new item"
set_mark
xdotool type --delay 30 "Milk"
check_waits=true check "Typing: the title field has the keyboard, named" heard_line focus: 0 text "Item title"
set_mark
xdotool key Return
# Rows now: First, Item 5 to Item 8, Milk, the new-item row (6).
check_waits=true check "Return: the new new-item row is added at its own index (6)" heard_line object:children-changed:add 6 list "$list"
check_waits=true check "Return: the new item's name is heard" heard_line object:property-change:accessible-name 0 "list item" "Milk"
check_waits=true check "Return: the new item has the keyboard" heard_line focus: 0 "list item" "Milk"
tail -n +"$((mark + 1))" "$heard" | grep -F '|list' | sed 's/^/    heard: /'

echo "- a label given from the item menu"
xdotool key Home
check_waits=true check "Home: First has the keyboard" heard_line focus: 0 "list item" "First"
choose_from_item_menu "     Shopping"
check_waits=true check "The kept row is selected again" heard_line object:state-changed:selected 1 "list item" "First"
check_waits=true check "The kept row has the keyboard again" heard_line focus: 0 "list item" "First"
tail -n +"$((mark + 1))" "$heard" | grep -F '|list' | sed 's/^/    heard: /'

echo "- the label editor"
choose_from_item_menu "Edit Labels..."
sheet=$(find_window 'Edit Labels')
[ -n "$sheet" ] || fail "the label editor did not open"
check_waits=true check "Opened: its first label's row is added at its own index (0)" heard_line object:children-changed:add 0 list Labels
check_waits=true check "Opened: its second label's row is added at its own index (1)" heard_line object:children-changed:add 1 list Labels
set_mark
xdotool key Insert
check_waits=true check "Insert: the new label's row is added at its own index (2)" heard_line object:children-changed:add 2 list Labels
check_waits=true check "Insert: the name field has the keyboard, named" heard_line focus: 0 text "Label name"
set_mark
xdotool type --delay 30 "Errands"
xdotool key Return
check_waits=true check "Return: the label's new name is heard" heard_line object:property-change:accessible-name 0 "list item" "Errands"
check_waits=true check "Return: the label's row has the keyboard" heard_line focus: 0 "list item" "Errands"
tail -n +"$((mark + 1))" "$heard" | grep -F '|list' | sed 's/^/    heard: /'
set_mark
xdotool key Delete
check_waits=true check "Delete: the label's row (2) goes" removal 2 Labels
check_waits=true check "Delete: then the list has the keyboard" heard_line focus: 0 list Labels
tail -n +"$((mark + 1))" "$heard" | grep -F '|list' | sed 's/^/    heard: /'
set_mark
xdotool key Escape
poll gone 'Edit Labels' || fail "Escape did not close the label editor"
check_waits=true check "Closed: First is selected again" heard_line object:state-changed:selected 1 "list item" "First"
check_waits=true check "Closed: First has the keyboard again" heard_line focus: 0 "list item" "First"
tail -n +"$((mark + 1))" "$heard" | grep -F '|list' | sed 's/^/    heard: /'
quit_tavlin

if ((failures > 0)); then
  echo "--- heard (lists, rows and fields):"
  grep -E '\|(list|list item|text|menu item)\|' "$heard"
  fail "$failures expectation(s) not met"
fi
echo "PASS: ticks, deletes, renames, new items and kept selections are heard over AT-SPI"
