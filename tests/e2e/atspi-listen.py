#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Listens as a screen reader does (AT-SPI) and writes one line per event heard:
#   <event type>|<detail1>|<role of its object>|<name of its object>
# "ready" comes first, once the listener is registered. Ends on SIGTERM.
import signal
import sys

import pyatspi
from gi.repository import GLib


def describe(event):
    try:
        role = event.source.getRoleName()
        name = event.source.name
    except Exception:  # the object went before it could be asked
        role, name = "gone", ""
    return f"{event.type}|{event.detail1}|{role}|{name}"


def heard(event):
    print(describe(event), flush=True)


def ready():
    print("ready", flush=True)
    return False


pyatspi.Registry.registerEventListener(heard, "object:", "focus:", "window:")
GLib.idle_add(ready)
# The main loop runs in C: the signal must reach it through GLib, not a Python handler.
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: pyatspi.Registry.stop() or False)
pyatspi.Registry.start()
sys.exit(0)
