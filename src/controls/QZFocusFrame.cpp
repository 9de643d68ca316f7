// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZFocusFrame.h"

#include <QPainter>
#include <QPalette>

namespace QZFocusFrame {

void Draw(QPainter& g, const QRect& area, const QPalette& palette)
{
    constexpr int kWidth = 2;
    if (area.width() < 2 * kWidth || area.height() < 2 * kWidth)
        return;
    // Four strips rather than a stroked rectangle: exactly the two edge pixels on every side.
    // The focus colour, darker: it shows across a selected row too, which the focus colour
    // itself fills.
    const QColor colour = palette.color(QPalette::Active, QPalette::Highlight).darker(160);
    g.fillRect(QRect(area.left(), area.top(), area.width(), kWidth), colour);
    g.fillRect(QRect(area.left(), area.bottom() - kWidth + 1, area.width(), kWidth), colour);
    g.fillRect(QRect(area.left(), area.top(), kWidth, area.height()), colour);
    g.fillRect(QRect(area.right() - kWidth + 1, area.top(), kWidth, area.height()), colour);
}

}
