# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the checks that listen as a screen reader (sourced, not run, after program is set):
# the script runs again on a D-Bus session of its own, so that nothing else's screen reader or
# bus is heard or disturbed; then session.sh, the accessibility bus and a listener whose
# events go to $heard, one a line as EVENT|DETAIL|ROLE|NAME. Exits 77 (skipped) when the D-Bus
# session, the AT-SPI bus or pyatspi is missing (package python3-pyatspi, at-spi2-core,
# dbus-x11), or what session.sh needs.

here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
bus_launcher=/usr/libexec/at-spi-bus-launcher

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

# The accessibility bus, on this session bus; the program reaches it even without a desktop
# that turns accessibility on.
"$bus_launcher" --launch-immediately >"$work/atspi-bus.log" 2>&1 &
pids+=($!)
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

heard=$work/heard.log
"$python" "$here/atspi-listen.py" >"$heard" 2>"$work/listener.log" &
pids+=($!)
listening() { grep -qx ready "$heard"; }
poll listening || fail "the AT-SPI listener did not start: $(cat "$work/listener.log")"

# heard_line EVENT DETAIL ROLE NAME: whether that event was heard after the mark.
mark=0
heard_line() { tail -n +"$((mark + 1))" "$heard" | grep -qxF "$1|$2|$3|$4"; }
not_heard_line() { ! heard_line "$@"; }
set_mark() { mark=$(wc -l <"$heard"); }
