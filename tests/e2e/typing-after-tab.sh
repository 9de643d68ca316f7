#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Keys sent with no delay at all after Tab, so that they are still on their way while the Info
# window is shown and takes the keyboard, and while it closes again:
# - twenty rounds of a title, Tab, a memo and Escape, all in one burst and then one burst a
#   round, make twenty items, each with its own title and memo, and nothing else;
# - after the burst the menus' keys work: Alt+H opens the Help menu, Ctrl+Q quits;
# - a title, Tab, a memo and Ctrl+W close the Info window, not the document window;
# - a click back into the list right after a memo gives the list the keys typed after it.
# By default under a real window manager (openbox); with --refusing-window-manager under none
# that answers, while the screen says one is there (_NET_ACTIVE_WINDOW advertised on the root
# window): a window activated through it is never activated.
#
# Usage: typing-after-tab.sh <path of the Tavlin program> [--refusing-window-manager] [ROUNDS]
# Exits 77 (skipped) when Xvfb, openbox, xdotool or xwininfo is missing (session.sh).
set -uo pipefail

program=${1:?usage: typing-after-tab.sh <Tavlin program> [--refusing-window-manager] [ROUNDS]}
shift
refusing=false
if [ "${1:-}" = --refusing-window-manager ]; then
  refusing=true
  with_wm=false
  tools=xprop
  shift
fi
rounds=${1:-20}
source "$(dirname "$0")/session.sh"

if $refusing; then
  # Qt reads what the window manager supports from the root window when it starts.
  xprop -root -f _NET_SUPPORTED 32a -set _NET_SUPPORTED _NET_ACTIVE_WINDOW ||
    fail "could not advertise _NET_ACTIVE_WINDOW"
  # Nobody maintains the active window: the X keyboard focus tells where the keys go.
  focused() { has_focus "$1"; }
fi

# The keys of a text, one xdotool key name each.
keys_of() { echo "$1" | grep -o . | tr '\n' ' '; }

# The item tags of the document, one a line.
items() { grep -o '<listitem [^>]*>' "$document"; }

# Waits until the main window has the keyboard with no Info window left: the keys sent so far
# have all been handled, or the window manager has caught up with them.
settled() { gone Info && focused "$main"; }

# check_rounds ROUNDS: each round made its item with its memo, and nothing else was made.
check_rounds() {
  local i wrong=0
  for ((i = 1; i <= $1; i++)); do
    items | grep "title=\"T$i\"" | grep -q "memo=\"memo$i\"" || wrong=$((wrong + 1))
  done
  echo "rounds: $1, wrong: $wrong"
  check "every round made its item with its memo" [ "$wrong" -eq 0 ]
  check "nothing else was made" [ "$(items | wc -l)" -eq $(($1 + 1)) ]
  check "the item there before kept its title and memo" eval 'items | grep "title=\"Milk\"" | grep -q "memo=\"\""'
}

# Ends the program with Ctrl+Q typed into the main window, as a user would.
quit_by_keyboard() {
  xdotool key ctrl+q
  local deadline=$((SECONDS + wait_seconds))
  while kill -0 "$tavlin_pid" 2>/dev/null && ((SECONDS < deadline)); do
    sleep 0.1
  done
  if kill -0 "$tavlin_pid" 2>/dev/null; then
    check "Ctrl+Q after the burst quits" false
    quit_tavlin
  else
    wait "$tavlin_pid"
    check "Ctrl+Q after the burst quits" [ $? -eq 0 ]
    tavlin_pid=
  fi
}

# --- Rounds of title, Tab, memo, Escape in one burst; then the menus' keys ----------------
write_document "Milk"
start_tavlin
focus "$main"
burst=()
for ((i = 1; i <= rounds; i++)); do
  burst+=($(keys_of "T$i") Tab $(keys_of "memo$i") Escape)
done
xdotool key --delay 0 "${burst[@]}"
poll settled || fail "the keys left the Info window open or the main window without the keyboard"
xdotool key alt+h
check_waits=true check "Alt+H after the burst opens the Help menu" popup_shown
xdotool key Escape
no_popup() { ! popup_shown; }
poll no_popup || fail "Escape did not close the Help menu"
quit_by_keyboard
items | sed 's/ created="[^"]*"//; s/ refnum="[^"]*"//'
check_rounds "$rounds"

# --- The same rounds, one burst each ------------------------------------------------------
write_document "Milk"
start_tavlin
focus "$main"
for ((i = 1; i <= rounds; i++)); do
  xdotool key --delay 0 $(keys_of "T$i") Tab $(keys_of "memo$i") Escape
done
poll settled || fail "the keys left the Info window open or the main window without the keyboard"
keys_handled
quit_tavlin
check_rounds "$rounds"

# --- Ctrl+W after the memo --------------------------------------------------------------
write_document "Milk"
start_tavlin
focus "$main"
xdotool key --delay 0 T 1 Tab $(keys_of memo) ctrl+w
# Ctrl+W in the wrong window ends the program with its only window.
closed_either() { gone Info && { gone "My Tavlin List" || focused "$main"; }; }
poll closed_either || fail "Ctrl+W left the Info window open"
check "Ctrl+W left the document window open" eval '! gone "My Tavlin List"'
keys_handled
quit_tavlin
items
check "the memo was typed into the item" eval 'items | grep "title=\"T1\"" | grep -q "memo=\"memo\""'

# --- Back to the list through the window manager after the memo ---------------------------
write_document "Milk"
start_tavlin
focus "$main"
xdotool key --delay 0 T 1 Tab $(keys_of memo1)
info=$(find_window Info)
[ -n "$info" ] || fail "Tab showed no Info window"
focus "$main"
# However long the keyboard stays there, the keys typed now are the list's.
sleep 1
xdotool key --delay 0 X 2 Return
keys_handled
quit_tavlin
items | sed 's/ created="[^"]*"//; s/ refnum="[^"]*"//'
check "the memo typed before reached the new item" eval 'items | grep "title=\"T1\"" | grep -q "memo=\"memo1\""'
check "the keys typed back in the list made an item" eval 'items | grep "title=\"X2\"" | grep -q "memo=\"\""'
check "nothing else was made" [ "$(items | wc -l)" -eq 3 ]

# --- A click back into the list right after the memo --------------------------------------
# Only a window manager that answers gives a window clicked the keyboard.
if ! $refusing; then
write_document "Milk" "Bread"
start_tavlin
focus "$main"
# The title of the first row, below the toolbar and the Show: field. The click comes once the
# Info window shows, as a user sees it, before or after the keyboard reaches it.
xdotool key --delay 0 T 1 Tab $(keys_of memo1)
[ -n "$(find_window Info)" ] || fail "Tab showed no Info window"
xdotool mousemove --window "$main" 100 131 click 1
xdotool key --delay 0 X 1 Return
# The Info window stays open, showing the item clicked.
poll focused "$main" || fail "the click left the main window without the keyboard"
keys_handled
quit_tavlin
items | sed 's/ created="[^"]*"//; s/ refnum="[^"]*"//'
check "the memo typed before the click reached the new item" eval 'items | grep "title=\"T1\"" | grep -q "memo=\"memo1\""'
check "the keys typed after the click made an item in the list" eval 'items | grep "title=\"X1\"" | grep -q "memo=\"\""'
check "nothing else was made" [ "$(items | wc -l)" -eq 4 ]
fi

((failures == 0)) || fail "$failures expectation(s) not met"
echo "PASS: keys typed after Tab act in the window they were typed for"
