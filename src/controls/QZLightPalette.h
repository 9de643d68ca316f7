// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QColor>
#include <QPalette>

// The fixed light colours of the windows whose colours are designed (white rows, black text,
// a light grey window): what the style draws (check boxes, fields, captions) then matches them
// under a dark desktop palette too. Every role of every group is set, so nothing of the
// desktop's palette shows through.
QPalette QZLightPalette(const QColor& window = QColor(235, 235, 235));
