// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/QZListBox.h"

#include "TestKit.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

namespace {

// A two-column list like the label editor's: a swatch column 30 pixels wide, then names.
class QZListBoxTest : public ::testing::Test {
protected:
    // Every test starts from three named rows, each with an empty swatch cell. The list is shown
    // and exposed first, because the tests grab its pixels and send clicks to its viewport.
    void SetUp() override
    {
        list.resize(200, 200);
        list.SetColumnCount(2);
        // A width of 0 leaves the second column the rest of the viewport, as ColumnsSplitTheWidth
        // checks: viewport width minus 30.
        list.SetColumnWidths({30, 0});
        list.SetDefaultRowHeight(20);
        for (const char* name : {"Home", "Work", "Shopping"})
            list.AddRow({QString(), QString::fromLatin1(name)});
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    // Cell rectangles are in viewport coordinates, so these points and the grabbed image both go
    // through the viewport, not the list widget.
    QPoint centre(int row, int column) const { return list.CellRect(row, column).center(); }

    QImage grab() { return list.viewport()->grab().toImage(); }

    QZListBox list;
};

}

TEST_F(QZListBoxTest, RowsCellsAndTags)
{
    EXPECT_EQ(list.ListCount(), 3);
    EXPECT_EQ(list.LastIndex(), 2);
    EXPECT_EQ(list.Cell(1, 1), QStringLiteral("Work"));
    EXPECT_EQ(list.Cell(1, 0), QString());
    // Reading past the last row, here row 5 of 3, gives an empty string rather than failing.
    EXPECT_EQ(list.Cell(5, 1), QString()) << "out of range reads empty";

    list.SetRowTag(2, QVariant::fromValue(42));
    EXPECT_EQ(list.RowTag(2).toInt(), 42);
    EXPECT_FALSE(list.RowTag(1).isValid());
    // Removing row 0 shifts the later rows up, and their tags shift with them. The tag set on row
    // 2 is now read at row 1.
    list.RemoveRow(0);
    EXPECT_EQ(list.Cell(0, 1), QStringLiteral("Work"));
    EXPECT_EQ(list.RowTag(1).toInt(), 42) << "the tag moves with its row";
    EXPECT_EQ(list.LastIndex(), 1);

    list.AddRow(QStringList{QString(), QStringLiteral("Later")});
    EXPECT_EQ(list.LastIndex(), 2);
    list.DeleteAllRows();
    EXPECT_EQ(list.ListCount(), 0);
    // An empty list reports LastIndex −1, always one less than ListCount.
    EXPECT_EQ(list.LastIndex(), -1);
}

TEST_F(QZListBoxTest, ColumnsSplitTheWidth)
{
    // The widths are checked against the viewport, since the frame and any scroll bar take part of
    // the widget's own width.
    const int width = list.viewport()->width();
    EXPECT_EQ(list.CellRect(0, 0).width(), 30);
    EXPECT_EQ(list.CellRect(0, 1).left(), 30);
    EXPECT_EQ(list.CellRect(0, 1).width(), width - 30);
    EXPECT_EQ(list.CellRect(1, 1).top(), 20);
    EXPECT_EQ(list.ColumnAt(10), 0);
    EXPECT_EQ(list.ColumnAt(40), 1);
    // A point past the last column's right edge belongs to no column and gives −1.
    EXPECT_EQ(list.ColumnAt(width + 5), -1);
}

TEST_F(QZListBoxTest, CellClickSeesTheCellAndATrueAnswerKeepsTheSelection)
{
    std::vector<std::tuple<int, int, int, int>> clicks;
    bool answer = true;
    // The handler gets the point relative to the cell, so a click at the cell's top left plus (5,
    // 7) arrives as x 5, y 7. Its return value decides whether the list still selects the row.
    list.CellClick = [&](int row, int column, int x, int y) {
        clicks.emplace_back(row, column, x, y);
        return answer;
    };
    const QRect cell = list.CellRect(1, 1);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(5, 7));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_tuple(1, 1, 5, 7));
    // A true answer means the click was handled, and the selection stays at −1.
    EXPECT_EQ(list.ListIndex(), -1) << "a handled click does not select";

    answer = false;
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre(2, 0));
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_TRUE(list.Selected(2));
    EXPECT_EQ(list.SelCount(), 1);
}

TEST_F(QZListBoxTest, PaintEventsCoverEveryCellAndTheEmptyRowsBelow)
{
    std::set<std::pair<int, int>> backgrounds;
    std::set<std::pair<int, int>> texts;
    // The painter is moved to the cell, so each cell arrives with its top left at (0, 0).
    // Returning true tells the list the handler painted it; false leaves the default drawing.
    list.CellBackgroundPaint = [&](QPainter& g, int row, int column, const QRect& cell) {
        backgrounds.insert({row, column});
        EXPECT_EQ(cell.topLeft(), QPoint(0, 0)) << "cell coordinates";
        EXPECT_EQ(cell.height(), 20);
        // The swatch column is the owner's: red.
        if (column == 0) {
            g.fillRect(cell, Qt::red);
            return true;
        }
        return false;
    };
    list.CellTextPaint = [&](QPainter&, int row, int column, const QRect&) {
        texts.insert({row, column});
        return false;
    };
    const QImage image = grab();
    for (int row = 0; row < 3; ++row) {
        // Every real row gets both background calls, but a text call only for the name column. The
        // swatch cells here are empty strings, so only column 1 is required.
        EXPECT_TRUE(backgrounds.count({row, 0}) && backgrounds.count({row, 1})) << row;
        EXPECT_TRUE(texts.count({row, 1})) << row;
    }
    // This rounds up, counting a partly visible last row: a viewport 198 pixels high gives (198 +
    // 19)/20 = 10 rows, and rows 3 to 9 are empty rows below the list's three.
    const int rowsThatFit = (list.viewport()->height() + 19) / 20;
    for (int row = 3; row < rowsThatFit; ++row)
        EXPECT_TRUE(backgrounds.count({row, 0})) << "empty row " << row;
    EXPECT_EQ(texts.count({3, 1}), 0u) << "empty rows have no text";
    // What the handler painted shows, on rows and below them alike.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
    // A point at 190/200 of the image height lies well below the last row, which ends at 60, so
    // the red there comes from an empty row's background call.
    EXPECT_EQ(image.pixelColor(10, 190 * image.height() / 200), QColor(Qt::red));
}

TEST_F(QZListBoxTest, AlternatingRowColoursContinueBelowTheRows)
{
    list.setAlternatingRowColors(true);
    QPalette p = list.palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(200, 220, 255));
    list.setPalette(p);
    const QImage image = grab();
    const qreal dpr = image.devicePixelRatio();
    // The grabbed image is in device pixels, so logical positions are scaled by its device pixel
    // ratio before reading.
    const auto at = [&](int y) { return image.pixelColor(int(100 * dpr), int(y * dpr)); };
    EXPECT_EQ(at(10), QColor(Qt::white));
    EXPECT_EQ(at(30), QColor(200, 220, 255));
    // y 70 falls in row 3, which lies past the three real rows, yet it takes the alternate colour.
    // Alternation keeps counting by row index below the last row, so row 4 at y 90 is white again.
    EXPECT_EQ(at(70), QColor(200, 220, 255)) << "row 3 lies below the last row";
    EXPECT_EQ(at(90), QColor(Qt::white));
}

TEST_F(QZListBoxTest, AnEditEndsInCellActionWithTheTextStored)
{
    std::vector<std::pair<int, int>> actions;
    list.CellAction = [&](int row, int column) {
        actions.emplace_back(row, column);
        return false;
    };
    list.EditCell(1, 1);
    QLineEdit* editor = list.ActiveCell();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Work"));
    EXPECT_TRUE(list.CellRect(1, 1).contains(editor->geometry().center()));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Office"));
    // Return stores the edited text, closes the editor and raises CellAction once for the edited
    // cell.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(list.Cell(1, 1), QStringLiteral("Office"));
    EXPECT_EQ(actions, (std::vector<std::pair<int, int>>{{1, 1}}));

    // Escape abandons: no text stored, nothing raised.
    list.EditCell(0, 1);
    ASSERT_NE(list.ActiveCell(), nullptr);
    QTest::keyClicks(list.ActiveCell(), QStringLiteral("xyz"));
    QTest::keyClick(list.ActiveCell(), Qt::Key_Escape);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(list.Cell(0, 1), QStringLiteral("Home"));
    // Escape left the count at one, so an abandoned edit raises no CellAction.
    EXPECT_EQ(actions.size(), 1u);

    // EndEdit commits, as a click elsewhere does.
    list.EditCell(2, 1);
    list.ActiveCell()->setText(QStringLiteral("Food"));
    list.EndEdit();
    EXPECT_EQ(list.Cell(2, 1), QStringLiteral("Food"));
    EXPECT_EQ(actions.back(), std::make_pair(2, 1));
}

TEST_F(QZListBoxTest, ACheckBoxTicksOnAClickOnItAndRaisesCellAction)
{
    list.SetCellHasCheckBox(1, 0, true);
    int actions = 0;
    list.CellAction = [&](int row, int column) {
        EXPECT_EQ(row, 1);
        EXPECT_EQ(column, 0);
        ++actions;
        return false;
    };
    list.SetCellCheck(1, 0, true);
    // Only a user's click raises CellAction; setting the mark in code does not. The mark is
    // cleared again so that the click below ticks it.
    EXPECT_EQ(actions, 0) << "a check set in code raises nothing";
    list.SetCellCheck(1, 0, false);

    // Fusion draws the box at the cell's left edge, vertically centred.
    const QRect cell = list.CellRect(1, 0);
    const QPoint box(cell.left() + 8, cell.center().y());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box);
    EXPECT_TRUE(list.CellCheck(1, 0));
    EXPECT_EQ(actions, 1);
    // A click in the same row but in the next column leaves the mark and the count unchanged.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre(1, 1));
    EXPECT_TRUE(list.CellCheck(1, 0)) << "a click beside the box does not tick";
    EXPECT_EQ(actions, 1);
}

TEST_F(QZListBoxTest, ScrollPositionAndInvalidateCell)
{
    // With 43 rows the list can scroll. ScrollPosition counts rows: after setting 20, row 20 is
    // the first one painted.
    for (int i = 0; i < 40; ++i)
        list.AddRow({QString(), QStringLiteral("Row %1").arg(i)});
    EXPECT_EQ(list.ScrollPosition(), 0);

    QList<int> paintedRows;
    list.CellTextPaint = [&](QPainter&, int row, int, const QRect&) {
        paintedRows.append(row);
        return false;
    };
    list.SetScrollPosition(20);
    EXPECT_EQ(list.ScrollPosition(), 20);
    // The scroll's own repaint comes first, so that what follows is painted only if asked for.
    ASSERT_TRUE(TestKit::waitUntil([&] { return paintedRows.contains(20); }));
    // Paints still queued from the scroll are flushed before clearing, so that the next check sees
    // only what InvalidateCell asked for.
    QCoreApplication::processEvents();

    paintedRows.clear();
    list.InvalidateCell(25, 1);
    ASSERT_TRUE(TestKit::waitUntil([&] { return !paintedRows.isEmpty(); }));
    EXPECT_TRUE(paintedRows.contains(25));
    EXPECT_FALSE(paintedRows.contains(20)) << "one cell asked for, not the whole list";

    QCoreApplication::processEvents();
    paintedRows.clear();
    // Passing −1 for both row and column repaints the whole visible area, so both row 20 and row
    // 25 paint again.
    list.InvalidateCell(-1, -1);
    ASSERT_TRUE(
        TestKit::waitUntil([&] { return paintedRows.contains(20) && paintedRows.contains(25); }));
}

TEST_F(QZListBoxTest, ADoubleClickIsReportedOnRowsAndBelowThem)
{
    int doubleClicks = 0;
    list.DoubleClick = [&] { ++doubleClicks; };
    // A left double click on row 1 is reported once and also selects the row.
    TestKit::doubleClick(list.viewport(), Qt::LeftButton, centre(1, 1));
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(list.ListIndex(), 1);
    // y 150 lies below the three rows, which end at 60. A double click on that empty area is still
    // reported.
    TestKit::doubleClick(list.viewport(), Qt::LeftButton, QPoint(50, 150));
    EXPECT_EQ(doubleClicks, 2);
    // A right-button double click is not reported, so the count stays at 2.
    TestKit::doubleClick(list.viewport(), Qt::RightButton, centre(0, 1));
    EXPECT_EQ(doubleClicks, 2);
}

// Removals from either end or the middle, moves and additions, in a long sequence, leave the
// rows (texts, marks and tags) where a plain list of them says; the view's places follow.
TEST(QZListBoxEdits, RowsFollowEverySequenceOfEdits)
{
    QZListBox list;
    list.resize(200, 50);
    list.SetDefaultRowHeight(10);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    struct Expected {
        int tag;
        bool checked;
    };
    std::vector<Expected> expected;
    // Each added row gets its tag in the text and as its tag, a check box, and a tick on every
    // third tag. The same facts go into the plain vector the list is compared against.
    const auto add = [&](int tag) {
        list.AddRow(QStringLiteral("row %1").arg(tag));
        list.SetRowTag(list.LastIndex(), tag);
        list.SetCellHasCheckBox(list.LastIndex(), 0, true);
        list.SetCellCheck(list.LastIndex(), 0, tag % 3 == 0);
        expected.push_back({tag, tag % 3 == 0});
    };
    for (int i = 0; i < 40; ++i)
        add(i);
    struct Step {
        char what; // r: remove first..last, m: move from to, a: add
        int a;
        int b;
    };
    const Step steps[] = {{'r', 0, 0}, {'r', 0, 2},   {'r', 35, 35}, {'m', 0, 10},  {'m', 20, 3},
                          {'r', 5, 7}, {'r', 25, 30}, {'a', 100, 0}, {'r', 0, 0},   {'r', 0, 0},
                          {'r', 1, 1}, {'m', 3, 3},   {'r', 0, 4},   {'a', 101, 0}, {'r', 2, 9},
                          {'m', 0, 8}, {'r', 0, 0},   {'r', 0, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.what << " " << step.a << " " << step.b);
        switch (step.what) {
        case 'r':
            list.RemoveRows(step.a, step.b);
            // RemoveRows takes an inclusive range, so one is added to the end of the erased range:
            // r 0 2 drops three rows.
            expected.erase(expected.begin() + step.a, expected.begin() + step.b + 1);
            break;
        case 'm': {
            list.MoveRow(step.a, step.b);
            const Expected moved = expected[size_t(step.a)];
            expected.erase(expected.begin() + step.a);
            // The target index is read after the row is taken out. For example, m 0 10 leaves the
            // old first row at index 10 of the shortened list.
            expected.insert(expected.begin() + step.b, moved);
            break;
        }
        default:
            add(step.a);
        }
        // After every step, the count and each row's tag, text, tick and check box are compared
        // against the vector. A failure names the step that broke them.
        ASSERT_EQ(list.ListCount(), int(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            const int row = int(i);
            EXPECT_EQ(list.RowTag(row).toInt(), expected[i].tag) << row;
            EXPECT_EQ(list.Cell(row), QStringLiteral("row %1").arg(expected[i].tag)) << row;
            EXPECT_EQ(list.CellCheck(row), expected[i].checked) << row;
            EXPECT_TRUE(list.CellHasCheckBox(row)) << row;
        }
    }
    // Rows are placed by index: row 3 is three rows down from the top row shown.
    list.SetScrollPosition(2);
    EXPECT_EQ(list.ScrollPosition(), 2);
    EXPECT_EQ(list.CellRect(3, 0).top() - list.CellRect(2, 0).top(), 10);
    // After all the moves and removals, a point hit-tested inside row 4's rectangle still maps
    // back to row 4.
    EXPECT_EQ(list.indexAt(list.CellRect(4, 0).center()).row(), 4);
}
