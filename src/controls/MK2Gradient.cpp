// SPDX-License-Identifier: GPL-3.0-or-later
#include "MK2Gradient.h"

#include "framework/NumberKit.h"

QList<QColor> MK2Gradient::Steps(int count) const
{
    QList<QColor> colours;
    if (count <= 0)
        return colours;
    colours.reserve(count);
    const auto channel = [](int end, int start, double a, double b) {
        return NumberKit::RealToInt(double(end) * b + double(start) * a);
    };
    for (int i = 0; i < count; ++i) {
        // With count 4, entry 1 weighs the start by 0.75 and the end by 0.25; the two weights
        // always add up to 1, so entry 0 is StartColor itself.
        const double a = double(count - i) / double(count);
        const double b = double(i) / double(count);
        // Only red, green and blue are blended; each entry is built with the three-channel QColor
        // constructor, so it is opaque whatever the alpha of either end.
        colours.append(QColor(channel(EndColor.red(), StartColor.red(), a, b),
                              channel(EndColor.green(), StartColor.green(), a, b),
                              channel(EndColor.blue(), StartColor.blue(), a, b)));
    }
    return colours;
}
