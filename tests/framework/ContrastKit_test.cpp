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
