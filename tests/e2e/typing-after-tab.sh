#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Under a real window manager (openbox on Xvfb), keys sent with no delay at all, so that the
# window manager gives the Info window the keyboard late, or never before it is closed again:
# - twenty rounds of a title, Tab, a memo and Escape make twenty items, each with its own
#   title and memo, and nothing else;
# - a title, Tab, a memo and Ctrl+W close the Info window, not the document window.
#
# Usage: typing-after-tab.sh <path of the Tavlin program> [ROUNDS]
# Exits 77 (skipped) when Xvfb, openbox, xdotool or xwininfo is missing (session.sh).
set -uo pipefail

program=${1:?usage: typing-after-tab.sh <Tavlin program> [ROUNDS]}
rounds=${2:-20}
source "$(dirname "$0")/session.sh"

# The keys of a text, one xdotool key name each.
keys_of() { echo "$1" | grep -o . | tr '\n' ' '; }

# The item tags of the document, one a line.
items() { grep -o '<listitem [^>]*>' "$document"; }

# Waits until the main window has the keyboard with no Info window left: the keys sent so far
# have all been handled, or the window manager has caught up with them.
settled() { gone Info && focused "$main"; }

# --- Rounds of title, Tab, memo, Escape -------------------------------------------------------
write_document "Milk"
start_tavlin
focus "$main"
burst=()
for ((i = 1; i <= rounds; i++)); do
  burst+=($(keys_of "T$i") Tab $(keys_of "memo$i") Escape)
done
xdotool key --delay 0 "${burst[@]}"
poll settled || fail "the keys left the Info window open or the main window without the keyboard"
keys_handled
quit_tavlin
items | sed 's/ created="[^"]*"//; s/ refnum="[^"]*"//'
wrong=0
for ((i = 1; i <= rounds; i++)); do
  items | grep "title=\"T$i\"" | grep -q "memo=\"memo$i\"" || wrong=$((wrong + 1))
done
echo "rounds: $rounds, wrong: $wrong"
check "every round made its item with its memo" [ "$wrong" -eq 0 ]
check "nothing else was made" [ "$(items | wc -l)" -eq $((rounds + 1)) ]
check "the item there before kept its title and memo" eval 'items | grep "title=\"Milk\"" | grep -q "memo=\"\""'

# --- Ctrl+W after the memo --------------------------------------------------------------------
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

((failures == 0)) || fail "$failures expectation(s) not met"
echo "PASS: keys typed after Tab act in the window they were typed for"
