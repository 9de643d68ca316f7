#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Where a screen reader finds a showing list row of that name: prints the middle of the row
# on the screen as "x y", or nothing when no application shows one.
#   atspi-where.py NAME
import sys

import pyatspi


def find(node, name, depth=0):
    if node is None or depth > 20:
        return None
    try:
        if node.getRoleName() == "list item" and node.name == name:
            return node
        count = node.childCount
    except Exception:  # the object went while it was asked
        return None
    for i in range(count):
        found = find(node.getChildAtIndex(i), name, depth + 1)
        if found is not None:
            return found
    return None


row = find(pyatspi.Registry.getDesktop(0), sys.argv[1])
if row is not None:
    box = row.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    print(box.x + box.width // 2, box.y + box.height // 2)
