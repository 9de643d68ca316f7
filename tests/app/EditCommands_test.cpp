// SPDX-License-Identifier: GPL-3.0-or-later
// Edit > Cut, Copy, Paste and Select All on the text field that has the keyboard focus.
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "listwindow/InfoWindow.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include <functional>

using namespace AppTestKit;

namespace {

// Body of the document SetUp opens before every test; the tests use its window's fields and list,
// not its items.
QByteArray twoItems()
{
    return MilkAndBread(QStringLiteral("Edit"));
}

// Handles the two kinds of field these tests focus. Any other widget gives an empty string, so a
// check made on the wrong widget fails instead of crashing.
QString textOf(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return line->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        return plain->toPlainText();
    return QString();
}

// A QPlainTextEdit selection reports paragraph breaks as U+2029. The texts here are one line, so
// both kinds of field give the same string.
QString selectionOf(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return line->selectedText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        return plain->textCursor().selectedText();
    return QString();
}

// Each step starts from "nothing selected", with the caret at the end of the text. That way, Cut,
// Copy and Select All only become enabled once the test selects something.
void setTextOf(QWidget* field, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->setText(text);
        line->deselect();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        plain->setPlainText(text);
        // setPlainText leaves the caret at the start; it is moved to the end so that a paste
        // appends, as it does in the line edit.
        QTextCursor end = plain->textCursor();
        end.movePosition(QTextCursor::End);
        plain->setTextCursor(end);
    }
}

// The field has the focus, or the combo box that holds it does.
bool holdsFocus(QWidget* field)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == field || focus->isAncestorOf(field));
}

bool enabled(const char* itemName)
{
    // As the user meets it: opening the Edit menu recomputes the states.
    emit MainMenu()->Menu(QStringLiteral("EditMenu"))->aboutToShow();
    return MainMenu()->Child(QString::fromLatin1(itemName))->isEnabled();
}

class EditCommandsTest : public AppTest {
protected:
    // The clipboard is emptied before the window opens, so a leftover text from another test or
    // from the desktop cannot enable Paste in the first check.
    void SetUp() override
    {
        AppTest::SetUp();
        QGuiApplication::clipboard()->clear();
        w = openDocument(QStringLiteral("edit.tavlin"), twoItems());
        ASSERT_NE(w, nullptr);
        activate(w);
    }

    // Gives the field the focus in its window and answers it.
    static QWidget* focus(QWidget* field)
    {
        // A busy machine may take a moment to hand a floating window the keyboard, and a late
        // activation of another window can take it back meanwhile: ask again until it holds.
        EXPECT_TRUE(TestKit::waitUntil([field] {
            if (QApplication::activeWindow() != field->window())
                activate(field->window());
            // The field is focused only once its window is active. Until then, the window could
            // not hand the focus on, and holdsFocus would stay false.
            if (QApplication::activeWindow() == field->window() && !holdsFocus(field))
                field->setFocus(Qt::OtherFocusReason);
            return holdsFocus(field);
        }));
        return field;
    }

    BasicListWindow* w = nullptr;
};

}

TEST_F(EditCommandsTest, EachCommandFollowsAndActsOnTheFocusedField)
{
    struct Field {
        const char* name;
        std::function<QWidget*(BasicListWindow*)> open;
    };
    // Each entry opens its field and answers the widget that must end up with the focus. The list
    // title has no focus() retry: EditCell makes the active cell inside the already focused list.
    const Field fields[] = {
        {"filter field",
         [](BasicListWindow* win) { return focus(win->Filter().SelectLabel->lineEdit()); }},
        {"title being edited in the list",
         [](BasicListWindow* win) {
             win->MainList->setFocus();
             win->MainList->EditCell(0);
             return static_cast<QWidget*>(win->MainList->ActiveCell());
         }},
        {"info window title",
         [](BasicListWindow* win) {
             // Row 0 is selected first, so that Get Info has an item to show in the info window.
             win->MainList->SetListIndex(0);
             win->Commands().DoGetInfo();
             return focus(OpenInfoWindow()->EditTitle);
         }},
        {"info window memo",
         [](BasicListWindow* win) {
             win->MainList->SetListIndex(0);
             win->Commands().DoGetInfo();
             return focus(OpenInfoWindow()->EditMemo);
         }},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        // Cleared again for each field, so the text copied in the previous round cannot enable
        // Paste in the first checks.
        QGuiApplication::clipboard()->clear();
        QWidget* field = f.open(w);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(holdsFocus(field));
        setTextOf(field, QStringLiteral("oat milk"));

        // Nothing selected, nothing on the clipboard: only Select All.
        EXPECT_FALSE(enabled("EditCut"));
        EXPECT_FALSE(enabled("EditCopy"));
        EXPECT_FALSE(enabled("EditPaste"));
        EXPECT_TRUE(enabled("EditSelectAll"));

        // Dispatch runs a command by its name and answers whether it was taken; each one here acts
        // on the focused field.
        EXPECT_TRUE(MainMenu()->Dispatch(QStringLiteral("EditSelectAll")));
        EXPECT_EQ(selectionOf(field), QStringLiteral("oat milk"));
        EXPECT_TRUE(enabled("EditCut"));
        EXPECT_TRUE(enabled("EditCopy"));
        EXPECT_FALSE(enabled("EditPaste"));

        EXPECT_TRUE(MainMenu()->Dispatch(QStringLiteral("EditCopy")));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("oat milk"));
        EXPECT_EQ(textOf(field), QStringLiteral("oat milk"));
        EXPECT_TRUE(enabled("EditPaste"));

        // Cut takes the whole selected "oat milk" and leaves nothing selected, which is why Copy
        // turns off again.
        EXPECT_TRUE(MainMenu()->Dispatch(QStringLiteral("EditCut")));
        EXPECT_EQ(textOf(field), QString());
        EXPECT_FALSE(enabled("EditCopy"));

        // Each Paste inserts at the caret, which the previous paste left at the end: "oat milk" +
        // "oat milk" gives "oat milkoat milk".
        EXPECT_TRUE(MainMenu()->Dispatch(QStringLiteral("EditPaste")));
        EXPECT_TRUE(MainMenu()->Dispatch(QStringLiteral("EditPaste")));
        EXPECT_EQ(textOf(field), QStringLiteral("oat milkoat milk"));
        EXPECT_TRUE(holdsFocus(field));

        // Through the menu items themselves.
        EXPECT_TRUE(trigger("EditSelectAll"));
        // After Select All, Cut empties the field and leaves "oat milkoat milk" on the clipboard,
        // so a single Paste brings back exactly that text.
        EXPECT_TRUE(trigger("EditCut"));
        EXPECT_EQ(textOf(field), QString());
        EXPECT_TRUE(trigger("EditPaste"));
        EXPECT_EQ(textOf(field), QStringLiteral("oat milkoat milk"));
    }
}

// If the field and the menu both handled Ctrl+V, the result would be "tea!!"; one paste gives
// "tea" + "!" = "tea!".
TEST_F(EditCommandsTest, TheShortcutOfAnEnabledItemActsOnceInTheField)
{
    QLineEdit* field = w->Filter().SelectLabel->lineEdit();
    focus(field);
    setTextOf(field, QStringLiteral("tea"));
    QGuiApplication::clipboard()->setText(QStringLiteral("!"));
    ASSERT_TRUE(enabled("EditPaste"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("tea!"));
}

// The clipboard holds text and row 1 is selected, so a command wrongly routed to the list would
// show as a changed row, a changed clipboard or an enabled item.
TEST_F(EditCommandsTest, WithTheListFocusedTheItemsDoWhatTheyDidBefore)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    w->MainList->setFocus();
    w->MainList->SetListIndex(1);
    const QStringList rows = Rows(w->MainList);

    // No command of the list's items hides behind Cut, Copy or Paste.
    EXPECT_FALSE(enabled("EditCut"));
    EXPECT_FALSE(enabled("EditCopy"));
    EXPECT_FALSE(enabled("EditPaste"));
    // Dispatch answers false: the command is not taken at all while the list has the focus.
    EXPECT_FALSE(MainMenu()->Dispatch(QStringLiteral("EditPaste")));
    EXPECT_FALSE(MainMenu()->Dispatch(QStringLiteral("EditCopy")));
    QTest::keyClick(w->MainList, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Rows(w->MainList), rows);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("pasted"));

    // Select All is taken and does nothing to the list.
    EXPECT_TRUE(enabled("EditSelectAll"));
    // Select All is taken but leaves the single selection on row 1 and does not reach the filter
    // field's text.
    EXPECT_TRUE(MainMenu()->Dispatch(QStringLiteral("EditSelectAll")));
    EXPECT_TRUE(w->MainList->hasFocus());
    EXPECT_EQ(w->MainList->ListIndex(), 1);
    EXPECT_EQ(w->MainList->SelCount(), 1);
    EXPECT_EQ(w->Filter().SelectLabel->lineEdit()->selectedText(), QString());
}

TEST_F(EditCommandsTest, TheMenuOpenedFromTheKeyboardActsOnTheFieldItCameFrom)
{
    // Alt+E hands the keyboard to the menu bar while the menu is open.
    QLineEdit* field = w->Filter().SelectLabel->lineEdit();
    focus(field);
    setTextOf(field, QStringLiteral("rye bread"));
    // Selects from position 4 for 5 characters of "rye bread", that is "bread", which the Copy
    // mnemonic must put on the clipboard.
    field->setSelection(4, 5);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    QMenu* edit = MainMenu()->Menu(QStringLiteral("EditMenu"));
    ASSERT_TRUE(edit->isVisible());
    EXPECT_TRUE(MainMenu()->Child(QStringLiteral("EditCopy"))->isEnabled());
    EXPECT_TRUE(MainMenu()->Child(QStringLiteral("EditCut"))->isEnabled());
    QTest::keyClick(edit, Qt::Key_C); // its mnemonic
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("bread"));
    // Once the menu has closed, the keyboard goes back to the field it came from.
    EXPECT_TRUE(holdsFocus(field));
}
