// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlsTestKit.h"
#include "controls/QZGraphics.h"
#include "controls/QZToolbarItem.h"
#include "controls/QZToolbarKit.h"
#include "framework/NumberKit.h"

#include <QFontMetricsF>

namespace {

using ControlsTest::rgbAt;
using ControlsTest::solidPicture;

// Opens the derivations and counts them.
class ProbeItem : public QZToolbarItem {
public:
    // Incremented on every DrawPressed call; DerivesEachIconOnceAndSetIconRules uses it to tell
    // whether the item reuses its derived pressed icon or derives it again.
    int pressedMade = 0;
    int disabledMade = 0;

    // Forwards to the base derivation unchanged, so the pixel tests check the real pressed output
    // while the call is counted.
    QImage DrawPressed(const QImage& p) override
    {
        ++pressedMade;
        return QZToolbarItem::DrawPressed(p);
    }
    QImage DrawDisabled(const QImage& p) override
    {
        ++disabledMade;
        return QZToolbarItem::DrawDisabled(p);
    }
};

// Measures on a 1 by 1 ARGB image so the metrics are those of an image paint device, which is what
// Draw paints on in these tests; the advance is rounded to an int by NumberKit::RealToInt.
int labelWidth(const QString& text)
{
    QImage scratch(1, 1, QImage::Format_ARGB32);
    return NumberKit::RealToInt(
        QFontMetricsF(QZToolbarItem::LabelFont(), &scratch).horizontalAdvance(text));
}

// A label at least minWidth wide in the label font.
QString labelOfWidthAtLeast(int minWidth)
{
    QString label = QStringLiteral("W");
    // Grows one 'W' at a time, so the result is the shortest run of 'W's that reaches minWidth.
    while (labelWidth(label) < minWidth)
        label += QLatin1Char('W');
    return label;
}

// A white background, so any pixel that is not white was painted by the item.
QImage canvas(int w = 240, int h = 60)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

TEST(QZToolbarKit, LabelFontFollowsTheSystemVersion)
{
    struct Case {
        bool ok;
        int version;
        const char* font;
        int size;
    };
    // The 0x9FF and 0xA00 rows sit on either side of the point where SmallSystem with size 0 takes
    // over from Helvetica 11; when ok is false the version is ignored and the result is Helvetica
    // 11 even for 0x1039.
    const Case cases[] = {
        {true, 0x1039, "SmallSystem", 0}, {true, 0xA00, "SmallSystem", 0},
        {true, 0x922, "Helvetica", 11},   {true, 0x9FF, "Helvetica", 11},
        {false, 0x1039, "Helvetica", 11},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QZToolbarKit::LabelTextFontFor(c.ok, c.version), QString::fromLatin1(c.font))
            << std::hex << c.version;
        EXPECT_EQ(QZToolbarKit::LabelTextSizeFor(c.ok, c.version), c.size) << std::hex << c.version;
    }
    // This platform answers with a modern version.
    EXPECT_EQ(QZToolbarKit::QZToolbarLabelTextFont(), QStringLiteral("SmallSystem"));
    EXPECT_EQ(QZToolbarKit::QZToolbarLabelTextSize(), 0);
}

TEST(QZToolbarItem, WidthPerDisplayMode)
{
    QZToolbarItem item;
    item.setIcon(solidPicture(32, 32, Qt::red));
    item.Label = labelOfWidthAtLeast(45);
    const int lw = labelWidth(item.Label);
    // The label is at least 45 wide, wider than the 32-pixel icon, so modes 0, 1 and 3 take the
    // label width.
    for (int mode : {0, 1, 3})
        EXPECT_EQ(item.WidthForDisplayMode(mode), lw) << mode;
    // Mode 2 is as wide as the icon and mode 4 is a fixed 20; an unknown mode such as 7 is sized
    // like modes 0, 1 and 3.
    EXPECT_EQ(item.WidthForDisplayMode(2), 32);
    EXPECT_EQ(item.WidthForDisplayMode(4), 20);
    EXPECT_EQ(item.WidthForDisplayMode(7), lw);

    // With no label, modes 0, 1 and 3 fall back to the icon's 32, so the width behaves as the
    // larger of label and icon.
    item.Label.clear();
    for (int mode : {0, 1, 3})
        EXPECT_EQ(item.WidthForDisplayMode(mode), 32) << mode;

    // An item with no icon measures only its label, and 0 once the label is empty.
    QZToolbarItem bare;
    bare.Label = QStringLiteral("Go");
    EXPECT_EQ(bare.WidthForDisplayMode(1), labelWidth(bare.Label));
    bare.Label.clear();
    EXPECT_EQ(bare.WidthForDisplayMode(1), 0);
}

// Where each mode puts a 32 by 32 icon, found by its colour.
TEST(QZToolbarItem, IconPlacementPerMode)
{
    QZToolbarItem wideLabel;
    wideLabel.setIcon(solidPicture(32, 32, Qt::red));
    wideLabel.Label = labelOfWidthAtLeast(50);
    wideLabel.Left = 40;
    const int lw = labelWidth(wideLabel.Label);

    QImage image = canvas();
    {
        QPainter g(&image);
        wideLabel.Draw(g, 0, 1);
    }
    // The icon is centred over the label: with Left 40 and lw 50 this gives 40 + 25 - 16 = 49, and
    // the icon covers columns x to x + 31 and rows 6 to 37.
    const int x = NumberKit::RealToInt(40 + lw / 2.0 - 16.0);
    EXPECT_EQ(rgbAt(image, x, 6), QColor(Qt::red));
    EXPECT_EQ(rgbAt(image, x + 31, 37), QColor(Qt::red));
    EXPECT_EQ(rgbAt(image, x - 1, 6), QColor(Qt::white));
    EXPECT_EQ(rgbAt(image, x, 5), QColor(Qt::white));
    EXPECT_EQ(rgbAt(image, x + 32, 6), QColor(Qt::white));

    // A label narrower than the icon: the icon reaches left of the item's edge.
    QZToolbarItem narrow;
    narrow.setIcon(solidPicture(32, 32, Qt::blue));
    narrow.Label = QStringLiteral("i");
    narrow.Left = 40;
    const int nlw = labelWidth(narrow.Label);
    ASSERT_LT(nlw, 32);
    image = canvas();
    {
        QPainter g(&image);
        narrow.Draw(g, 0, 1);
    }
    // With "i" narrower than 32, for example nlw 4, nx = 40 + 2 - 16 = 26, which is left of Left;
    // the item's width is still the icon's 32.
    const int nx = NumberKit::RealToInt(40 + nlw / 2.0 - 16.0);
    EXPECT_LT(nx, 40);
    EXPECT_EQ(rgbAt(image, nx, 6), QColor(Qt::blue));
    EXPECT_EQ(rgbAt(image, nx - 1, 6), QColor(Qt::white));
    EXPECT_EQ(narrow.WidthForDisplayMode(1), 32);

    // Mode 2: at Left, top 4. Mode 4: 16 by 16 at Left + 8, top 6.
    image = canvas();
    {
        QPainter g(&image);
        wideLabel.Draw(g, 0, 2);
    }
    // Mode 2 puts the full 32 by 32 icon at columns 40 to 71 and rows 4 to 35, whatever the label
    // width.
    EXPECT_EQ(rgbAt(image, 40, 4), QColor(Qt::red));
    EXPECT_EQ(rgbAt(image, 71, 35), QColor(Qt::red));
    EXPECT_EQ(rgbAt(image, 39, 4), QColor(Qt::white));
    EXPECT_EQ(rgbAt(image, 40, 3), QColor(Qt::white));

    image = canvas();
    {
        QPainter g(&image);
        wideLabel.Draw(g, 0, 4);
    }
    // Mode 4 scales the icon to 16 by 16, covering columns 48 to 63 and rows 6 to 21.
    EXPECT_EQ(rgbAt(image, 48, 6), QColor(Qt::red));
    EXPECT_EQ(rgbAt(image, 63, 21), QColor(Qt::red));
    EXPECT_EQ(rgbAt(image, 64, 21), QColor(Qt::white));
    EXPECT_EQ(rgbAt(image, 63, 22), QColor(Qt::white));
    EXPECT_EQ(rgbAt(image, 47, 6), QColor(Qt::white));
}

TEST(QZToolbarItem, ModesWithoutIconAndMode0DrawsNothing)
{
    QZToolbarItem item;
    item.setIcon(solidPicture(32, 32, Qt::red));
    item.Label = QStringLiteral("Print List");
    item.Left = 20;
    // Modes 0 and 3 and the unknown mode 9 never paint the icon; only mode 3 paints anything at
    // all.
    for (int mode : {0, 3, 9}) {
        QImage image = canvas();
        {
            QPainter g(&image);
            item.Draw(g, 0, mode);
        }
        bool anyRed = false;
        bool anyInk = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                anyRed |= rgbAt(image, x, y) == QColor(Qt::red);
                anyInk |= rgbAt(image, x, y) != QColor(Qt::white);
            }
        EXPECT_FALSE(anyRed) << mode;
        EXPECT_EQ(anyInk, mode == 3) << mode; // mode 3 draws the label only
    }
}

// The label sits with its baseline half a line above the bottom; pressed adds a grey
// shadow one pixel lower; disabled is grey.
TEST(QZToolbarItem, LabelInkPerState)
{
    QZToolbarItem item;
    item.Label = QStringLiteral("Print");
    item.Left = 10;
    const QFontMetricsF fm(QZToolbarItem::LabelFont(), nullptr);
    struct Ink {
        int darkest = 255;
        int lowestRow = -1;
    };
    // Draws the label alone in mode 3 and records the darkest grey and the lowest row with grey
    // under 250, so anti-aliased fringes that are almost white are ignored.
    const auto draw = [&](int state) {
        QImage image = canvas(120, 60);
        {
            QPainter g(&image);
            item.Draw(g, state, 3);
        }
        Ink ink;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x) {
                const int v = qGray(image.pixel(x, y));
                if (v < 250) {
                    ink.darkest = qMin(ink.darkest, v);
                    ink.lowestRow = qMax(ink.lowestRow, y);
                }
            }
        return ink;
    };
    const Ink normal = draw(0);
    const Ink pressed = draw(1);
    const Ink disabled = draw(2);
    QImage scratch(1, 1, QImage::Format_ARGB32);
    // Rounded the same way as the item's layout, for example a line spacing of 15 on a 60-pixel
    // canvas gives 60 - 7.5 = 52.5, which rounds to one int.
    const int baseline = NumberKit::RealToInt(
        60 - QFontMetricsF(QZToolbarItem::LabelFont(), &scratch).lineSpacing() / 2.0);
    // "Print" has no descender: its ink ends on the row above the baseline.
    EXPECT_EQ(normal.lowestRow, baseline - 1);
    // The pressed shadow, one pixel lower, moves the lowest inked row down onto the baseline row.
    EXPECT_EQ(pressed.lowestRow, baseline);
    EXPECT_LT(normal.darkest, 60);
    // A disabled label is mid-grey: darker than 160 but never reaching the near-black of the
    // normal label.
    EXPECT_GE(disabled.darkest, 95);
    EXPECT_LT(disabled.darkest, 160);
}

TEST(QZToolbarItem, PressedIconPixels)
{
    ProbeItem item;
    QImage p(32, 32, QImage::Format_ARGB32);
    p.fill(qRgba(255, 255, 255, 255));
    p.setPixel(0, 0, qRgba(200, 100, 50, 255));
    p.setPixel(31, 31, qRgba(255, 255, 254, 255));
    p.setPixel(5, 7, qRgba(10, 20, 30, 90)); // partly masked: the outline stays
    const QImage pressed = item.DrawPressed(p);
    ASSERT_EQ(pressed.size(), QSize(32, 32));
    // Pressing scales each channel by 0.6 and truncates: 200, 100 and 50 become 120, 60 and 30,
    // and 254 becomes 152.
    EXPECT_EQ(pressed.pixel(0, 0), qRgba(120, 60, 30, 255));
    EXPECT_EQ(pressed.pixel(31, 31), qRgba(153, 153, 152, 255));
    // Pure white is left as it is, but 255, 255, 254 is darkened like any colour.
    EXPECT_EQ(pressed.pixel(10, 10), qRgba(255, 255, 255, 255));
    // A partly transparent pixel keeps its alpha of 90 and has only its colour scaled: 10, 20 and
    // 30 become 6, 12 and 18.
    EXPECT_EQ(pressed.pixel(5, 7), qRgba(6, 12, 18, 90));
}

TEST(QZToolbarItem, DisabledIconLightensTheMask)
{
    ProbeItem item;
    // Mask greys under 150 are raised to 150, and greys at or above it are kept, while the RGB
    // colour stays 40, 80, 120.
    const int maskGreys[] = {0, 149, 150, 200, 255};
    const int expected[] = {150, 150, 150, 200, 255};
    QImage p(32, 32, QImage::Format_ARGB32);
    p.fill(qRgba(40, 80, 120, 255));
    for (int i = 0; i < 5; ++i)
        p.setPixel(i, 3, qRgba(40, 80, 120, QZGraphics::AlphaForMaskGrey(maskGreys[i])));
    const QImage disabled = item.DrawDisabled(p);
    for (int i = 0; i < 5; ++i) {
        const QRgb px = disabled.pixel(i, 3);
        EXPECT_EQ(QZGraphics::MaskGrey(px), expected[i]) << maskGreys[i];
        EXPECT_EQ(qRgb(qRed(px), qGreen(px), qBlue(px)), qRgb(40, 80, 120));
    }
}

TEST(QZToolbarItem, DerivedIconsAre32SquareAndKeepTransparentSetting)
{
    ProbeItem item;
    // A 40 by 48 source is still turned into a 32 by 32 derived icon.
    QImage big = solidPicture(40, 48, QColor(10, 10, 10));
    big.setText("Transparent", "1");
    const QImage pressed = item.DrawPressed(big);
    EXPECT_EQ(pressed.size(), QSize(32, 32));
    // CreatePressedIcon stores the result in slot 1, which keeps the source's "Transparent" text
    // entry.
    item.CreatePressedIcon(big);
    EXPECT_EQ(item.Icon(1).text("Transparent"), QStringLiteral("1"));

    // A smaller icon leaves the rest clear.
    const QImage small = item.DrawDisabled(solidPicture(16, 16, QColor(10, 10, 10)));
    EXPECT_EQ(small.size(), QSize(32, 32));
    // The 16 by 16 source fills only the top-left corner: (20, 20) stays fully transparent, while
    // (15, 15), its last pixel, carries the disabled alpha.
    EXPECT_EQ(qAlpha(small.pixel(20, 20)), 0);
    EXPECT_EQ(qAlpha(small.pixel(15, 15)), 105);
}

TEST(QZToolbarItem, DerivesEachIconOnceAndSetIconRules)
{
    ProbeItem item;
    item.setIcon(solidPicture(32, 32, Qt::red));
    QImage image = canvas();
    QPainter g(&image);
    // The normal state draws the picture as set and derives nothing.
    item.Draw(g, 0, 1);
    EXPECT_EQ(item.pressedMade + item.disabledMade, 0);
    item.Draw(g, 1, 1);
    item.Draw(g, 1, 1);
    // The disabled icon, made once for mode 2, is reused by mode 1, and the second pressed draw
    // reuses slot 1.
    item.Draw(g, 2, 2);
    item.Draw(g, 2, 1);
    EXPECT_EQ(item.pressedMade, 1);
    EXPECT_EQ(item.disabledMade, 1);

    // A new picture keeps the derived icons; no picture drops them all.
    item.setIcon(solidPicture(32, 32, Qt::green));
    EXPECT_FALSE(item.Icon(1).isNull());
    EXPECT_FALSE(item.Icon(2).isNull());
    // A null picture clears all four slots 0 to 3, derived icons included.
    item.setIcon(QImage());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(item.Icon(i).isNull()) << i;
}

TEST(QZToolbarItem, NoIconOrClosedItemDrawsOnlyItsLabel)
{
    QZToolbarItem item;
    item.Label = QStringLiteral("Info");
    QImage image = canvas();
    {
        QPainter g(&image);
        // With no icon, every state and mode combination is drawn without a pressed icon being
        // derived.
        for (int state : {0, 1, 2})
            for (int mode : {0, 1, 2, 3, 4})
                item.Draw(g, state, mode);
    }
    EXPECT_TRUE(item.Icon(1).isNull());

    item.setIcon(solidPicture(32, 32, Qt::red));
    // Close drops the picture, so the later pressed and disabled draws have no icon to derive
    // from, and the width falls back to the label.
    item.Close();
    EXPECT_TRUE(item.Icon(0).isNull());
    image = canvas();
    QPainter g(&image);
    item.Draw(g, 1, 1);
    item.Draw(g, 2, 4);
    EXPECT_EQ(item.WidthForDisplayMode(1), labelWidth(item.Label));
}

}
