// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlsTestKit.h"
#include "controls/MK2Gradient.h"
#include "controls/QZGraphics.h"

#include <gtest/gtest.h>

namespace {

using ControlsTest::grey;

// Each case fixes the two ends and a count. The expected lists fit entry i being start + (end −
// start)·i/count, with the result truncated: with count 4 the second entry is 255 − 34/4 = 246.5,
// kept as 246. The last entry never reaches the end colour, and a count of zero or below gives an
// empty list.
TEST(MK2Gradient, StepsFollowTheRamp)
{
    struct Case {
        QColor start, end;
        int count;
        QList<QColor> expected;
    };
    const QList<Case> cases = {
        {grey(255), grey(221), 0, {}},
        {grey(255), grey(221), -5, {}},
        {grey(255), grey(221), 1, {grey(255)}},
        {grey(255), grey(221), 2, {grey(255), grey(238)}},
        {grey(255),
         grey(221),
         4,
         {grey(255), QColor(246, 246, 246), grey(238), QColor(229, 229, 229)}},
        {QColor(10, 20, 30),
         QColor(10, 20, 30),
         3,
         {QColor(10, 20, 30), QColor(10, 20, 30), QColor(10, 20, 30)}},
        {QColor(0, 0, 0), QColor(255, 0, 100), 2, {QColor(0, 0, 0), QColor(127, 0, 50)}},
    };
    for (const Case& c : cases) {
        MK2Gradient g;
        g.StartColor = c.start;
        g.EndColor = c.end;
        EXPECT_EQ(g.Steps(c.count), c.expected) << "count " << c.count;
    }
}

TEST(MK2Gradient, FreshGradientIsBlackAndStaysBetweenTheEnds)
{
    // Both ends default to black, so every step of an untouched gradient is black.
    MK2Gradient fresh;
    EXPECT_EQ(fresh.Steps(3), QList<QColor>(3, QColor(0, 0, 0)));

    MK2Gradient g;
    g.StartColor = grey(255);
    g.EndColor = grey(221);
    // For every count from 1 to 300 the list has exactly count entries, starts on the start
    // colour, and its red never rises from one step to the next.
    for (int count = 1; count <= 300; ++count) {
        const QList<QColor> steps = g.Steps(count);
        ASSERT_EQ(steps.size(), count);
        EXPECT_EQ(steps.first(), grey(255));
        // The last entry is (count - 1)/count of the way: above 222 up to 33 steps; from 35
        // steps on the exact value lies below 222 and truncates to the end colour.
        EXPECT_GE(steps.last().red(), count <= 33 ? 222 : 221) << count;
        if (count >= 35) {
            EXPECT_EQ(steps.last(), grey(221)) << count;
        }
        for (int i = 1; i < count; ++i)
            ASSERT_LE(steps[i].red(), steps[i - 1].red());
    }
}

TEST(PictureAndMask, UpperHalfIsTheImageLowerHalfTheMask)
{
    // The top 32 rows are the picture, with red following x and green following y. The bottom 32
    // rows are a grey ramp across x, so the mask value in column x is x·8.
    QImage source(32, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x)
            source.setPixel(x, y, y < 32 ? qRgb(x * 8, y * 8, 77) : qRgb(x * 8, x * 8, x * 8));
    const QImage result = QZGraphics::PictureAndMask(source);
    ASSERT_EQ(result.size(), QSize(32, 32));
    EXPECT_TRUE(result.hasAlphaChannel());
    // Each result pixel keeps the upper half's colour and takes alpha 255 minus the mask's grey.
    // For example, column 31's mask of 248 leaves alpha 7.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb p = result.pixel(x, y);
            ASSERT_EQ(qRgb(qRed(p), qGreen(p), qBlue(p)), qRgb(x * 8, y * 8, 77));
            // Black mask is opaque, white transparent, grey between.
            ASSERT_EQ(qAlpha(p), 255 - x * 8);
        }
    }
    EXPECT_EQ(source.pixel(0, 40), qRgb(0, 0, 0)); // the source is untouched
}

TEST(PictureAndMask, OddHeightKeepsTheMaskInsideAndNoPictureGivesNone)
{
    // Five rows give a result 5/2 = 2 rows high. Only rows 2 and 3 are black, and both result rows
    // come out opaque, so the mask is read from row 2 on, right below the picture, and the fifth
    // row is left out.
    QImage source(3, 5, QImage::Format_RGB32);
    source.fill(qRgb(255, 255, 255));
    for (int x = 0; x < 3; ++x) {
        source.setPixel(x, 2, qRgb(0, 0, 0));
        source.setPixel(x, 3, qRgb(0, 0, 0));
    }
    const QImage result = QZGraphics::PictureAndMask(source);
    ASSERT_EQ(result.size(), QSize(3, 2));
    EXPECT_EQ(qAlpha(result.pixel(1, 0)), 255);
    EXPECT_EQ(qAlpha(result.pixel(1, 1)), 255);

    // A null image gives a null result, and so does a one-row image, whose half-height is zero.
    EXPECT_TRUE(QZGraphics::PictureAndMask(QImage()).isNull());
    EXPECT_TRUE(QZGraphics::PictureAndMask(QImage(4, 1, QImage::Format_RGB32)).isNull());
}

}
