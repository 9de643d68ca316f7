// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ContrastKit.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

struct RatioCase {
    QColor a;
    QColor b;
    double ratio;
};

// Ratios as WCAG's own examples and calculators give them.
const RatioCase kRatios[] = {
    {QColor(0, 0, 0), QColor(255, 255, 255), 21.0},
    {QColor(255, 255, 255), QColor(0, 0, 0), 21.0},
    {QColor(53, 53, 53), QColor(53, 53, 53), 1.0},
    {QColor(0, 0, 0), QColor(53, 53, 53), 1.71},
    {QColor(150, 150, 150), QColor(255, 255, 255), 2.96},
    {QColor(255, 255, 255), QColor(237, 241, 255), 1.13},
    {QColor(118, 118, 118), QColor(255, 255, 255), 4.54},
};

struct ReadableCase {
    QColor background;
    QColor preferred;
    QColor expected;
};

const ReadableCase kReadable[] = {
    // The designed colour stays where it reads well.
    {QColor(235, 235, 235), QColor(0, 0, 0), QColor(0, 0, 0)},
    {QColor(255, 255, 255), QColor(0, 0, 0), QColor(0, 0, 0)},
    {QColor(42, 42, 42), QColor(255, 255, 255), QColor(255, 255, 255)},
    // Black on a dark window becomes white; white on a pale stripe becomes black.
    {QColor(53, 53, 53), QColor(0, 0, 0), QColor(255, 255, 255)},
    {QColor(237, 241, 255), QColor(255, 255, 255), QColor(0, 0, 0)},
    {QColor(255, 255, 255), QColor(200, 200, 200), QColor(0, 0, 0)},
};

}

TEST(ContrastKit, RatiosAreWcags)
{
    for (const RatioCase& c : kRatios)
        EXPECT_NEAR(ContrastKit::ContrastRatio(c.a, c.b), c.ratio, 0.01)
            << c.a.name().toStdString() << " on " << c.b.name().toStdString();
}

TEST(ContrastKit, ADesignedColourIsKeptOnlyWhereItReadsWell)
{
    for (const ReadableCase& c : kReadable) {
        const QColor chosen = ContrastKit::ReadableOn(c.background, c.preferred);
        EXPECT_EQ(chosen.name(), c.expected.name())
            << c.preferred.name().toStdString() << " on " << c.background.name().toStdString();
        EXPECT_GE(ContrastKit::ContrastRatio(chosen, c.background), ContrastKit::kReadable);
    }
}

TEST(ContrastKit, APaleColourDarkensInItsOwnHueUntilItReadsOnWhite)
{
    const QColor white(Qt::white);
    // The sample labels' colours, a pale grey, and colours that already read.
    const QColor colours[] = {QColor(190, 250, 190), QColor(190, 190, 250), QColor(250, 190, 190),
                              QColor(200, 200, 200), QColor(220, 0, 0),     QColor(0, 0, 128),
                              QColor(0, 0, 0)};
    for (const QColor& colour : colours) {
        SCOPED_TRACE(colour.name().toStdString());
        const QColor printed = ContrastKit::DarkenedToRead(white, colour);
        EXPECT_GE(ContrastKit::ContrastRatio(printed, white), ContrastKit::kReadable);
        if (ContrastKit::ContrastRatio(colour, white) >= ContrastKit::kReadable) {
            EXPECT_EQ(printed, colour);
            continue;
        }
        // Darker, in the same hue and saturation, and no darker than it must be.
        EXPECT_LT(printed.lightness(), colour.lightness());
        EXPECT_NEAR(printed.hslHue(), colour.hslHue(), 2);
        EXPECT_NEAR(printed.hslSaturation(), colour.hslSaturation(), 3);
        EXPECT_LT(ContrastKit::ContrastRatio(printed, white), ContrastKit::kReadable + 0.2);
    }
}
