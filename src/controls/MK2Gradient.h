// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QColor>
#include <QList>

// A linear colour ramp, one colour per step, from StartColor towards EndColor.
class MK2Gradient {
public:
    QColor StartColor = QColor(0, 0, 0);
    QColor EndColor = QColor(0, 0, 0);

    // count colours; entry i lies i/count of the way, so EndColor itself is never reached
    // unless both ends are equal. Empty for count <= 0.
    QList<QColor> Steps(int count) const;
};
