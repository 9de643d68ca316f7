// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader hears while the user moves, ticks, adds and removes rows of a list box.
#include "controls/QZListBox.h"

#include "AccessibleEvents.h"
#include "ControlsTestKit.h"
#include "TestKit.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

namespace {

// The notices about the keyboard's row and the selection, in a fixed order (a click moves
// the keyboard's row before it selects, a key after).
std::vector<Heard> movesHeard()
{
    std::vector<Heard> heard;
    for (const AccessibleEvents::Event& e : AccessibleEvents::events()) {
        if (e.type == QAccessible::Focus || e.type == QAccessible::SelectionAdd
            || e.type == QAccessible::SelectionRemove)
            heard.push_back({e.type, e.row, e.name});
    }
    std::sort(heard.begin(), heard.end(), [](const Heard& a, const Heard& b) {
        return std::tie(a.type, a.row) < std::tie(b.type, b.row);
    });
    return heard;
}

std::vector<Heard> heardOf(QAccessible::Event type)
{
    std::vector<Heard> heard;
    for (const AccessibleEvents::Event& e : AccessibleEvents::of(type))
        heard.push_back({e.type, e.row, e.name});
    return heard;
}

std::vector<QZListBoxRow> rowsNamed(const QStringList& names)
{
    std::vector<QZListBoxRow> rows;
    for (const QString& name : names) {
        QZListBoxRow& row = rows.emplace_back();
        row.setMarks(true, false, false);
        row.cell(0).text = name;
    }
    return rows;
}

// A one-column list of rows with check boxes, as the to-do list is, with the keyboard.
class QZListBoxHeardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.resize(200, 200);
        list.SetDefaultRowHeight(20);
        list.SetRows(
            rowsNamed({QStringLiteral("Milk"), QStringLiteral("Bread"), QStringLiteral("Eggs")}));
        ControlsTest::showActive(&list);
        list.setFocus();
        ASSERT_TRUE(TestKit::waitUntil([&] { return list.hasFocus(); }));
    }

    QZListBox list;
};

struct MoveCase {
    const char* what;
    int from;
    std::function<void(QZListBox&)> move;
    int to;
};

}

TEST_F(QZListBoxHeardTest, EveryMoveOfTheKeyboardsRowIsHeard)
{
    const auto key = [](Qt::Key k) { return [k](QZListBox& l) { QTest::keyClick(&l, k); }; };
    const MoveCase cases[] = {
        {"Down", 0, key(Qt::Key_Down), 1},
        {"Up", 2, key(Qt::Key_Up), 1},
        {"Home", 2, key(Qt::Key_Home), 0},
        {"End", 0, key(Qt::Key_End), 2},
        {"a click", 0,
         [](QZListBox& l) {
             QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, l.CellRect(2, 0).center());
         },
         2},
        {"the program", 2, [](QZListBox& l) { l.SetListIndex(0); }, 0},
    };
    const QStringList names{QStringLiteral("Milk"), QStringLiteral("Bread"),
                            QStringLiteral("Eggs")};
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        list.SetListIndex(c.from);
        AccessibleEvents listening;
        c.move(list);
        ASSERT_EQ(list.ListIndex(), c.to);
        // As Qt's own lists: the row left is no longer selected, the new one is, and it has
        // the keyboard.
        const std::vector<Heard> expected{{QAccessible::Focus, c.to, names[c.to]},
                                          {QAccessible::SelectionAdd, c.to, names[c.to]},
                                          {QAccessible::SelectionRemove, c.from, names[c.from]}};
        EXPECT_EQ(movesHeard(), expected);
    }
}

TEST_F(QZListBoxHeardTest, AReloadThatSelectsAgainIsHeard)
{
    list.SetListIndex(1);
    AccessibleEvents listening;
    list.SetRows(
        rowsNamed({QStringLiteral("Milk"), QStringLiteral("Butter"), QStringLiteral("Eggs")}));
    list.SetListIndex(1);
    const std::vector<Heard> expected{{QAccessible::Focus, 1, QStringLiteral("Butter")},
                                      {QAccessible::SelectionAdd, 1, QStringLiteral("Butter")}};
    EXPECT_EQ(movesHeard(), expected);
    // The row's object is asked afresh: it says the row's new name and states.
    QAccessibleInterface* row = AccessibleEvents::of(QAccessible::Focus).value(0).iface;
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->state().focused);
    EXPECT_TRUE(row->state().selected);
}

TEST_F(QZListBoxHeardTest, AListWithoutTheKeyboardTellsTheSelectionButNotTheFocus)
{
    list.clearFocus();
    ASSERT_TRUE(TestKit::waitUntil([&] { return !list.hasFocus(); }));
    AccessibleEvents listening;
    list.SetListIndex(2);
    const std::vector<Heard> expected{{QAccessible::SelectionAdd, 2, QStringLiteral("Eggs")}};
    EXPECT_EQ(movesHeard(), expected);
}

TEST_F(QZListBoxHeardTest, TheKeyboardsRowIsHeardWhenTheListTakesTheKeyboardBack)
{
    list.SetListIndex(2);
    list.clearFocus();
    AccessibleEvents listening;
    list.setFocus();
    ASSERT_TRUE(list.hasFocus());
    // Told after Qt tells of the list itself, so that a screen reader ends on the row.
    ASSERT_TRUE(
        TestKit::waitUntil([] { return !AccessibleEvents::of(QAccessible::Focus).isEmpty(); }));
    const std::vector<Heard> expected{{QAccessible::Focus, 2, QStringLiteral("Eggs")}};
    EXPECT_EQ(heardOf(QAccessible::Focus), expected);
}

TEST_F(QZListBoxHeardTest, TicksAreHeardOnTheirRow)
{
    AccessibleEvents listening;
    const QRect box = list.CheckBoxRect(1, 0);
    ASSERT_FALSE(box.isEmpty());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box.center());
    ASSERT_TRUE(list.CellCheck(1, 0));
    list.AccessibleToggle(1);
    ASSERT_FALSE(list.CellCheck(1, 0));
    const std::vector<Heard> ticks{{QAccessible::StateChanged, 1, QStringLiteral("Bread")},
                                   {QAccessible::StateChanged, 1, QStringLiteral("Bread")}};
    EXPECT_EQ(heardOf(QAccessible::StateChanged), ticks);
    // A check mark set to what it is already is no change.
    AccessibleEvents::events().clear();
    list.SetCellCheck(1, 0, false);
    EXPECT_TRUE(heardOf(QAccessible::StateChanged).empty());
}

TEST_F(QZListBoxHeardTest, RowsAddedRemovedAndRenamedAreHeard)
{
    AccessibleEvents listening;
    list.AddRow(QStringLiteral("Tea"));
    const std::vector<Heard> added{{QAccessible::ObjectCreated, 3, QStringLiteral("Tea")}};
    EXPECT_EQ(heardOf(QAccessible::ObjectCreated), added);
    list.RemoveRows(0, 1);
    // Told while the rows are still there, so that their objects can say which they were.
    const std::vector<Heard> removed{{QAccessible::ObjectDestroyed, 0, QStringLiteral("Milk")},
                                     {QAccessible::ObjectDestroyed, 1, QStringLiteral("Bread")}};
    EXPECT_EQ(heardOf(QAccessible::ObjectDestroyed), removed);
    list.SetCell(0, 0, QStringLiteral("Brown eggs"));
    list.AnnounceRowName(0);
    const std::vector<Heard> renamed{{QAccessible::NameChanged, 0, QStringLiteral("Brown eggs")}};
    EXPECT_EQ(heardOf(QAccessible::NameChanged), renamed);
}

TEST_F(QZListBoxHeardTest, AddedRowsAreHeardAtTheirOwnIndex)
{
    AccessibleEvents listening;
    // One appended to the three rows; then an empty list filled row by row, as the label
    // editor fills its list; then one added below an open editor.
    list.AddRow(QStringLiteral("Tea"));
    list.DeleteAllRows();
    for (const char* name : {"Red", "Green", "Blue"})
        list.AddRow(QString::fromLatin1(name));
    list.EditCell(0);
    ASSERT_TRUE(list.IsEditing());
    list.AddRow(QStringLiteral("Grey"));
    // A reader hears each with the index its parent gives it, which is the row's own.
    std::vector<std::pair<int, int>> told;
    for (const AccessibleEvents::Event& e : AccessibleEvents::of(QAccessible::ObjectCreated)) {
        told.emplace_back(e.row, e.parentChildCount);
        ASSERT_NE(e.iface, nullptr);
        EXPECT_EQ(e.iface->parent()->indexOfChild(e.iface), e.row);
    }
    const std::vector<std::pair<int, int>> expected{{3, 3}, {0, 0}, {1, 1}, {2, 2}, {3, 3}};
    EXPECT_EQ(told, expected);
}

// A screen reader keeps the row objects it was given. After rows come, go or move, an object
// it still holds answers for the row it was made for (or is gone), and the list's child at each
// index answers for the row there.
TEST_F(QZListBoxHeardTest, RowObjectsAnswerForTheirOwnRowAfterRowsComeGoOrMove)
{
    struct Case {
        const char* what;
        std::function<void(QZListBox&)> change;
    };
    const std::vector<Case> cases = {
        {"a row added", [](QZListBox& l) { l.AddRow(QStringLiteral("Tea")); }},
        {"the first row removed", [](QZListBox& l) { l.RemoveRows(0, 0); }},
        {"the first row removed, then one added",
         [](QZListBox& l) {
             l.RemoveRows(0, 0);
             l.AddRow(QStringLiteral("Tea"));
         }},
        {"a row added, then moved first",
         [](QZListBox& l) {
             l.AddRow(QStringLiteral("Tea"));
             l.MoveRow(3, 0);
         }},
        {"the rows replaced", [](QZListBox& l) { l.SetRows(rowsNamed({QStringLiteral("Tea")})); }},
    };
    // The list's object hears of every change of the rows as Qt's views tell it while a screen
    // reader runs (the offscreen platform runs none).
    auto tell = [this](QAccessibleTableModelChangeEvent::ModelChangeType type, int first,
                       int last) {
        QAccessibleTableModelChangeEvent event(&list, type);
        event.setFirstRow(first);
        event.setLastRow(last);
        QAccessible::queryAccessibleInterface(&list)->tableInterface()->modelChange(&event);
    };
    QAbstractItemModel* model = list.model();
    // Hears for this test alone.
    QObject hearing;
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &hearing,
                     [&](const QModelIndex&, int first, int last) {
                         tell(QAccessibleTableModelChangeEvent::RowsInserted, first, last);
                     });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &hearing,
                     [&](const QModelIndex&, int first, int last) {
                         tell(QAccessibleTableModelChangeEvent::RowsRemoved, first, last);
                     });
    QObject::connect(model, &QAbstractItemModel::rowsMoved, &hearing,
                     [&] { tell(QAccessibleTableModelChangeEvent::ModelReset, -1, -1); });
    QObject::connect(model, &QAbstractItemModel::modelReset, &hearing,
                     [&] { tell(QAccessibleTableModelChangeEvent::ModelReset, -1, -1); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.SetRows(
            rowsNamed({QStringLiteral("Milk"), QStringLiteral("Bread"), QStringLiteral("Eggs")}));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&list);
        ASSERT_NE(iface, nullptr);
        std::vector<std::pair<QAccessible::Id, QString>> held;
        for (int row = 0; row < list.ListCount(); ++row) {
            QAccessibleInterface* child = iface->child(row);
            ASSERT_NE(child, nullptr);
            ASSERT_EQ(child->text(QAccessible::Name), list.Cell(row));
            held.emplace_back(QAccessible::uniqueId(child), list.Cell(row));
        }

        c.change(list);

        for (const auto& [id, name] : held) {
            if (QAccessibleInterface* still = QAccessible::accessibleInterface(id)) {
                EXPECT_EQ(still->text(QAccessible::Name), name) << "held for " << name;
            }
        }
        for (int row = 0; row < list.ListCount(); ++row) {
            QAccessibleInterface* child = iface->child(row);
            ASSERT_NE(child, nullptr) << row;
            EXPECT_EQ(child->text(QAccessible::Name), list.Cell(row)) << row;
            EXPECT_EQ(iface->indexOfChild(child), row);
        }
    }
}
