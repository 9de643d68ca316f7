// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintTestKit.h"
#include "printing/PrintComposition.h"

#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace PrintTestKit;

namespace {

const QColor kRed(220, 30, 30);
const QColor kBlue(30, 60, 220);

class PrintCompositionTest : public ::testing::Test {
protected:
    void build(const PrintComposition::RowStore& rows, bool useColor = true,
               const QString& memo = QString())
    {
        composition.buildBlocks(rows, labels, useColor, QStringLiteral("My Tavlin List"),
                                QStringLiteral("Monday, 1 March 2010"), memo);
    }
    void layOut(bool folded = false, bool filler = false, int32_t offset = 0)
    {
        composition.changeFont(QStringLiteral("System"), offset);
        composition.layOut(folded, filler);
    }
    QString pdf()
    {
        const QString path = dir.filePath(QStringLiteral("out%1.pdf").arg(++pdfCount));
        EXPECT_TRUE(PrintToPdf(composition, path));
        return path;
    }
    // Titles ("Item n") in the order the text shows them.
    static QList<int> itemNumbers(const QString& text)
    {
        QList<int> out;
        auto it = QRegularExpression(QStringLiteral("Item (\\d+)")).globalMatch(text);
        while (it.hasNext())
            out.append(it.next().captured(1).toInt());
        return out;
    }
    // Which page each block landed on, by the block's text.
    int pageOf(const QString& text) const
    {
        for (int p = 0; p < composition.pageCount(); ++p)
            for (const auto& column : composition.pages()[size_t(p)]->Column)
                for (PrintLayoutTextBlock* b : column->TextBlock)
                    if (b->Text == text)
                        return p;
        return -1;
    }

    QTemporaryDir dir;
    int pdfCount = 0;
    PrintComposition::LabelList labels{Label(1001, kRed), Label(1002, kBlue)};
    PrintComposition composition;
};

}

TEST_F(PrintCompositionTest, EmptyListGivesTheHeadersOnOnePage)
{
    build({});
    layOut();
    ASSERT_EQ(composition.objectList().size(), 3u);
    EXPECT_EQ(composition.objectList()[0]->identifier, "report_title");
    EXPECT_EQ(composition.objectList()[1]->identifier, "report_date");
    EXPECT_EQ(composition.objectList()[2]->identifier, "report_memo");
    EXPECT_EQ(composition.pageCount(), 1);
    // The empty memo header keeps its place on page 1.
    EXPECT_EQ(composition.pages()[0]->Column[0]->TextBlock.size(), 3);

    const QString path = pdf();
    EXPECT_EQ(PdfPageCount(path), 1);
    EXPECT_TRUE(PdfText(path).contains(QStringLiteral("My Tavlin List")));
    EXPECT_TRUE(PdfText(path).contains(QStringLiteral("Monday, 1 March 2010")));
}

TEST_F(PrintCompositionTest, BlockListFollowsTheRows)
{
    auto orphanLabel = Label(0, kBlue); // a damaged label without a number
    orphanLabel->getTag()->SetValue(QStringLiteral("refnum"), QString());
    labels.append(orphanLabel);
    build(Rows(
        {Item(QStringLiteral("red"), QStringLiteral("memo\rsecond line"), QStringLiteral("1001")),
         Item(QStringLiteral("spaces"), QStringLiteral("   "), QStringLiteral("1002")),
         Item(QStringLiteral("none"), QString(), QStringLiteral("0")),
         Item(QStringLiteral("missing"), QString(), QStringLiteral("4711"))}));
    const auto& blocks = composition.objectList();
    ASSERT_EQ(blocks.size(), 3u + 6u);
    struct Expect {
        QString id;
        QString text;
        int32_t size;
        QColor color;
    };
    const Expect expected[] = {
        {"title", "red", 18, kRed},       {"memo", "memo\rsecond line", 12, Qt::black},
        {"title", "spaces", 18, kBlue},   {"memo", "   ", 12, Qt::black},
        {"title", "none", 18, Qt::black}, {"title", "missing", 18, Qt::black},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const PrintLayoutTextBlock* b = blocks[3 + i];
        EXPECT_EQ(b->identifier, expected[i].id);
        EXPECT_EQ(b->Text, expected[i].text);
        EXPECT_EQ(b->TextSize, expected[i].size);
        EXPECT_EQ(b->TextColor, expected[i].color);
        EXPECT_EQ(b->LeftMargin, -1);
        EXPECT_FALSE(b->SuppressColor);
    }
    EXPECT_EQ(blocks[4]->AlignMargin, blocks[3]);
    EXPECT_EQ(blocks[6]->AlignMargin, blocks[5]);

    build(Rows({Item(QStringLiteral("red"), QString(), QStringLiteral("1001"))}), false);
    EXPECT_TRUE(composition.objectList()[3]->SuppressColor);
}

// Every page of the preview is one sheet of the PDF, in display order, with the headers on
// page 1 only and no blank sheet at the end.
TEST_F(PrintCompositionTest, PdfHasThePreviewsPagesInDisplayOrder)
{
    struct Case {
        int items;
        bool folded;
    };
    for (const Case c : {Case{30, false}, Case{100, false}, Case{100, true}, Case{7, true}}) {
        SCOPED_TRACE(testing::Message() << c.items << (c.folded ? " folded" : " full"));
        build(NumberedRows(c.items));
        layOut(c.folded);
        const QString path = pdf();
        ASSERT_EQ(PdfPageCount(path), composition.pageCount());
        if (c.items > 50) {
            EXPECT_GT(composition.pageCount(), 1);
        }

        QList<int> all;
        for (int p = 1; p <= composition.pageCount(); ++p) {
            const QString text = PdfText(path, p);
            EXPECT_FALSE(itemNumbers(text).isEmpty()) << "page " << p;
            EXPECT_EQ(text.contains(QStringLiteral("My Tavlin List")), p == 1) << "page " << p;
            EXPECT_EQ(text.contains(QStringLiteral("1 March 2010")), p == 1) << "page " << p;
            if (!c.folded)
                all += itemNumbers(text);
        }
        if (!c.folded) {
            QList<int> expected;
            for (int i = 0; i < c.items; ++i) {
                expected.append(i);
            }
            EXPECT_EQ(all, expected);
        }
    }
}

// A folded sheet reads right half, left half, then the next sheet's right half.
TEST_F(PrintCompositionTest, FoldedOrderRightHalfThenLeftHalf)
{
    build(NumberedRows(120));
    layOut(true);
    ASSERT_GE(composition.pageCount(), 2);
    const QString path = pdf();
    const QPointF origin = PdfOrigin();
    auto half = [&](int page, bool right) {
        const QRectF crop(origin.x() + (right ? 306 : 0), origin.y(), right ? 280 : 300, 730);
        return itemNumbers(PdfText(path, page, crop));
    };
    QList<int> flow;
    for (int p = 1; p <= composition.pageCount(); ++p) {
        const QList<int> right = half(p, true);
        const QList<int> left = half(p, false);
        if (p < composition.pageCount()) {
            EXPECT_FALSE(right.isEmpty());
            EXPECT_FALSE(left.isEmpty());
        }
        flow += right;
        flow += left;
    }
    QList<int> expected;
    for (int i = 0; i < 120; ++i)
        expected.append(i);
    EXPECT_EQ(flow, expected);
    // The headers head the right half of page 1.
    EXPECT_TRUE(PdfText(path, 1, QRectF(origin.x() + 306, origin.y(), 280, 100))
                    .contains(QStringLiteral("My Tavlin List")));
}

// A memo that does not fit moves to the next page, and every item after it goes along: later
// items that would still fit stay behind it.
TEST_F(PrintCompositionTest, LongMemoMovesOnWithTheItemsAfterIt)
{
    // How many plain items fill page 1.
    build(NumberedRows(60));
    layOut();
    const int onFirstPage = int(composition.pages()[0]->Column[0]->TextBlock.size()) - 3;
    ASSERT_GT(onFirstPage, 5);

    // The memo goes on an item three from the end of page 1; the three short items after it
    // would fit where the memo did not.
    const int withMemo = onFirstPage - 4;
    QStringList lines;
    for (int i = 0; i < 25; ++i)
        lines << QStringLiteral("memo line %1").arg(i);
    const QString longMemo = lines.join(QLatin1Char('\r'));
    QList<HTMLTag::Ptr> items;
    for (int i = 0; i < onFirstPage; ++i)
        items.append(Item(QStringLiteral("Item %1").arg(i), i == withMemo ? longMemo : QString()));
    build(Rows(items));
    layOut();
    ASSERT_EQ(composition.pageCount(), 2);
    EXPECT_EQ(pageOf(QStringLiteral("Item %1").arg(withMemo)), 0);
    EXPECT_EQ(pageOf(longMemo), 1);
    for (int i = withMemo + 1; i < onFirstPage; ++i)
        EXPECT_EQ(pageOf(QStringLiteral("Item %1").arg(i)), 1) << i;

    const QString path = pdf();
    ASSERT_EQ(PdfPageCount(path), 2);
    const QString page1 = PdfText(path, 1);
    EXPECT_EQ(itemNumbers(page1).last(), withMemo);
    EXPECT_FALSE(page1.contains(QStringLiteral("memo line 0")));
    const QString page2 = PdfText(path, 2);
    EXPECT_LT(page2.indexOf(QStringLiteral("memo line 24")),
              page2.indexOf(QStringLiteral("Item %1").arg(withMemo + 1)));
    EXPECT_EQ(itemNumbers(page2).first(), withMemo + 1);
}

// Printing always ends: a block taller than a page stands alone on its page, cut off, and
// the items after it follow on the next page.
TEST_F(PrintCompositionTest, OversizedBlocksEndAndStandAlone)
{
    const QString huge = QStringLiteral("word ").repeated(1000); // 5,000 characters
    struct Case {
        bool folded;
        int32_t offset;
        bool hugeHeader;
    };
    for (const Case c :
         {Case{false, 0, false}, Case{true, 8, false}, Case{true, 8, true}, Case{false, 8, true}}) {
        SCOPED_TRACE(testing::Message() << c.folded << " " << c.offset << " " << c.hugeHeader);
        build(Rows({Item(QStringLiteral("Item 0"), huge), Item(QStringLiteral("Item 1"), huge),
                    Item(QStringLiteral("Item 2"))}),
              true, c.hugeHeader ? huge : QString());
        layOut(c.folded, true, c.offset);
        ASSERT_LT(composition.pageCount(), 20);
        EXPECT_FALSE(composition.pages().back()->isClipping());
        // Every block is placed once, in order.
        std::vector<PrintLayoutTextBlock*> placed;
        for (const auto& page : composition.pages()) {
            // Folded flow order: "items" (right), then "page2" (left).
            for (auto it = page->Column.rbegin(); it != page->Column.rend(); ++it)
                for (PrintLayoutTextBlock* b : (*it)->TextBlock)
                    placed.push_back(b);
        }
        EXPECT_EQ(placed, composition.objectList());
        // Each huge memo has its column to itself.
        for (const auto& page : composition.pages())
            for (const auto& column : page->Column)
                for (PrintLayoutTextBlock* b : column->TextBlock) {
                    if (b->Text == huge && c.offset == 8) {
                        EXPECT_EQ(column->TextBlock.size(), 1);
                    }
                }
        const QString path = pdf();
        EXPECT_EQ(PdfPageCount(path), composition.pageCount());
        EXPECT_TRUE(PdfText(path, composition.pageCount()).contains(QStringLiteral("Item 2")));
    }
}

TEST_F(PrintCompositionTest, ColoursOnPaper)
{
    build(Rows({Item(QStringLiteral("Red item"), QString(), QStringLiteral("1001")),
                Item(QStringLiteral("Blue item"), QString(), QStringLiteral("1002")),
                Item(QStringLiteral("Plain item"))}));
    layOut(false, true);
    {
        const QImage page = PdfPage(pdf(), 1);
        ASSERT_FALSE(page.isNull());
        EXPECT_GT(PixelsNear(page, kRed), 20);
        EXPECT_GT(PixelsNear(page, kBlue), 20);
    }

    // Unlabelled titles and the filler lines are black: with only those on the page,
    // nothing is coloured.
    build(Rows({Item(QStringLiteral("Plain item")),
                Item(QStringLiteral("Other"), QStringLiteral("memo"))}));
    layOut(false, true);
    EXPECT_EQ(ColouredPixels(PdfPage(pdf(), 1)), 0);
    EXPECT_EQ(ColouredPixels(composition.renderPage(0)), 0);

    // Colour off: every title black.
    build(Rows({Item(QStringLiteral("Red item"), QString(), QStringLiteral("1001")),
                Item(QStringLiteral("Blue item"), QString(), QStringLiteral("1002"))}),
          false);
    layOut();
    EXPECT_EQ(ColouredPixels(PdfPage(pdf(), 1)), 0);
    composition.setSuppressColor(false);
    layOut();
    EXPECT_GT(PixelsNear(PdfPage(pdf(), 1), kRed), 20);
}

// Filler lines reach the paper in both layouts, in both halves of a folded page.
TEST_F(PrintCompositionTest, FillerLinesOnPaper)
{
    build(Rows({Item(QStringLiteral("Item 0")), Item(QStringLiteral("Item 1"))}));
    const QPointF origin = PdfOrigin();
    for (const bool folded : {false, true}) {
        SCOPED_TRACE(folded);
        layOut(folded, true);
        const QImage page = PdfPage(pdf(), 1);
        ASSERT_FALSE(page.isNull());
        auto lines = [&](int x) {
            int dark = 0;
            for (int y = 0; y < page.height(); ++y)
                dark += qGray(page.pixel(qRound(origin.x() + x), y)) < 128;
            return dark;
        };
        EXPECT_GE(lines(150), 15);
        EXPECT_GE(lines(450), 5);
    }
}

// Text reaches the paper as typed: no markup is read.
TEST_F(PrintCompositionTest, TitlesAndMemosArePlainText)
{
    build(Rows(
        {Item(QStringLiteral("<b>Bold?</b> & <i>x</i>"), QStringLiteral("a &amp; b <br> c"))}));
    layOut();
    const QString text = PdfText(pdf(), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("<b>Bold?</b> & <i>x</i>")));
    EXPECT_TRUE(text.contains(QStringLiteral("a &amp; b <br> c")));
}

// On A4 and Letter alike the whole page prints where the preview has it: the lowest filler
// line and the right end of the lines are on the sheet, at the top-left of the printable area.
TEST_F(PrintCompositionTest, WholePageOnA4AndLetter)
{
    build({});
    layOut(false, true);
    const QImage preview = composition.renderPage(0);
    auto lowestInk = [](const QImage& image, int x) {
        for (int y = image.height() - 1; y >= 0; --y)
            if (qGray(image.pixel(x, y)) < 128)
                return y;
        return -1;
    };
    auto rightmostInk = [](const QImage& image, int y) {
        for (int x = image.width() - 1; x >= 0; --x)
            if (qGray(image.pixel(x, y)) < 128)
                return x;
        return -1;
    };
    const int lastLine = lowestInk(preview, 300);
    ASSERT_GT(lastLine, 700);
    const int lineEnd = rightmostInk(preview, lastLine);
    ASSERT_GT(lineEnd, 540);

    for (const auto id : {QPageSize::A4, QPageSize::Letter}) {
        SCOPED_TRACE(QPageSize::name(id).toStdString());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString path = dir.filePath(QStringLiteral("size%1.pdf").arg(int(id)));
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(id));
        ASSERT_TRUE(composition.print(printer));
        const QImage page = PdfPage(path, 1);
        ASSERT_FALSE(page.isNull());
        const QRectF area = printer.pageLayout().paintRect(QPageLayout::Point);
        const double fit = std::min({1.0, area.width() / 576, area.height() / 720});
        const int y = lowestInk(page, qRound(area.left() + 300 * fit));
        EXPECT_NEAR(y, area.top() + lastLine * fit, 1.5);
        EXPECT_NEAR(rightmostInk(page, y), area.left() + lineEnd * fit, 1.5);
        EXPECT_LT(rightmostInk(page, y), page.width() - 1);
    }
}

// A block cut off at the bottom of its page ends with its last whole line: no line is cut
// through, and what is not drawn is not in the file either (not even as hidden text).
TEST_F(PrintCompositionTest, CutBlockEndsWithItsLastWholeLine)
{
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines.append(QStringLiteral("Line%1").arg(i));
    const QString memo = lines.join(QLatin1Char('\r'));
    for (const bool folded : {false, true}) {
        SCOPED_TRACE(folded);
        build(Rows({Item(QStringLiteral("Item 0"), memo), Item(QStringLiteral("Item 1"))}));
        layOut(folded);
        const QString path = pdf();
        const double bottom = PdfOrigin().y() + TavlinPrintLayout::kPageHeight;
        // The memo has a column to itself: the left half of page 1 when folded, else page 2.
        const int page = folded ? 1 : 2;
        ASSERT_TRUE(PdfText(path, page).contains(QStringLiteral("Line1\n")));
        int last = 0;
        for (const WordBox& word : PdfWords(path, page)) {
            if (!word.text.startsWith(QLatin1String("Line")))
                continue;
            EXPECT_LE(word.box.bottom(), bottom + 0.5) << word.text.toStdString();
            const int n = word.text.mid(4).toInt();
            EXPECT_EQ(n, last + 1);
            last = n;
        }
        // The page is filled down to its last whole line, and the rest is gone.
        EXPECT_GT(last, 30);
        EXPECT_LT(last, 150);
        EXPECT_FALSE(PdfText(path).contains(QStringLiteral("Line%1\n").arg(last + 1)));
    }
}

// An item's indent is fixed at the size of the first lay-out after the blocks are built, for
// every item alike, wherever that lay-out was stopped by a change of size: the pages are
// those of a first lay-out done whole.
TEST_F(PrintCompositionTest, IndentsDoNotDependOnWhereTheFirstLayoutStopped)
{
    const PrintComposition::RowStore rows = NumberedRows(200);
    PrintComposition whole;
    whole.buildBlocks(rows, labels, true, QStringLiteral("My Tavlin List"),
                      QStringLiteral("Monday, 1 March 2010"), QString());
    whole.changeFont(QStringLiteral("System"), 0);
    whole.layOut(false, false);
    whole.changeFont(QStringLiteral("System"), 6);
    whole.layOut(false, false);

    build(rows);
    composition.changeFont(QStringLiteral("System"), 0);
    composition.beginLayOut(false, false);
    ASSERT_FALSE(composition.layOutNextPage());
    layOut(false, false, 6);

    ASSERT_EQ(composition.pageCount(), whole.pageCount());
    for (int p = 0; p < whole.pageCount(); ++p)
        EXPECT_EQ(composition.renderPage(p), whole.renderPage(p)) << "page " << p;
    const PrintLayoutTextBlock* first = composition.objectList()[3];
    const PrintLayoutTextBlock* last = composition.objectList().back();
    EXPECT_EQ(last->LeftMargin, first->LeftMargin);
}
