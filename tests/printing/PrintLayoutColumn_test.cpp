// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintTestKit.h"
#include "TextRecorder.h"
#include "printing/PrintLayoutColumn.h"
#include "printing/PrintLayoutTextBlock.h"
#include "printing/TavlinPrintLayout.h"

#include <QImage>
#include <QPainter>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Blocks of n lines each (n lines of 12-point text).
class Blocks {
public:
    // Appends a 12-point block of `lines` text lines with alignment 1 and the given identifier,
    // and returns a pointer to it. The pointer stays valid for as long as this Blocks object
    // lives.
    PrintLayoutTextBlock* add(int lines, const QString& id = QStringLiteral("memo"))
    {
        // A deque never moves its existing elements on emplace_back, unlike a vector. The raw
        // pointers in mList and in the tests depend on that.
        mStore.emplace_back();
        PrintLayoutTextBlock& b = mStore.back();
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text << QStringLiteral("line %1").arg(i);
        b.Text = text.join(QLatin1Char('\r'));
        b.TextSize = 12;
        b.Alignment = 1;
        b.identifier = id;
        mList.push_back(&b);
        return &b;
    }
    // Returns the height the block measures at width minus 18, so the default 576 measures at 558;
    // the measured width is discarded.
    static int32_t height(PrintLayoutTextBlock* b, int32_t width = 576)
    {
        int32_t w = 0, h = 0;
        b->measure(w, h, width - 18);
        return h;
    }
    // Returns a copy of the pointers in the order they were added, which is the order appendItems
    // receives them.
    PrintLayoutColumn::Blocks all() const { return mList; }

private:
    std::deque<PrintLayoutTextBlock> mStore;
    std::vector<PrintLayoutTextBlock*> mList;
};

// Only Width and Height are set; every other column field keeps its default.
PrintLayoutColumn sized(int32_t height, int32_t width = 576)
{
    PrintLayoutColumn c;
    c.Width = width;
    c.Height = height;
    return c;
}

// Copies the blocks into a QList so EXPECT_EQ can compare them with a QList literal.
QList<PrintLayoutTextBlock*> list(PrintLayoutColumn::Blocks blocks)
{
    return QList<PrintLayoutTextBlock*>(blocks.begin(), blocks.end());
}

}

TEST(PrintLayoutColumn, BlockEndingExactlyOnTheBottomFits)
{
    Blocks blocks;
    auto* a = blocks.add(10);
    auto* b = blocks.add(5);
    // The column height is the exact sum 18 + height(a) + 7 + height(b), so b's bottom lands on
    // the column's last point and still counts as fitting.
    auto column = sized(18 + Blocks::height(a) + 7 + Blocks::height(b));
    column.appendItems(blocks.all());
    EXPECT_EQ(column.TextBlock, (QList<PrintLayoutTextBlock*>{a, b}));
    EXPECT_FALSE(column.Clipping);
    EXPECT_TRUE(column.BlockOverflow.empty());

    // One point less than that sum pushes b out, and losing it sets Clipping.
    auto oneShort = sized(18 + Blocks::height(a) + 7 + Blocks::height(b) - 1);
    oneShort.appendItems(blocks.all());
    EXPECT_EQ(oneShort.TextBlock, QList<PrintLayoutTextBlock*>{a});
    EXPECT_TRUE(oneShort.Clipping);
}

// Once a block does not fit, every later one goes on with it: print order never changes.
TEST(PrintLayoutColumn, NoBackFillingAfterTheFirstBlockThatDoesNotFit)
{
    Blocks blocks;
    auto* big = blocks.add(30);
    auto* tall = blocks.add(10);
    auto* small = blocks.add(1);
    // There is room for big, then small, plus 2 spare points, but not for tall. Small stays in
    // overflow behind tall, so it is not pulled forward.
    auto column = sized(18 + Blocks::height(big) + 7 + Blocks::height(small) + 2);
    column.appendItems(blocks.all());
    EXPECT_EQ(column.TextBlock, QList<PrintLayoutTextBlock*>{big});
    EXPECT_TRUE(column.Clipping);
    EXPECT_EQ(list(column.BlockOverflow), (QList<PrintLayoutTextBlock*>{tall, small}));
}

// A hundred 3-line blocks are more than two half-page columns hold. Items fills first, its
// overflow column takes the next blocks, and the blocks neither column takes stay in left's
// BlockOverflow.
TEST(PrintLayoutColumn, FoldedChainFillsRightThenLeftThenKeepsTheRest)
{
    Blocks blocks;
    for (int i = 0; i < 100; ++i)
        blocks.add(3);
    TavlinPrintLayout page;
    auto* left = page.addColumn(QStringLiteral("page2"));
    auto* items = page.addColumn(QStringLiteral("items"));
    // Linking the columns makes appendItems on items carry on into left once items is full.
    items->overflow = left;
    page.setupColumnsForDraw(QSize(576, 720));
    EXPECT_EQ(items->Width, 288);
    // Starting from an empty chain; the end of the test shows that removeAllObjects on items also
    // empties left.
    items->removeAllObjects();
    items->appendItems(blocks.all());

    const auto all = blocks.all();
    ASSERT_FALSE(items->TextBlock.isEmpty());
    ASSERT_FALSE(left->TextBlock.isEmpty());
    EXPECT_EQ(items->TextBlock.first(), all[0]);
    // Left starts with the block right after items' last one, so print order holds across the
    // fold.
    EXPECT_EQ(left->TextBlock.first(), all[size_t(items->TextBlock.size())]);
    EXPECT_FALSE(items->Clipping);
    EXPECT_TRUE(left->Clipping);
    EXPECT_EQ(page.getClippingColumn(), left);
    // Every block is in exactly one place: items, left, or left's overflow. The count adds up to
    // 100, so none is lost or doubled.
    EXPECT_EQ(size_t(items->TextBlock.size() + left->TextBlock.size()) + left->BlockOverflow.size(),
              all.size());
    EXPECT_EQ(left->BlockOverflow.front(),
              all[size_t(items->TextBlock.size() + left->TextBlock.size())]);

    // Emptying the chain empties both and clears the mark.
    items->removeAllObjects();
    EXPECT_TRUE(items->TextBlock.isEmpty());
    EXPECT_TRUE(left->TextBlock.isEmpty());
    EXPECT_FALSE(left->Clipping);
}

// A block taller than the column can ever hold stands alone in an empty column (cut off when
// painted), so a new page always takes something.
TEST(PrintLayoutColumn, BlockTallerThanAnEmptyColumnStandsAlone)
{
    Blocks blocks;
    auto* huge = blocks.add(80);
    auto* next = blocks.add(1);
    // The test relies on 80 lines measuring taller than 702. This assertion stops it passing
    // without exercising that case if the font metrics shrink.
    ASSERT_GT(Blocks::height(huge), 702);
    auto column = sized(720);
    column.appendItems(blocks.all());
    EXPECT_EQ(column.TextBlock, QList<PrintLayoutTextBlock*>{huge});
    EXPECT_EQ(list(column.BlockOverflow), QList<PrintLayoutTextBlock*>{next});

    // A column that already holds something passes it on instead.
    Blocks later;
    auto* first = later.add(1);
    auto* huge2 = later.add(80);
    auto second = sized(720);
    // The column already holds `first`, so huge2 goes to overflow instead of standing alone here.
    second.appendItems(later.all());
    EXPECT_EQ(second.TextBlock, QList<PrintLayoutTextBlock*>{first});
    EXPECT_EQ(list(second.BlockOverflow), QList<PrintLayoutTextBlock*>{huge2});

    // The painted block stops at the column's bottom.
    QImage image(576, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        // The column is painted at (18, 18). Every pixel from row 720 to the bottom of the 800-row
        // image must then stay white.
        column.Paint(p, 18, 18);
    }
    for (int y = 720; y < 800; ++y)
        for (int x = 0; x < 576; ++x)
            ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

TEST(PrintLayoutColumn, UnsizedColumnPlacesNothing)
{
    Blocks blocks;
    blocks.add(1);
    // A default column has no width or height set, so even a one-line block cannot be placed. It
    // lands in overflow and the column reports Clipping.
    PrintLayoutColumn column;
    column.appendItems(blocks.all());
    EXPECT_TRUE(column.TextBlock.isEmpty());
    EXPECT_TRUE(column.Clipping);
    EXPECT_EQ(column.BlockOverflow.size(), 1u);
}

// An empty 720-high column draws 27 filler lines, the first at 43 and the last at 719, from x
// to x + Width - 25, in black.
TEST(PrintLayoutColumn, FillerLinesOfAnEmptyColumn)
{
    auto column = sized(720);
    // NotesFiller turns on the filler lines. There are no blocks, so they run from the top of the
    // column.
    column.NotesFiller = true;
    QImage image(600, 760, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setPen(Qt::red); // the lines are black whatever the painter held
        column.Paint(p, 18, 18);
    }
    // Collects every non-white row along x = 300, which lies inside the lines' horizontal extent.
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(300, y) != qRgb(255, 255, 255))
            rows.append(y);
    ASSERT_EQ(rows.size(), 27);
    EXPECT_EQ(rows.first(), 43);
    EXPECT_EQ(rows.last(), 719);
    for (int y : rows)
        EXPECT_EQ(image.pixel(300, y), qRgb(0, 0, 0));
    // Checks the horizontal ends: x = 20 is inked, and x = 568, which is 18 + 576 - 25 - 1, is the
    // last inked point. Four points further right, at x = 572, is white.
    EXPECT_NE(image.pixel(18 + 2, 43), qRgb(255, 255, 255));
    EXPECT_NE(image.pixel(18 + 576 - 25 - 1, 43), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(18 + 576 - 25 + 3, 43), qRgb(255, 255, 255));
}

// Filler lines start 32 points below the last block's bottom (7 + 5 + 20).
TEST(PrintLayoutColumn, FillerLinesStartBelowTheLastBlock)
{
    Blocks blocks;
    auto* b = blocks.add(2);
    auto column = sized(720);
    column.NotesFiller = true;
    // A single 2-line block, so the filler starts below it rather than at the column top.
    column.appendItems(blocks.all());
    QImage image(600, 760, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        column.Paint(p, 18, 18);
    }
    // Scans down x = 500, right of the block's short left-aligned lines, so the first ink found
    // belongs to a filler line.
    int first = -1;
    for (int y = 0; y < image.height() && first < 0; ++y)
        if (image.pixel(500, y) != qRgb(255, 255, 255))
            first = y;
    // With a block height h, the first filler row is expected at 50 + h: 18 for the painting
    // offset plus the 32-point gap.
    EXPECT_EQ(first, 18 + Blocks::height(b) + 32);
}

// Item titles get a square in their own colour; suppressed colour gives black squares.
TEST(PrintLayoutColumn, TitleSquaresTakeTheTitlesColour)
{
    Blocks blocks;
    auto* red = blocks.add(1, QStringLiteral("title"));
    // A LeftMargin of -1 asks for the automatic indent, the same value the text block tests use.
    red->LeftMargin = -1;
    red->TextColor = QColor(220, 0, 0);
    auto* memo = blocks.add(1, QStringLiteral("memo"));
    auto* green = blocks.add(1, QStringLiteral("title"));
    green->LeftMargin = -1;
    green->TextColor = QColor(0, 160, 0);
    // The memo block sits between the two titles only to shift green's position. It is not checked
    // itself.
    Q_UNUSED(memo);
    // A pale colour's square keeps it, though the title's text prints darker.
    auto* pale = blocks.add(1, QStringLiteral("title"));
    pale->LeftMargin = -1;
    pale->TextColor = QColor(190, 250, 190);
    auto column = sized(720);
    column.appendItems(blocks.all());

    // Repaints the whole column on every call, so a SuppressColor change made between calls is
    // seen. It finds the block's top by starting at 18 and adding height + 7 for each block above
    // it.
    auto squareColour = [&](PrintLayoutTextBlock* block) {
        QImage image(576, 720, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        column.Paint(p, 18, 18);
        p.end();
        int y = 18;
        for (PrintLayoutTextBlock* b : column.TextBlock) {
            if (b == block)
                break;
            y += Blocks::height(b) + 7;
        }
        // The square's left edge, half way down.
        return image.pixelColor(18, y + 5);
    };
    EXPECT_EQ(squareColour(red), QColor(220, 0, 0));
    EXPECT_EQ(squareColour(green), QColor(0, 160, 0));
    EXPECT_EQ(squareColour(pale), QColor(190, 250, 190));
    // Suppressing colour on red and green is expected to turn their squares black.
    red->SuppressColor = true;
    green->SuppressColor = true;
    EXPECT_EQ(squareColour(red), QColor(Qt::black));
    EXPECT_EQ(squareColour(green), QColor(Qt::black));
}

TEST(TavlinPrintLayout, PageWithoutColumns)
{
    TavlinPrintLayout page;
    // A page with no columns reports no clipping and no clipping column, and Draw on it must not
    // fail.
    EXPECT_FALSE(page.isClipping());
    EXPECT_EQ(page.getClippingColumn(), nullptr);
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    page.Draw(p);
}

TEST(TavlinPrintLayout, FoldedColumnsAreHalfWideSecondAt306)
{
    Blocks blocks;
    auto* first = blocks.add(1, QStringLiteral("title"));
    // LeftMargin 0 keeps the title's square on its column's left edge, so the square shows where
    // that column starts.
    first->LeftMargin = 0;
    TavlinPrintLayout page;
    auto* left = page.addColumn(QStringLiteral("page2"));
    auto* right = page.addColumn(QStringLiteral("items"));
    // Columns are set up on a 576x720 page, and each is asserted to be 288 wide and 720 high.
    page.setupColumnsForDraw(QSize(576, 720));
    EXPECT_EQ(left->Width, 288);
    EXPECT_EQ(left->Height, 720);
    right->appendItems(blocks.all());
    QImage image(576, 720, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        page.Draw(p);
    }
    // The title's square marks the right column's left edge.
    EXPECT_EQ(image.pixel(306, 24), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(305, 24), qRgb(255, 255, 255));
}

// A block taller than its column prints the lines that fit whole and nothing of the next.
TEST(PrintLayoutColumn, ABlockCutAtTheBottomEndsWithAWholeLine)
{
    // These are the metrics of the default 12-point font the blocks use; they serve to check where
    // the last drawn line ends.
    const QFontMetricsF fm(PrintLayoutTextBlock::FontMetricsFor(QString(), 12, false).font);
    // Three column heights, so the cut-off point falls at different places between lines.
    for (const int32_t height : {720, 500, 333}) {
        SCOPED_TRACE(height);
        Blocks blocks;
        blocks.add(80);
        auto column = sized(height);
        column.appendItems(blocks.all());
        ASSERT_EQ(column.TextBlock.size(), 1);
        TextRecorder recorder(QSize(576, 800));
        {
            QPainter p(&recorder);
            column.Paint(p, 18, 18);
        }
        // Finds the lowest baseline among all recorded text draws, along with its text for the
        // failure message.
        double last = -1;
        QString lastText;
        for (const TextRecorder::Text& t : recorder.texts) {
            if (t.at.y() > last) {
                last = t.at.y();
                lastText = t.text;
            }
        }
        ASSERT_GT(last, 0);
        // The last line's descent must end within the column, allowing half a point for rounding.
        // One more line spacing would have passed the bottom.
        EXPECT_LE(last + fm.descent(), height + 0.5) << qPrintable(lastText);
        // The next line would not have fitted.
        EXPECT_GT(last + fm.descent() + fm.lineSpacing(), height) << qPrintable(lastText);
    }
}
