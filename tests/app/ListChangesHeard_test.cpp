// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader hears when the user's own commands change the to-do list's rows: a
// delete, a tick, a rename, a new item, a label given from the item menu. Each ends with the
// reader on what has the keyboard.
#include "AccessibleEvents.h"
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "controls/QZToolbar.h"
#include "listwindow/EditLabelsWindow.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>

using namespace AppTestKit;

namespace {

// Eight open items, "Item 1" to "Item 8" in that order, all Personal To-Do.
QByteArray eightItems()
{
    DocumentBuilder document;
    document.title(QStringLiteral("Heard")).filter(0).showCompleted(false);
    for (int i = 1; i <= 8; ++i) {
        document.item(DocumentItem(1000 + i, QStringLiteral("Item %1").arg(i))
                          .label(1001)
                          .priority(i)
                          .locpriority(i));
    }
    return document.standardLabels().body();
}

QString item(int n)
{
    return QStringLiteral("Item %1").arg(n);
}

// The notices about the list and its rows, in the order they came.
std::vector<Heard> heardIn(QObject* list, const QList<QAccessible::Event>& types)
{
    std::vector<Heard> heard;
    for (const AccessibleEvents::Event& e : AccessibleEvents::events()) {
        if ((e.parent == list || e.object == list) && types.contains(e.type))
            heard.push_back({e.type, e.row, e.name});
    }
    return heard;
}

const QList<QAccessible::Event> kMovesAndChanges{
    QAccessible::Focus,          QAccessible::SelectionAdd, QAccessible::SelectionRemove,
    QAccessible::StateChanged,   QAccessible::NameChanged,  QAccessible::ObjectCreated,
    QAccessible::ObjectDestroyed};

class ListChangesHeardTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        open(QStringLiteral("heard.tavlin"));
    }

    // Opens the eight items in a window of their own, with the keyboard in its list.
    void open(const QString& name)
    {
        w = openDocument(name, eightItems());
        ASSERT_NE(w, nullptr);
        activate(w);
        list()->setFocus();
        ASSERT_TRUE(TestKit::waitUntil([this] { return list()->hasFocus(); }));
    }

    ToDoListBox* list() const { return w->MainList; }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(list(), k, modifiers);
    }
    // The notices the list sends a moment later (after Qt's own about the list) have come.
    void settle() { QCoreApplication::sendPostedEvents(list(), QEvent::MetaCall); }

    // Opens the item menu with Shift+F10 and chooses the entry of that text.
    void chooseFromItemMenu(const QString& text)
    {
        ASSERT_TRUE(ChooseFromItemMenu(list(), text)) << "no entry " << text.toStdString();
    }

    BasicListWindow* w = nullptr;
};

}

// Home, Down, (Space,) Down, Down, Ctrl+Backspace: the row goes, told by its own index, and
// then the reader is on the list, which has the keyboard and no row selected; also when the
// tick before made the delete reload the rows.
TEST_F(ListChangesHeardTest, DeletingTheSelectedItemIsHeardThenWhereTheKeyboardIs)
{
    for (const bool tickFirst : {false, true}) {
        SCOPED_TRACE(tickFirst ? "after a tick (the delete reloads)" : "without a tick");
        open(tickFirst ? QStringLiteral("ticked.tavlin") : QStringLiteral("plain.tavlin"));
        key(Qt::Key_Home);
        key(Qt::Key_Down);
        if (tickFirst)
            key(Qt::Key_Space);
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        ASSERT_EQ(list()->ListIndex(), 3);
        settle();
        AccessibleEvents listening;
        key(Qt::Key_Backspace, Qt::ControlModifier);
        settle();
        ASSERT_FALSE(Rows(list()).contains(item(4)));
        const std::vector<Heard> expected{{QAccessible::ObjectDestroyed, 3, item(4)},
                                          {QAccessible::Focus, -1, QStringLiteral("To-do list")}};
        EXPECT_EQ(heardIn(list(), kMovesAndChanges), expected);
        // The reader is left on a live object: the list, whose rows none has the keyboard.
        ASSERT_FALSE(AccessibleEvents::events().isEmpty());
        const QAccessibleInterface* last = AccessibleEvents::events().last().iface;
        ASSERT_NE(last, nullptr);
        EXPECT_TRUE(last->isValid());
        EXPECT_TRUE(list()->hasFocus());
        EXPECT_EQ(list()->ListIndex(), -1);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(list())->focusChild(), nullptr);
    }
}

// A label given or cleared from the item menu, the label editor closed, or a reload the
// document asks for: the item stays selected on its new row, and a reader hears that row
// selected and with the keyboard.
TEST_F(ListChangesHeardTest, TheSelectionKeptThroughTheUsersOwnReloadsIsHeard)
{
    struct Case {
        const char* name;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"a reload the document asks for (a label deleted)", [this] { w->reloadMainList(); }},
        {"a label given from the item menu",
         [this] { chooseFromItemMenu(QStringLiteral("     Shopping")); }},
        {"the label cleared from the item menu",
         [this] { chooseFromItemMenu(QStringLiteral("Clear Label")); }},
        {"the label editor closed",
         [this] {
             w->Commands().MainToolbar_Action(w->MainToolbar->Item(3));
             auto* sheet = qobject_cast<EditLabelsWindow*>(QApplication::activeModalWidget());
             ASSERT_NE(sheet, nullptr);
             QTest::mouseClick(sheet->DefaultBtn, Qt::LeftButton);
             ASSERT_FALSE(sheet->isVisible());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list()->SetListIndex(2);
        settle();
        AccessibleEvents listening;
        c.command();
        ASSERT_EQ(list()->ListIndex(), 2);
        // The window system gives the window the keyboard back once a popup or a sheet has
        // gone; the offscreen platform does not.
        if (!list()->hasFocus())
            activate(w);
        const std::vector<Heard> expected{{QAccessible::SelectionAdd, 2, item(3)},
                                          {QAccessible::Focus, 2, item(3)}};
        const auto kept = [this] {
            settle();
            return heardIn(list(), {QAccessible::SelectionAdd, QAccessible::Focus});
        };
        // The keyboard may come back to the list a moment after the reload.
        EXPECT_TRUE(TestKit::waitUntil([&] { return kept().size() >= expected.size(); }));
        EXPECT_EQ(kept(), expected);
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(list())->child(2);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->state().selected);
        EXPECT_TRUE(row->state().focused);
    }
}

// Space or a reader's "toggle": the row's checked state changes, and nothing else is heard;
// the keyboard never leaves the list.
TEST_F(ListChangesHeardTest, ATickIsOneCheckedStateChangeAndTheReaderStaysOnTheRow)
{
    struct Case {
        const char* name;
        std::function<void()> tick;
    };
    const Case cases[] = {
        {"Space", [this] { key(Qt::Key_Space); }},
        {"the toggle action",
         [this] {
             QAccessibleInterface* row = QAccessible::queryAccessibleInterface(list())->child(1);
             ASSERT_NE(row, nullptr);
             row->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list()->SetListIndex(1);
        const bool before = list()->CellCheck(1);
        settle();
        QSignalSpy focusMoves(qApp, &QApplication::focusChanged);
        AccessibleEvents listening;
        c.tick();
        settle();
        ASSERT_NE(list()->CellCheck(1), before);
        EXPECT_EQ(focusMoves.count(), 0) << "the keyboard left the list";
        EXPECT_TRUE(list()->hasFocus());
        EXPECT_EQ(heardIn(list(), kMovesAndChanges),
                  (std::vector<Heard>{{QAccessible::StateChanged, 1, item(2)}}));
    }
}

// A rename (double click, type, Return) or a new item (Return, type, Return): the row's name
// is heard, then the reader is back on that row, which has the keyboard. The field typed into
// is named.
TEST_F(ListChangesHeardTest, ARenameOrANewItemGivesTheKeyboardBackToItsRow)
{
    struct Case {
        const char* name;
        std::function<void()> open;
        int row;
        std::vector<Heard> heard;
    };
    const QString newItem = ToDoListBox::NewItemAccessibleText();
    const Case cases[] = {
        {"a rename",
         [this] {
             list()->SetListIndex(1);
             TestKit::doubleClick(list()->viewport(), Qt::LeftButton,
                                  list()->CellRect(1, 0).center());
         },
         1,
         {{QAccessible::NameChanged, 1, QStringLiteral("Typed")},
          {QAccessible::Focus, 1, QStringLiteral("Typed")}}},
        {"a new item",
         [this] {
             list()->SetListIndex(0);
             key(Qt::Key_Return);
         },
         8,
         {{QAccessible::ObjectCreated, 9, newItem},
          {QAccessible::NameChanged, 8, QStringLiteral("Typed")},
          {QAccessible::Focus, 8, QStringLiteral("Typed")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        QLineEdit* field = list()->ActiveCell();
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->hasFocus());
        QAccessibleInterface* named = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->text(QAccessible::Name), QStringLiteral("Item title"));
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Typed"));
        settle();
        AccessibleEvents listening;
        QTest::keyClick(field, Qt::Key_Return);
        settle();
        ASSERT_FALSE(list()->IsEditing());
        EXPECT_TRUE(list()->hasFocus());
        EXPECT_EQ(list()->ListIndex(), c.row);
        EXPECT_EQ(
            heardIn(list(),
                    {QAccessible::Focus, QAccessible::NameChanged, QAccessible::ObjectCreated}),
            c.heard);
    }
}
