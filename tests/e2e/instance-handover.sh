#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Under a real window manager (openbox on Xvfb):
# Given Tavlin running but stopped (SIGSTOP, as when it is hung) for longer than a launch waits
# quietly (5 s), when Tavlin is launched again with a file, then that launch waits, says once
# on standard error whom it waits for, and shows a window that asks whether to wait for it
# (a desktop user never sees standard error); when the running one goes on (SIGCONT), the
# file opens there, once, without any message, and the launch ends by itself.
#
# Usage: instance-handover.sh <path of the Tavlin program>
# Exits 77 (skipped) when Xvfb, openbox, xdotool or xwininfo is missing (session.sh).
set -uo pipefail

program=${1:?usage: instance-handover.sh <Tavlin program>}
source "$(dirname "$0")/session.sh"

# The visible windows of a process, one id a line.
windows_of() { xdotool search --all --onlyvisible --pid "$1" --name '' 2>/dev/null; }

start_tavlin
second="$HOME/Documents/Second.tavlin"
sed 's/title="My Tavlin List"/title="Second List"/' "$document" >"$second"
before=$(windows_of "$tavlin_pid" | wc -l)

kill -STOP "$tavlin_pid"
"$program" "$second" >"$work/launch.log" 2>&1 &
launch=$!
pids+=("$launch")
waiting="Tavlin: waiting for the running Tavlin (process $tavlin_pid) to answer."
# The line comes once the launch has waited its quiet seconds; on a busy machine later.
said_waiting() { grep -qxF "$waiting" "$work/launch.log"; }
check_waits=true check "after its quiet wait the launch says whom it waits for" said_waiting
check "and still waits" kill -0 "$launch"
# The question comes a few seconds after the launch begins to wait; on a busy machine later.
has_window() { [ -n "$(windows_of "$1")" ]; }
check_waits=true check "it asks whether to wait, in a window of its own" has_window "$launch"

kill -CONT "$tavlin_pid"
wait "$launch"
status=$?
echo "the launch ended with status $status: $(cat "$work/launch.log")"
check "the launch ended with status 0" [ "$status" = 0 ]
opened=$(find_window 'Second List')
check "the file opened in the running Tavlin" [ -n "$opened" ]
# Its window came up at once, and nothing else (no message box about another copy).
settle_windows() { [ "$(windows_of "$tavlin_pid" | wc -l)" -ge $((before + 1)) ]; }
poll settle_windows
# A message would come as the file is handed over; once the program has handled the keys sent
# after that, nothing more is on its way.
if [ -n "$opened" ]; then
  focus "$opened"
  keys_handled
fi
check "one window more, and no message" [ "$(windows_of "$tavlin_pid" | wc -l)" = $((before + 1)) ]
quit_tavlin
check "it said once whom it waits for" [ "$(grep -cxF "$waiting" "$work/launch.log")" = 1 ]
check "the file was written once, by that window as it closed" \
  [ "$(grep -o 'BasicListWindow="' "$second" | wc -l)" = 1 ]

((failures == 0)) || fail "$failures expectation(s) not met"
echo "PASS: a launch waits for a running Tavlin that is slow to answer, and its file opens there once"
