// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleEvents.h"
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "controls/QZToolbar.h"
#include "controls/QZToolbarItem.h"
#include "listwindow/LabelEditorTestKit.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <functional>

using namespace AppTestKit;
using namespace LabelEditorTestKit;

// What stays selected, and what follows the selection, after the user's own commands change
// the list's rows.
namespace {

// Thirty open items, "Item 01" to "Item 30" in that order; the even ones are Shopping, the odd
// ones Personal To-Do. More than the window shows at once.
QByteArray thirtyItems()
{
    DocumentBuilder document;
    document.title(QStringLiteral("Selection")).filter(0).showCompleted(false);
    for (int i = 1; i <= 30; ++i) {
        document.item(DocumentItem(1000 + i, QStringLiteral("Item %1").arg(i, 2, 10, QChar('0')))
                          .label(i % 2 ? 1001 : 1002)
                          .priority(i)
                          .locpriority(i));
    }
    return document.standardLabels().body();
}

class SelectionAfterCommandsTest : public AppTest {
protected:
    BasicListWindow* open()
    {
        w = openDocument(QStringLiteral("selection.tavlin"), thirtyItems());
        EXPECT_NE(w, nullptr);
        if (w) {
            activate(w);
            list()->setFocus();
        }
        return w;
    }
    ToDoListBox* list() const { return w->MainList; }
    QLineEdit* field() const { return w->Filter().SelectLabel->lineEdit(); }

    // The row showing the item of that title; -1 when none does.
    int rowOf(const QString& title) const
    {
        for (int row = 0; row < list()->ListCount() - 1; ++row)
            if (list()->getObjectAtIndex(row)->GetValue(QStringLiteral("title"), QString())
                == title)
                return row;
        return -1;
    }
    bool rowInView(int row) const
    {
        return list()->viewport()->rect().contains(list()->CellRect(row, 0));
    }
    // Selects the row as a click does, scrolled into view first.
    void select(int row)
    {
        list()->scrollTo(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->CellRect(row, 0).center());
        ASSERT_EQ(list()->ListIndex(), row);
    }

    // Opens the item menu with Shift+F10 and chooses the entry of that text.
    void chooseFromItemMenu(const QString& text)
    {
        list()->setFocus();
        ASSERT_TRUE(ChooseFromItemMenu(list(), text)) << "no entry " << text.toStdString();
    }

    // Opens the label editor from the toolbar, runs the script on it and presses its OK.
    void editLabels(const std::function<void(EditLabelsWindow&)>& script)
    {
        w->Commands().MainToolbar_Action(w->MainToolbar->Item(3));
        auto* sheet = qobject_cast<EditLabelsWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        script(*sheet);
        QTest::mouseClick(sheet->DefaultBtn, Qt::LeftButton);
        ASSERT_FALSE(sheet->isVisible());
    }

    // Types into the "Show:" field as after Ctrl+F; the search itself waits for Return.
    void typeSearch(const QString& text)
    {
        w->Filter().ReloadTimer->setInterval(24 * 3600 * 1000);
        ASSERT_TRUE(trigger("EditFind"));
        ASSERT_TRUE(field()->hasFocus());
        QTest::keyClicks(field(), text);
    }

    // Types into the "Show:" field after Ctrl+F and waits for the search the pause brings.
    void searchFor(const QString& text)
    {
        ASSERT_TRUE(trigger("EditFind"));
        ASSERT_TRUE(field()->hasFocus());
        QTest::keyClicks(field(), text);
        ASSERT_TRUE(w->Filter().ReloadTimer->isActive());
        ASSERT_TRUE(TestKit::waitUntil([&] { return !w->Filter().ReloadTimer->isActive(); }));
        ASSERT_NE(rowOf(QStringLiteral("Item 29")), -1) << "the search shows its items";
        ASSERT_EQ(rowOf(QStringLiteral("Item 30")), -1) << "and only those";
    }

    // Chooses the label's row from the "Show:" popup with the keys.
    void chooseLabelFromPopup(int row)
    {
        w->Filter().SelectLabel->showPopup();
        QAbstractItemView* popup = w->Filter().SelectLabel->view();
        ASSERT_TRUE(TestKit::waitUntil([&] { return popup->isVisible(); }));
        popup->setCurrentIndex(popup->model()->index(row, 0));
        QTest::keyClick(popup, Qt::Key_Return);
        ASSERT_FALSE(popup->isVisible());
        ASSERT_EQ(w->Filter().SelectLabel->currentIndex(), row);
    }

    BasicListWindow* w = nullptr;
};

}

// Select an item, do what reloads the list, press Down: the next item is selected, not the
// first, whatever the command was, and the selected item is in view.
TEST_F(SelectionAfterCommandsTest, TheUsersOwnReloadsKeepTheSelectedItemSelectedAndInView)
{
    struct Case {
        const char* name;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"a label given from the item menu",
         [this] { chooseFromItemMenu(QStringLiteral("     Shopping")); }},
        {"the label cleared from the item menu",
         [this] { chooseFromItemMenu(QStringLiteral("Clear Label")); }},
        {"the label editor closed", [this] { editLabels([](EditLabelsWindow&) {}); }},
        {"the label editor closed after a label was deleted",
         [this] {
             editLabels([](EditLabelsWindow& sheet) {
                 ClickCell(sheet, 1, 1);
                 AnswerQuestionWith(QStringLiteral("Keep Unlabeled"));
                 ClickBarButton(sheet, QStringLiteral("-"));
                 ASSERT_EQ(sheet.LabelEditBox->ListCount(), 1);
             });
         }},
        {"a search ended with Escape",
         [this] {
             typeSearch(QStringLiteral("Item 1"));
             QTest::keyClick(field(), Qt::Key_Escape);
             EXPECT_TRUE(w->Filter().mSelectLabelHasFocus) << "the keyboard stays in the field";
         }},
        {"a search that found the item ended",
         [this] {
             typeSearch(QStringLiteral("Item 25"));
             QTest::keyClick(field(), Qt::Key_Return);
             ASSERT_EQ(Rows(list()), (QStringList{"Item 25", QString()}));
             select(0);
             ASSERT_TRUE(trigger("EditFind"));
             QTest::keyClick(field(), Qt::Key_Escape);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open());
        select(rowOf(QStringLiteral("Item 25")));
        const HTMLTag::Ptr selected = list()->getObjectAtIndex(list()->ListIndex());
        // The list starts at its top again, as a user may have left it.
        list()->scrollToTop();
        c.command();
        ASSERT_EQ(w->Filter().SelectLabel->currentIndex(), 0) << "back in the whole list";
        const int row = rowOf(QStringLiteral("Item 25"));
        ASSERT_GE(row, 0);
        EXPECT_EQ(list()->ListIndex(), row);
        EXPECT_EQ(list()->getObjectAtIndex(list()->ListIndex()), selected);
        EXPECT_TRUE(rowInView(row));
        EXPECT_TRUE(w->MainToolbar->Item(2)->Enabled) << "Delete Item follows the selection";
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_Down);
        EXPECT_EQ(list()->ListIndex(), row + 1);
        EXPECT_EQ(list()->Cell(row + 1), QStringLiteral("Item 26"));
        w->close();
        Settle();
    }
}

// An item the command takes out of the view leaves nothing selected, and the window hears it.
TEST_F(SelectionAfterCommandsTest, AnItemThatLeavesTheViewLeavesNothingSelected)
{
    ASSERT_TRUE(open());
    w->Filter().SelectLabel->setCurrentIndex(1); // Personal To-Do: the odd items
    const int row = rowOf(QStringLiteral("Item 25"));
    ASSERT_GE(row, 0);
    select(row);
    ASSERT_TRUE(w->MainToolbar->Item(2)->Enabled);
    chooseFromItemMenu(QStringLiteral("     Shopping"));
    EXPECT_EQ(rowOf(QStringLiteral("Item 25")), -1);
    EXPECT_EQ(list()->ListIndex(), -1);
    EXPECT_FALSE(w->MainToolbar->Item(2)->Enabled);
}

// Type a new item with a row selected and end it: its row is selected, and the toolbar and the
// menu bar treat it as any selected item at once.
TEST_F(SelectionAfterCommandsTest, ANewItemEndedAndSelectedEnablesWhatASelectedItemDoes)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
    };
    QAction* getInfo = MainMenu()->Child(QStringLiteral("FileGetInfo"));
    ASSERT_NE(getInfo, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open());
        select(rowOf(QStringLiteral("Item 03")));
        QTest::keyClicks(list(), QStringLiteral("B"));
        QLineEdit* editor = list()->ActiveCell();
        ASSERT_NE(editor, nullptr);
        // The new-item row is selected while it is typed into: nothing to delete yet.
        EXPECT_FALSE(w->MainToolbar->Item(2)->Enabled);
        QTest::keyClicks(editor, QStringLiteral("read2"));
        QTest::keyClick(editor, c.key, c.modifiers);
        const int row = rowOf(QStringLiteral("Bread2"));
        ASSERT_GE(row, 0);
        ASSERT_EQ(list()->ListIndex(), row);
        for (int i = 0; i < w->MainToolbar->ItemCount(); ++i)
            EXPECT_TRUE(w->MainToolbar->Item(i)->Enabled)
                << w->MainToolbar->Item(i)->Label.toStdString();
        EXPECT_TRUE(getInfo->isEnabled());
        w->close();
        Settle();
    }
}

// Select an item, search or choose a view that still shows it (or choose another item in the
// search) and end the search: that item stays selected and in view all along, a screen reader
// hears it selected, and Down then Ctrl+Delete delete the item after it.
TEST_F(SelectionAfterCommandsTest, TheSelectedItemStaysSelectedThroughASearchAndAView)
{
    struct Case {
        const char* name;
        const char* chosen; // the item selected at the end
        std::function<void()> command;
        const char* next; // the item Down selects then
    };
    const Case cases[] = {
        {"a search that shows it, ended with Escape", "Item 25",
         [this] {
             searchFor(QStringLiteral("Item 2"));
             const int row = rowOf(QStringLiteral("Item 25"));
             EXPECT_EQ(list()->ListIndex(), row) << "selected while the search shows it";
             EXPECT_TRUE(rowInView(row));
             QTest::keyClick(field(), Qt::Key_Escape);
         },
         "Item 26"},
        {"another item chosen in the search, ended with Escape", "Item 28",
         [this] {
             searchFor(QStringLiteral("Item 2"));
             select(rowOf(QStringLiteral("Item 28")));
             ASSERT_TRUE(trigger("EditFind"));
             QTest::keyClick(field(), Qt::Key_Escape);
         },
         "Item 29"},
        {"a label view that shows it, chosen in \"Show:\"", "Item 25",
         [this] { chooseLabelFromPopup(1); }, "Item 27"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open());
        select(rowOf(QStringLiteral("Item 25")));
        list()->scrollToTop();
        AccessibleEvents listening;
        c.command();
        const QString chosen = QString::fromLatin1(c.chosen);
        const int row = rowOf(chosen);
        ASSERT_GE(row, 0);
        EXPECT_EQ(list()->ListIndex(), row);
        EXPECT_TRUE(rowInView(row));
        // The reload made the rows anew: the last notice about the selection is the row's.
        bool heard = false;
        for (const AccessibleEvents::Event& e : AccessibleEvents::of(QAccessible::SelectionAdd))
            heard = e.parent == list() && e.row == row && e.name == chosen;
        EXPECT_TRUE(heard) << "the selected row is heard selected";
        list()->setFocus();
        EXPECT_TRUE(TestKit::waitUntil([&] {
            const QList<AccessibleEvents::Event> focused = AccessibleEvents::of(QAccessible::Focus);
            return !focused.isEmpty() && focused.last().row == row && focused.last().name == chosen;
        })) << "the list's keyboard is heard on the row";
        QTest::keyClick(list(), Qt::Key_Down);
        EXPECT_EQ(list()->Cell(list()->ListIndex()), QString::fromLatin1(c.next));
        QTest::keyClick(list(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(rowOf(QString::fromLatin1(c.next)), -1) << "Ctrl+Delete deleted it";
        EXPECT_NE(rowOf(chosen), -1);
        w->close();
        Settle();
    }
}
