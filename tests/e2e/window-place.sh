#!/usr/bin/env bash
# Given a fresh home folder and a real window manager (openbox on Xvfb),
# when the user moves the main window and the program is quit by SIGTERM and started again,
# then the window comes back where it was, and the place stored in the document stays put.
#
# Usage: window-place.sh <path of the Tavlin program> [--no-window-manager]
# The second form checks the same on a bare X server, where windows have no frame.
# Exits 77 (skipped) when Xvfb, openbox, xdotool or xwininfo is missing.
set -uo pipefail

program=${1:?usage: window-place.sh <Tavlin program> [--no-window-manager]}
with_wm=true
[ "${2:-}" != --no-window-manager ] || with_wm=false
readonly launches=3 tolerance=1 wait_seconds=60 screen_width=1280 screen_height=1024

for tool in Xvfb openbox xdotool xwininfo; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/ensure-packages --test installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  [ -z "${tavlin_pid:-}" ] || pids+=("$tavlin_pid")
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

# Repeats a command until it succeeds, for at most wait_seconds.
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
# Leak reports from the X and font libraries are not what this check is about.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

Xvfb -displayfd 3 -screen 0 "${screen_width}x${screen_height}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
display_known() { grep -q '^[0-9]' "$work/display" 2>/dev/null; }
poll display_known || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -n1 "$work/display")

if $with_wm; then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  # The window manager answers for the desktops once it manages the screen.
  wm_ready() { xdotool get_num_desktops >/dev/null 2>&1; }
  poll wm_ready || fail "openbox did not start: $(cat "$work/openbox.log")"
fi

document="$HOME/Documents/Tavlin Data.tavlin"
tavlin_pid=

start_tavlin() {
  "$program" >"$work/tavlin.log" 2>&1 &
  tavlin_pid=$!
  window=$(timeout "$wait_seconds" xdotool search --all --sync --onlyvisible --pid "$tavlin_pid" \
           --name 'My Tavlin List' 2>/dev/null | head -n1)
  [ -n "$window" ] || fail "no Tavlin window appeared: $(cat "$work/tavlin.log")"
}

# The content area's top left corner on the screen, as "x y" (xdotool's own report adds the
# frame's offset once more).
place() {
  xwininfo -id "$window" 2>/dev/null | awk '
    /Absolute upper-left X:/ { x = $NF }
    /Absolute upper-left Y:/ { y = $NF }
    END { if (x != "" && y != "") print x, y }'
}

# Waits until the window has stayed at one place for half a second (the window manager and the
# program may move it a few times while it settles); prints that place.
settled_place() {
  local last now still=0 deadline=$((SECONDS + wait_seconds))
  last=$(place)
  while ((still < 5 && SECONDS < deadline)); do
    sleep 0.1
    now=$(place)
    if [ "$now" = "$last" ]; then
      still=$((still + 1))
    else
      still=0
      last=$now
    fi
  done
  echo "$last"
}

quit_tavlin() {
  # Ended before we asked: it quit by itself, or something else on this machine stopped it.
  kill -0 "$tavlin_pid" 2>/dev/null ||
    fail "Tavlin ended before it was told to quit: $(cat "$work/tavlin.log")"
  kill -TERM "$tavlin_pid"
  local status
  wait "$tavlin_pid"
  status=$?
  [ "$status" -eq 0 ] || fail "Tavlin ended with status $status on SIGTERM: $(cat "$work/tavlin.log")"
}

stored_rect() {
  grep -o 'BasicListWindow="[^"]*"' "$document" | head -n1 | cut -d'"' -f2
}

# "left top" of a stored "top left width height".
stored_place() {
  local r=($1)
  echo "${r[1]} ${r[0]}"
}

near() { # near "x1 y1" "x2 y2"
  local a=($1) b=($2)
  local dx=$((a[0] - b[0])) dy=$((a[1] - b[1]))
  ((dx >= -tolerance && dx <= tolerance && dy >= -tolerance && dy <= tolerance))
}

# --- When: the user moves the window, then quits ---------------------------------------------
start_tavlin
initial=$(settled_place)
echo "first launch: window at ($initial)"
xdotool windowmove "$window" 200 150
moved_away() {
  local now
  now=$(place)
  [ -n "$now" ] && [ "$now" != "$initial" ]
}
poll moved_away || fail "the window did not move from ($initial)"
expected=$(settled_place)
echo "moved by the user to ($expected)"
quit_tavlin
first_stored=$(stored_rect)
echo "stored: \"$first_stored\""
[ -n "$first_stored" ] || fail "no BasicListWindow rectangle in the document"
failures=0
if ! near "$(stored_place "$first_stored")" "$expected"; then
  echo "  the stored rectangle is not the window's content area at ($expected)"
  failures=$((failures + 1))
fi

# --- Then: every launch brings it back to that place -----------------------------------------
for ((i = 1; i <= launches; i++)); do
  start_tavlin
  now=$(settled_place)
  quit_tavlin
  stored=$(stored_rect)
  echo "launch $((i + 1)): window at ($now), stored \"$stored\""
  if ! near "$now" "$expected"; then
    echo "  window moved from ($expected) to ($now)"
    failures=$((failures + 1))
  fi
  if [ "$stored" != "$first_stored" ]; then
    echo "  stored rectangle changed from \"$first_stored\" to \"$stored\""
    failures=$((failures + 1))
  fi
done

# --- And: a place off every screen (stored on a larger desktop) comes back onto the screen ----
sed -i 's/BasicListWindow="[^"]*"/BasicListWindow="-3000 5000 350 369"/' "$document"
start_tavlin
now=$(settled_place)
# The frame's top left (with its title bar) and the content's bottom right.
corners=$(xwininfo -id "$window" 2>/dev/null | awk '
  /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
  /Relative upper-left X:/ { rx = $NF } /Relative upper-left Y:/ { ry = $NF }
  /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x - rx, y - ry, x + w, y + h }')
quit_tavlin
read -r left top right bottom <<<"$corners"
echo "stored off the screen: window at ($now), frame and content from ($left $top) to ($right $bottom)"
if ((left < 0 || top < 0 || right > screen_width || bottom > screen_height)); then
  echo "  the window and its title bar are not on the ${screen_width}x${screen_height} screen"
  failures=$((failures + 1))
fi

((failures == 0)) || fail "the window does not keep its place ($failures differences)"
echo "PASS: the window kept its place over $launches launches and came back onto the screen"
