#!/usr/bin/env bash
# Under a real window manager (openbox on Xvfb), driven by keys as a user would:
# - the item info window stays above its main window, also when the main window is clicked,
#   and opens again where the user last put it, in the same run and after a restart;
# - the label editor blocks only its own main window: another document's window still takes
#   typing while it is open.
#
# Usage: window-stacking.sh <path of the Tavlin program>
# Exits 77 (skipped) when Xvfb, openbox, xdotool, xprop or xwininfo is missing.
set -uo pipefail

program=${1:?usage: window-stacking.sh <Tavlin program>}
readonly tolerance=1 wait_seconds=60

for tool in Xvfb openbox xdotool xprop xwininfo; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/ensure-packages --test installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
pids=()
tavlin_pid=
cleanup() {
  local pid
  [ -z "$tavlin_pid" ] || pids+=("$tavlin_pid")
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

poll() {
  local deadline=$((SECONDS + wait_seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# --- Given: a display, a window manager and a home folder of our own -------------------------
mkdir -p "$work/home" "$work/config" "$work/data" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime
unset XDG_CONFIG_DIRS XDG_DATA_DIRS SESSION_MANAGER WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
display_known() { grep -q '^[0-9]' "$work/display" 2>/dev/null; }
poll display_known || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -n1 "$work/display")
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wm_ready() { xdotool get_num_desktops >/dev/null 2>&1; }
poll wm_ready || fail "openbox did not start: $(cat "$work/openbox.log")"

document="$HOME/Documents/Tavlin Data.tavlin"

# Starts Tavlin with the given files; sets main to the first window named "My Tavlin List".
start_tavlin() {
  "$program" "$@" >"$work/tavlin.log" 2>&1 &
  tavlin_pid=$!
  main=$(find_window 'My Tavlin List')
  [ -n "$main" ] || fail "no Tavlin window appeared: $(cat "$work/tavlin.log")"
}

find_window() { # find_window NAME: a visible window of the program with exactly that name
  timeout "$wait_seconds" xdotool search --all --sync --onlyvisible --pid "$tavlin_pid" \
    --name "^$1\$" 2>/dev/null | head -n1
}

gone() { ! xdotool search --all --onlyvisible --pid "$tavlin_pid" --name "^$1\$" >/dev/null 2>&1; }

quit_tavlin() {
  kill -0 "$tavlin_pid" 2>/dev/null ||
    fail "Tavlin ended before it was told to quit: $(cat "$work/tavlin.log")"
  kill -TERM "$tavlin_pid"
  local status
  wait "$tavlin_pid"
  status=$?
  tavlin_pid=
  [ "$status" -eq 0 ] || fail "Tavlin ended with status $status on SIGTERM: $(cat "$work/tavlin.log")"
}

# Keys go to the window that has the keyboard; wait until the window manager gave it.
focus() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1
  has_focus() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
  poll has_focus "$1" || fail "window $1 did not take the keyboard"
}

place() {
  xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    END { if (x != "" && y != "") print x, y }'
}

settled_place() {
  local last now still=0 deadline=$((SECONDS + wait_seconds))
  last=$(place "$1")
  while ((still < 5 && SECONDS < deadline)); do
    sleep 0.1
    now=$(place "$1")
    if [ "$now" = "$last" ]; then still=$((still + 1)); else still=0; last=$now; fi
  done
  echo "$last"
}

near() {
  local a=($1) b=($2)
  local dx=$((a[0] - b[0])) dy=$((a[1] - b[1]))
  ((dx >= -tolerance && dx <= tolerance && dy >= -tolerance && dy <= tolerance))
}

# The client windows from the bottom of the stack to the top, as decimal ids.
stacking() {
  xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | while read -r id; do
    echo $((id))
  done
}

above() { # above UPPER LOWER
  local order
  order=$(stacking | tr '\n' ' ')
  local i=0 upper=-1 lower=-1 id
  for id in $order; do
    [ "$id" = "$1" ] && upper=$i
    [ "$id" = "$2" ] && lower=$i
    i=$((i + 1))
  done
  ((upper >= 0 && lower >= 0 && upper > lower))
}

transient_for() { xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | grep -o '0x[0-9a-f]*'; }

failures=0
check() { # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    echo "  ok: $what"
  else
    echo "  not so: $what"
    failures=$((failures + 1))
  fi
}

# --- The info window -------------------------------------------------------------------------
start_tavlin
focus "$main"
xdotool key ctrl+n
xdotool type --delay 20 Milk
xdotool key Return
xdotool key ctrl+i
info=$(find_window Info)
[ -n "$info" ] || fail "Get Info showed no Info window"
echo "Get Info: Info window $info over main window $main"
check "the Info window belongs to its main window" [ "$(($(transient_for "$info")))" = "$main" ]
check "the Info window is above its main window" above "$info" "$main"
focus "$main"
xdotool key Down
check "after the main window is clicked, the Info window is still above it" above "$info" "$main"

xdotool windowmove "$info" 700 420
expected=$(settled_place "$info")
echo "moved by the user to ($expected)"
focus "$info"
xdotool key Escape
poll gone Info || fail "Escape did not close the Info window"
focus "$main"
xdotool key ctrl+i
info=$(find_window Info)
[ -n "$info" ] || fail "the second Get Info showed no Info window"
now=$(settled_place "$info")
check "opened again at ($now), where it was left ($expected)" near "$now" "$expected"
quit_tavlin

start_tavlin
focus "$main"
# Get Info needs a selected item.
xdotool key Down
xdotool key ctrl+i
info=$(find_window Info)
[ -n "$info" ] || fail "Get Info after a restart showed no Info window"
now=$(settled_place "$info")
check "after a restart it opens at ($now), where it was left ($expected)" near "$now" "$expected"
check "after a restart the Info window is above its main window" above "$info" "$main"
quit_tavlin

# --- The label editor blocks only its own window ---------------------------------------------
second="$HOME/Documents/Second.tavlin"
sed 's/title="My Tavlin List"/title="Second List"/' "$document" >"$second"
start_tavlin "$document" "$second"
other=$(find_window 'Second List')
[ -n "$other" ] || fail "the second document showed no window: $(cat "$work/tavlin.log")"
focus "$main"
# The item menu (the Menu key) holds "Delete Item...", then "Edit Labels...".
xdotool key Menu
sleep 0.5
xdotool key Down Down Return
editor=$(find_window 'Edit Labels')
[ -n "$editor" ] || fail "the item menu's Edit Labels... showed no editor"
check "the label editor belongs to its main window" [ "$(($(transient_for "$editor")))" = "$main" ]
check "the label editor is modal" eval 'xprop -id "$editor" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL'
focus "$other"
xdotool key ctrl+n
xdotool type --delay 20 Eggs
xdotool key Return
check "the label editor stays open while the other window is used" [ -n "$(find_window 'Edit Labels')" ]
focus "$editor"
xdotool key Return
poll gone 'Edit Labels' || fail "Return (OK) did not close the label editor"
quit_tavlin
check "the other window took the item typed while the editor was open" grep -q 'title="Eggs"' "$second"
check "the editor's own document did not" eval '! grep -q "title=\"Eggs\"" "$document"'

((failures == 0)) || fail "$failures expectation(s) not met"
echo "PASS: the Info window floats over its window and keeps its place; the label editor blocks only its own window"
