// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZDefaultButton.h"

#include "QZFocusFrame.h"

#include <QPainter>

void QZDefaultButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    // Only a default button that also has the focus gets the frame, drawn over what the style
    // painted.
    if (!isDefault() || !hasFocus())
        return;
    QPainter g(this);
    QZFocusFrame::Draw(g, rect(), palette());
}
