#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How often fast typing after Tab loses a key: runs the end-to-end check of typing after Tab
# (tests/e2e/typing-after-tab.sh: twenty rounds of a title, Tab, a memo and Escape at no delay,
# in one burst and one burst a round, then the menus' keys, Ctrl+W and the way back to the
# list) RUNS times and counts the runs that lost or misplaced anything. With BUSY=N, N busy
# loops run beside it. Prints the load average before and after and the time taken.
#
# Usage: bench/typing-after-tab-runs.sh <Tavlin program> [RUNS] [--refusing-window-manager]
set -uo pipefail

program=${1:?usage: typing-after-tab-runs.sh <Tavlin program> [RUNS] [--refusing-window-manager]}
runs=${2:-10}
mode=${3:-}
here=$(cd "$(dirname "$0")/.." && pwd)

busy_pids=()
stop_busy() {
  local pid
  for pid in "${busy_pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
}
trap stop_busy EXIT
for ((i = 0; i < ${BUSY:-0}; i++)); do
  (while :; do :; done) &
  busy_pids+=($!)
done

echo "program: $program, runs: $runs, mode: ${mode:-openbox}, busy loops: ${BUSY:-0}"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
start=$SECONDS
failed=0
for ((run = 1; run <= runs; run++)); do
  log=$(mktemp)
  # shellcheck disable=SC2086
  "$here/tests/e2e/typing-after-tab.sh" "$program" $mode >"$log" 2>&1
  status=$?
  wrong=$(grep -o 'wrong: [0-9]*' "$log" | tr '\n' ' ')
  if [ "$status" -eq 77 ]; then
    echo "skipped: $(tail -n1 "$log")"
    rm -f "$log"
    exit 77
  elif [ "$status" -ne 0 ]; then
    failed=$((failed + 1))
    echo "run $run: lost something ($wrong): $(grep -E 'not so|FAIL' "$log" | tr '\n' ' ')"
  else
    echo "run $run: all kept ($wrong)"
  fi
  rm -f "$log"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "runs that lost anything: $failed of $runs ($((SECONDS - start)) s)"
