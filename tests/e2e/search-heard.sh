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
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
bus_launcher=/usr/libexec/at-spi-bus-launcher

# A private session bus, so that nothing else's screen reader or bus is heard or disturbed.
if [ -z "${TAVLIN_E2E_OWN_BUS:-}" ]; then
  if ! command -v dbus-run-session >/dev/null 2>&1; then
    echo "SKIP: dbus-run-session is not installed (package dbus-x11 or dbus-bin)"
    exit 77
  fi
  if [ ! -x "$bus_launcher" ]; then
    echo "SKIP: $bus_launcher is not installed (package at-spi2-core)"
    exit 77
  fi
  if ! "$python" -c 'import pyatspi' 2>/dev/null; then
    echo "SKIP: pyatspi is not installed for $python (package python3-pyatspi)"
    exit 77
  fi
  TAVLIN_E2E_OWN_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

source "$here/session.sh"

"$bus_launcher" --launch-immediately >"$work/atspi-bus.log" 2>&1 &
pids+=($!)
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

heard=$work/heard.log
"$python" "$here/atspi-listen.py" >"$heard" 2>"$work/listener.log" &
pids+=($!)
listening() { grep -qx ready "$heard"; }
poll listening || fail "the AT-SPI listener did not start: $(cat "$work/listener.log")"

mark=0
heard_line() { tail -n +"$((mark + 1))" "$heard" | grep -qxF "$1|$2|$3|$4"; }
set_mark() { mark=$(wc -l <"$heard"); }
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
