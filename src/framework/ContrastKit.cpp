// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContrastKit.h"

#include <QPalette>
#include <QWidget>

#include <cmath>

namespace ContrastKit {

namespace {

double channel(int value)
{
    // The 8-bit channel is scaled to 0..1 and linearised as sRGB does it: 255 gives 1, 0 gives 0,
    // small values fall on the straight part.
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    const QColor c = colour.toRgb();
    // Relative luminance weights green most and blue least: white gives 1, black 0.
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // Adding 0.05 to both keeps the ratio finite for black; black on white is (1 + 0.05) / (0 +
    // 0.05) = 21, and the order of a and b never matters.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& background, const QColor& preferred)
{
    if (ContrastRatio(background, preferred) >= kReadable)
        return preferred;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // On a tie black is chosen.
    return ContrastRatio(background, black) >= ContrastRatio(background, white) ? black : white;
}

QColor DarkenedToRead(const QColor& background, const QColor& colour)
{
    if (ContrastRatio(background, colour) >= kReadable)
        return colour;
    // Hue and saturation stay; the lightness falls until the text reads (black at the latest).
    const QColor hsl = colour.toHsl();
    // One lightness step per try, so at most about 255 tries; lightness 0 is never tried, as black
    // is what the loop falls through to.
    for (int lightness = hsl.lightness() - 1; lightness > 0; --lightness) {
        const QColor darker = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness).toRgb();
        if (ContrastRatio(background, darker) >= kReadable)
            return darker;
    }
    return QColor(Qt::black);
}

void SetCaptionColour(QWidget* caption, const QColor& designed)
{
    if (!caption)
        return;
    QPalette palette = caption->palette();
    // A caption draws no background of its own: the window's shows behind it.
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText,
                         ReadableOn(palette.color(group, QPalette::Window), designed));
    }
    caption->setPalette(palette);
}

}
