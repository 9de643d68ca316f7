#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Given a fresh home folder and a real window manager (openbox on Xvfb),
# when the user types a new item, does not press Return, and prints the list (Ctrl+P, then
# Print, then Print again in the print dialog, which offers a PDF file),
# then the printed page holds the item, and the document keeps it; the PDF file the dialog
# offers is the list's title with ".pdf" added, though that title holds a "/" and a dot;
# and after every print the list window has the keyboard back: what is typed next is an item.
#
# Usage: print-open-edit.sh <path of the Tavlin program>
# Exits 77 (skipped) when Xvfb, openbox, xdotool, xwininfo or pdftotext is missing.
set -uo pipefail

program=${1:?usage: print-open-edit.sh <Tavlin program>}
tools=pdftotext
source "$(dirname "$0")/session.sh"
readonly prints=3

# A list whose title holds a "/" and a dot: the print dialog offers "<the title>.pdf" in the
# home folder when no printer is set up, with the "/" made a "-".
mkdir -p "$HOME/Documents"
{
  printf '%-128s' '<tavlinportableformat version="1.0">'
  printf '%s' '<document_properties label="0" title="Errands 12/14 v1.2"><list lastrefnum="1000">'
  printf '%s' '<labels lastrefnum="1000"></labels>'
} >"$document"
pdf="$HOME/Errands 12-14 v1.2.pdf"
cd "$HOME" || fail "no home folder"

"$program" >"$work/tavlin.log" 2>&1 &
tavlin_pid=$!
main=$(find_window 'Errands 12/14 v1.2')
[ -n "$main" ] || fail "no Tavlin window appeared: $(cat "$work/tavlin.log")"
focus "$main"
# Typing in the list starts a new item; the edit stays open.
xdotool type --delay 20 'Buy stamps'
has_pdf() { [ -s "$pdf" ]; }
for ((i = 1; i <= prints; i++)); do
  rm -f "$pdf"
  xdotool key ctrl+p
  settings=$(find_window 'Tavlin Print Settings')
  [ -n "$settings" ] || fail "Ctrl+P showed no print window"
  focus "$settings"
  xdotool key Return
  dialog=$(find_window 'Print')
  [ -n "$dialog" ] || fail "Print showed no print dialog"
  focus "$dialog"
  xdotool key Return
  poll gone 'Tavlin Print Settings' || fail "the print window did not close after printing"
  poll has_pdf || fail "no PDF was written at $pdf: $(ls -a "$HOME")"
  # Nobody gives the keyboard back here: the program does.
  check_waits=true check "after print $i the list window has the keyboard" active "$main"
  xdotool type --delay 20 "After print $i"
  xdotool key Return
done
text=$(pdftotext "$pdf" -)
echo "printed: $(echo "$text" | tr '\n' '|')"
echo "$text" | grep -q 'Buy stamps' || fail "the item being typed is not on the printed page"
# What the keys did reaches the file when the program quits; let the last key have its turn.
keys_handled
quit_tavlin
grep -q 'title="Buy stamps"' "$document" || fail "the document did not keep the item"
for ((i = 1; i <= prints; i++)); do
  check "the keys typed after print $i made an item" grep -q "title=\"After print $i\"" "$document"
done
((failures == 0)) || fail "$failures expectation(s) not met"
echo "PASS: the item being typed when printing began is printed and kept; the keyboard comes back"
