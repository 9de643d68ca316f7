// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintTestKit.h"
#include "framework/ContrastKit.h"
#include "TextRecorder.h"
#include "printing/PrintLayoutTextBlock.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

int32_t heightOf(PrintLayoutTextBlock& b, int32_t maxWidth)
{
    int32_t w = 0, h = 0;
    b.measure(w, h, maxWidth);
    return h;
}

PrintLayoutTextBlock block(const QString& text, int32_t size, int32_t alignment = 1,
                           int32_t leftMargin = 0)
{
    PrintLayoutTextBlock b;
    b.Text = text;
    b.TextSize = size;
    b.Alignment = alignment;
    b.LeftMargin = leftMargin;
    return b;
}

// The lowest row with ink in a picture painted on white; -1 when none.
int lowestInk(const QImage& image)
{
    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 200)
                return y;
        }
    }
    return -1;
}

QImage painted(PrintLayoutTextBlock& b, int32_t maxWidth, QSize size = QSize(576, 720))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    b.Paint(p, 0, 0, maxWidth);
    return image;
}

const QString kLong = QStringLiteral(
    "The quick brown fox jumps over the lazy dog while the committee argues about the colour "
    "of the bicycle shed and nobody remembers who ordered the paint in the first place.");

}

TEST(PrintLayoutTextBlock, AutomaticIndentIsFixedAtTheFirstMeasure)
{
    auto big = block(QStringLiteral("Title"), 18, 1, -1);
    heightOf(big, 558);
    const int32_t indent18 = big.LeftMargin;
    EXPECT_EQ(indent18, 2 * PrintLayoutTextBlock::FontMetricsFor(QString(), 18, false).textHeight);
    big.TextSizeOffset = 8;
    heightOf(big, 558);
    EXPECT_EQ(big.LeftMargin, indent18);

    auto small = block(QStringLiteral("Title"), 10, 1, -1);
    heightOf(small, 558);
    const int32_t indent10 = small.LeftMargin;
    EXPECT_LT(indent10, indent18);
    small.TextSizeOffset = 8;
    heightOf(small, 558);
    EXPECT_EQ(small.LeftMargin, indent10);
}

TEST(PrintLayoutTextBlock, MemoTakesItsTitlesIndent)
{
    auto title = block(QStringLiteral("Title"), 18, 1, -1);
    auto memo = block(QStringLiteral("memo"), 12, 1, -1);
    memo.AlignMargin = &title;
    heightOf(title, 558);
    heightOf(memo, 558);
    EXPECT_EQ(memo.LeftMargin, title.LeftMargin);
    EXPECT_GT(memo.LeftMargin,
              2 * PrintLayoutTextBlock::FontMetricsFor(QString(), 12, false).textHeight);
}

TEST(PrintLayoutTextBlock, AlignmentZeroReadsAsLeft)
{
    auto b = block(QStringLiteral("x"), 12, 0);
    heightOf(b, 558);
    EXPECT_EQ(b.Alignment, 1);
}

TEST(PrintLayoutTextBlock, HeightIsLinesPlusTopGap)
{
    const auto& m = PrintLayoutTextBlock::FontMetricsFor(QString(), 14, false);
    auto one = block(QStringLiteral("One line"), 14);
    auto empty = block(QString(), 14);
    auto three = block(QStringLiteral("a\rb\r\nc"), 14);
    const int32_t gap = m.textHeight - m.textAscent;
    EXPECT_EQ(heightOf(one, 558), m.textHeight + gap);
    // An empty text still takes one line, so the page memo keeps its place.
    EXPECT_EQ(heightOf(empty, 558), heightOf(one, 558));
    EXPECT_EQ(heightOf(three, 558), 3 * m.textHeight + gap);
}

TEST(PrintLayoutTextBlock, NarrowerWidthWrapsIntoMoreLines)
{
    auto b = block(kLong, 14);
    const int32_t wide = heightOf(b, 558);
    const int32_t narrow = heightOf(b, 200);
    EXPECT_GT(narrow, wide);
    // No width at all (a column not sized yet) still ends with some height.
    EXPECT_GT(heightOf(b, -18), 0);
}

// The lines drawn are the lines measured: the ink ends within the measured height, and a
// taller measure would have left blank space below.
TEST(PrintLayoutTextBlock, PaintStaysWithinItsMeasuredHeight)
{
    struct Case {
        QString text;
        int32_t size;
        int32_t alignment;
        int32_t maxWidth;
    };
    const QString wordy = kLong + QLatin1Char(' ') + kLong;
    const Case cases[] = {
        {kLong, 14, 1, 558},
        {kLong, 22, 1, 270},
        {wordy, 12, 1, 150},
        {kLong, 24, 2, 558},
        {QStringLiteral("A centred title"), 24, 2, 558},
        {QStringLiteral("Averyveryverylongwordwithoutanyspaceinsideitatallreallynone"), 20, 1, 200},
        {QStringLiteral("line one\rline two\rline three"), 16, 1, 558},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString() + " " + std::to_string(c.maxWidth));
        auto b = block(c.text, c.size, c.alignment);
        const int32_t h = heightOf(b, c.maxWidth);
        const QImage image = painted(b, c.maxWidth);
        const int ink = lowestInk(image);
        ASSERT_GE(ink, 0);
        EXPECT_LT(ink, h);
        const auto& m = PrintLayoutTextBlock::FontMetricsFor(QString(), c.size, false);
        // The last line's descent is all that lies between the ink and the block's bottom.
        EXPECT_GT(ink, h - m.textHeight);
        // Nothing is drawn right of the line's limit.
        QImage right = image.copy(c.maxWidth + 10, 0, 576 - c.maxWidth - 10, 720);
        EXPECT_EQ(lowestInk(right), -1);
    }
}

TEST(PrintLayoutTextBlock, CentredTextIsCentredOnTheWidth)
{
    auto b = block(QStringLiteral("Centre"), 24, 2);
    const QImage image = painted(b, 558);
    int left = 576, right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 200) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_NEAR((left + right) / 2.0, 279.0, 4.0);
}

TEST(PrintLayoutTextBlock, SuppressColorDrawsBlack)
{
    auto b = block(QStringLiteral("Coloured"), 24);
    b.TextColor = QColor(200, 0, 0);
    EXPECT_GT(PrintTestKit::ColouredPixels(painted(b, 558, QSize(200, 40))), 0);
    b.SuppressColor = true;
    EXPECT_EQ(PrintTestKit::ColouredPixels(painted(b, 558, QSize(200, 40))), 0);
}

// A pale label colour prints its text in a darker shade of the same hue that reads on the
// paper; a colour that reads already is printed as it is.
TEST(PrintLayoutTextBlock, TextInAPaleColourPrintsInADarkerShadeThatReads)
{
    const QColor white(Qt::white);
    const QColor colours[] = {QColor(190, 250, 190), QColor(190, 190, 250), QColor(0, 0, 160)};
    for (const QColor& colour : colours) {
        SCOPED_TRACE(colour.name().toStdString());
        auto b = block(QStringLiteral("Milk"), 24);
        b.TextColor = colour;
        const QImage image = painted(b, 558, QSize(200, 40));
        // The ink's core is the darkest pixel drawn.
        QColor ink = white;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.lightness() < ink.lightness())
                    ink = c;
            }
        }
        EXPECT_GE(ContrastKit::ContrastRatio(ink, white), ContrastKit::kReadable);
        EXPECT_NEAR(ink.hslHue(), colour.hslHue(), 3);
        if (ContrastKit::ContrastRatio(colour, white) >= ContrastKit::kReadable) {
            EXPECT_EQ(ink, colour);
        }
        EXPECT_EQ(b.TextColor, colour) << "the block keeps the label's colour";
    }
}

TEST(PrintLayoutTextBlock, TitleTextIsPlainText)
{
    auto b = block(QStringLiteral("<b>not bold</b> &amp;"), 14);
    int32_t w1 = 0, h1 = 0;
    b.measure(w1, h1, 1000);
    // Tags count as characters: wider than the words alone.
    auto words = block(QStringLiteral("not bold &"), 14);
    int32_t w2 = 0, h2 = 0;
    words.measure(w2, h2, 1000);
    EXPECT_GT(w1, w2 + 20);
}

// A text of megabytes is laid out only as far as a page reaches: it still measures taller
// than any page (so it stands alone on one), and it prints the very lines the first page of
// the whole text shows.
TEST(PrintLayoutTextBlock, AHugeTextIsLaidOutOnlyAsFarAsAPageReaches)
{
    const QString pageful = kLong.repeated(40);           // some pages at 14 points
    const QString huge = pageful + kLong.repeated(25000); // 4 million characters more
    for (const int32_t alignment : {1, 2, 3}) {
        SCOPED_TRACE(alignment);
        auto all = block(pageful, 14, alignment);
        auto cut = block(huge, 14, alignment);
        const int32_t full = heightOf(all, 558);
        ASSERT_GT(full, 720);
        const int32_t h = heightOf(cut, 558);
        EXPECT_GT(h, 720);
        EXPECT_LT(h, 3 * 720) << "the whole text was laid out";
        EXPECT_EQ(painted(cut, 558), painted(all, 558));

        TextRecorder recorder(QSize(576, 720));
        {
            QPainter p(&recorder);
            cut.Paint(p, 0, 0, 558);
        }
        EXPECT_LT(recorder.texts.size(), 200u) << "lines far below the page were drawn";
        EXPECT_LT(recorder.longestText(), 2000);
        EXPECT_TRUE(cut.Text == huge); // (never printed)
    }
}
