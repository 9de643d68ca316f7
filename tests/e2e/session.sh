# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the end-to-end checks (sourced, not run): an X server of our own, optionally a
# window manager, a fresh home folder, and the program started and quit as a user would.
#
# The sourcing script sets program, and may set screen_width, screen_height, with_wm (true or
# false) and tools (extra commands it needs) first. Exits 77 (skipped) when a tool is missing.

: "${screen_width:=1280}" "${screen_height:=1024}" "${with_wm:=true}"
readonly tolerance=1 wait_seconds=60

for tool in Xvfb openbox xdotool xwininfo ${tools:-}; do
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

# Repeats a command until it succeeds, for at most wait_seconds.
poll() {
  local deadline=$((SECONDS + wait_seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

mkdir -p "$work/home" "$work/config" "$work/data" "$work/cache" "$work/runtime" "$work/locks"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime
# The document locks and the one-Tavlin socket of this session, not the user's (/tmp/tavlin-<uid>).
export TAVLIN_TEST_LOCK_PARENT=$work/locks
unset XDG_CONFIG_DIRS XDG_DATA_DIRS SESSION_MANAGER WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
# Leak reports from the X and font libraries are not what these checks are about.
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

# write_document TITLE...: the default document holding one unlabelled item per title, in order.
write_document() {
  local header refnum=1000 order=0 title
  header=$(printf '%-128s' '<tavlinportableformat version="1.0">')
  mkdir -p "$(dirname "$document")"
  {
    printf '%s<document_properties label="0" title="My Tavlin List"><list lastrefnum="%s">' \
      "$header" $((1000 + $#))
    for title in "$@"; do
      refnum=$((refnum + 1))
      printf '<listitem refnum="%s" title="%s" label="0" memo="" created="2010-3-7" completed="" priority="%s" locpriority="%s">' \
        "$refnum" "$title" "$order" "$order"
      order=$((order + 1))
    done
    printf '</list><labels lastrefnum="1000"></labels>'
  } >"$document"
}

# write_large_document FILE COUNT: a document titled "Large List" of COUNT unlabelled items,
# "Item 1" to "Item COUNT", large enough to be read on the worker.
write_large_document() {
  local i
  {
    printf '%-128s' '<tavlinportableformat version="1.0">'
    printf '<document_properties label="0" title="Large List"><list lastrefnum="%d">' $((1000 + $2))
    for ((i = 1; i <= $2; i++)); do
      printf '<listitem refnum="%d" title="Item %d" label="0" memo="" created="2010-3-7" completed="">' \
        $((1000 + i)) "$i"
    done
    printf '</list><labels lastrefnum="1000"></labels>'
  } >"$1"
}

# A visible window of the program with exactly that name; fails when there is none.
named_window() {
  xdotool search --all --onlyvisible --pid "$tavlin_pid" --name "^$1\$" 2>/dev/null | head -n1 | grep .
}

# The same, waited for; empty when none came. Each look is a search of its own: a search ends
# with an X error when a window goes while it looks (a progress window closing, say).
find_window() { poll named_window "$1"; }

# Starts the program with the given files; main is its first window named "My Tavlin List".
start_tavlin() {
  "$program" "$@" >"$work/tavlin.log" 2>&1 &
  tavlin_pid=$!
  main=$(find_window 'My Tavlin List')
  [ -n "$main" ] || fail "no Tavlin window appeared: $(cat "$work/tavlin.log")"
}

quit_tavlin() {
  # Ended before we asked: it quit by itself, or something else on this machine stopped it.
  kill -0 "$tavlin_pid" 2>/dev/null ||
    fail "Tavlin ended before it was told to quit: $(cat "$work/tavlin.log")"
  kill -TERM "$tavlin_pid"
  local status
  wait "$tavlin_pid"
  status=$?
  tavlin_pid=
  [ "$status" -eq 0 ] || fail "Tavlin ended with status $status on SIGTERM: $(cat "$work/tavlin.log")"
}

# The content area's top left corner of a window on the screen, as "x y" (xdotool's own report
# adds the frame's offset once more).
place() {
  xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X:/ { x = $NF }
    /Absolute upper-left Y:/ { y = $NF }
    END { if (x != "" && y != "") print x, y }'
}

# Waits until the window has stayed at one place for half a second (the window manager and the
# program may move it a few times while it settles); prints that place.
settled_place() {
  local last now still=0 deadline=$((SECONDS + wait_seconds))
  last=$(place "$1")
  while ((still < 5 && SECONDS < deadline)); do
    sleep 0.1
    now=$(place "$1")
    if [ "$now" = "$last" ]; then
      still=$((still + 1))
    else
      still=0
      last=$now
    fi
  done
  echo "$last"
}

near() { # near "x1 y1" "x2 y2"
  local a=($1) b=($2)
  local dx=$((a[0] - b[0])) dy=$((a[1] - b[1]))
  ((dx >= -tolerance && dx <= tolerance && dy >= -tolerance && dy <= tolerance))
}

# The checks below need a window manager's view of the windows (xprop, xdotool).

# Whether a visible window of the program with exactly that name is gone.
gone() { ! xdotool search --all --onlyvisible --pid "$tavlin_pid" --name "^$1\$" >/dev/null 2>&1; }

active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
focused() { active "$1" && has_focus "$1"; }

# Keys go to the window that has the keyboard; wait until it has it. The window manager names
# the active window before it moves the X keyboard focus, and keys sent in between go to no
# window at all: both must be the window. Without a window manager nobody activates a window:
# the keyboard is given to it directly.
focus() {
  if $with_wm; then
    timeout "$wait_seconds" xdotool windowactivate --sync "$1" >/dev/null 2>&1
    poll focused "$1" || fail "window $1 did not take the keyboard"
  else
    timeout "$wait_seconds" xdotool windowfocus --sync "$1" >/dev/null 2>&1
    poll has_focus "$1" || fail "window $1 did not take the keyboard"
  fi
}

# A window that the window manager does not manage (override-redirect): a popup menu.
override_redirect() { xwininfo -id "$1" 2>/dev/null | grep -q 'Override Redirect State: yes'; }

# Whether a popup menu of the program is on the screen.
popup_shown() {
  local id
  for id in $(xdotool search --all --onlyvisible --pid "$tavlin_pid" 2>/dev/null); do
    override_redirect "$id" && return 0
  done
  return 1
}

# A menu of the front window by its mnemonic, then an item by its mnemonic. The item key waits
# for the menu: sent before it shows, it would reach the list and start an item.
menu() { # menu MENU-KEY ITEM-KEY
  xdotool key "alt+$1"
  poll popup_shown || fail "alt+$1 showed no menu"
  xdotool key "$2"
}

# Waits until the program has handled the keys sent so far to the front window, which a quit
# could otherwise overtake: the Help menu, opened by the next key, comes up only after them.
# Escape closes it again.
keys_handled() {
  xdotool key alt+h
  poll popup_shown || fail "alt+h showed no menu"
  xdotool key Escape
  no_popup() { ! popup_shown; }
  poll no_popup || fail "Escape did not close the Help menu"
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

# Expectations are counted, so that one run reports every one that is not met; a script ends
# with: ((failures == 0)) || fail "$failures expectation(s) not met". With check_waits=true, each
# check waits for its command to succeed (as poll does) before it counts as not met.
failures=0
check() { # check DESCRIPTION COMMAND...
  local what=$1 ok
  shift
  if ${check_waits:-false}; then poll "$@" && ok=true || ok=false; else "$@" && ok=true || ok=false; fi
  if $ok; then
    echo "  ok: $what"
  else
    echo "  not so: $what"
    failures=$((failures + 1))
  fi
}

# A message box has no title of its own (WM_NAME is empty): it is the program's visible window
# that is none of the given ones (waits for it); empty when none came.
message_box() { # message_box [KNOWN_WINDOW...]
  local id known
  local deadline=$((SECONDS + wait_seconds))
  while ((SECONDS < deadline)); do
    for id in $(xdotool search --all --onlyvisible --pid "$tavlin_pid" 2>/dev/null); do
      for known in "$@"; do
        [ "$id" != "$known" ] || continue 2
      done
      [ -z "$(xdotool getwindowname "$id" 2>/dev/null | grep -v '^Tavlin$')" ] || continue
      # A popup menu closing has no title either.
      ! override_redirect "$id" || continue
      echo "$id"
      return 0
    done
    sleep 0.1
  done
}
