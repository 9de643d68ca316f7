// SPDX-License-Identifier: GPL-3.0-or-later
// The keys a PC keyboard user reaches for: Alt+letter for the menus, Delete, F1, the Menu key.
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "document/TavlinPortableFormatKeys.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include <functional>
#include <string>

using namespace AppTestKit;

namespace {

// Two items, the second with priority 1; once opened, the list shows them as "First", "Second" and
// then a trailing empty row.
QByteArray twoItems()
{
    return DocumentBuilder()
        .title(QStringLiteral("Keys"))
        .item(DocumentItem(1001, QStringLiteral("First")))
        .item(DocumentItem(1002, QStringLiteral("Second")).priority(1))
        .body();
}

// Each test starts with keys.tavlin open, its window active and the main list focused, so key
// clicks land where a user's would.
class DesktopKeysTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        w = openDocument(QStringLiteral("keys.tavlin"), twoItems());
        ASSERT_NE(w, nullptr);
        activate(w);
        w->MainList->setFocus();
        // Every command name MainMenu dispatches is appended in order, so a test can compare the
        // whole sequence; the bool argument is ignored.
        QObject::connect(MainMenu(), &MainMenu::commandDispatched,
                         [this](const QString& name, bool) { dispatched << name; });
    }

    // The letter after the "&" of a menu text, lower case; none without one.
    static QChar mnemonic(const QString& text)
    {
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        // For example "&File" gives 'f', while "Save&" gives a null QChar because nothing follows
        // the '&'.
        return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
    }

    // Set in SetUp; the tests use it without further checks because SetUp asserts that it is not
    // null.
    BasicListWindow* w = nullptr;
    QStringList dispatched;
};

}

// Titles must have distinct letters across the whole menu bar, and items distinct letters within
// their own menu; the items set is rebuilt for each menu, so items in different menus may share a
// letter.
TEST_F(DesktopKeysTest, EveryMenuAndItemHasItsOwnMnemonic)
{
    QSet<QChar> titles;
    for (QMenu* menu : MainMenu()->Menus()) {
        const QChar key = mnemonic(menu->title());
        EXPECT_FALSE(key.isNull()) << menu->title();
        EXPECT_FALSE(titles.contains(key)) << menu->title();
        titles.insert(key);
        QSet<QChar> items;
        for (QAction* action : menu->actions()) {
            // Separators have no text and so no letter to check.
            if (action->isSeparator())
                continue;
            const QChar itemKey = mnemonic(action->text());
            EXPECT_FALSE(itemKey.isNull()) << action->text();
            EXPECT_FALSE(items.contains(itemKey)) << action->text();
            items.insert(itemKey);
        }
    }
}

TEST_F(DesktopKeysTest, AltLetterOpensTheMenuAndNeverStartsAnItem)
{
    // With no row selected, a plain letter starts a new item (as the Q clicks below show), so
    // Alt+F must be kept from doing that.
    w->MainList->SetListIndex(-1);
    QTest::keyClick(w->MainList, Qt::Key_F, Qt::AltModifier);
    EXPECT_FALSE(w->MainList->IsEditing());
    // The menu shows up only after events are processed, so wait for it before asserting.
    TestKit::waitUntil([&] {
        return QApplication::activePopupWidget()
            == MainMenu()->Menu(QStringLiteral("UntitledMenu3"));
    });
    ASSERT_EQ(QApplication::activePopupWidget(), MainMenu()->Menu(QStringLiteral("UntitledMenu3")));
    // The popup is closed so that it does not take the keys sent next.
    QApplication::activePopupWidget()->close();
    // No item was added by the Alt+F press.
    EXPECT_EQ(Rows(w->MainList), (QStringList{"First", "Second", QString()}));

    // Alt with a letter that opens no menu types nothing either; the plain letter does.
    w->MainList->setFocus();
    QTest::keyClick(w->MainList, Qt::Key_Q, Qt::AltModifier);
    EXPECT_FALSE(w->MainList->IsEditing());
    // The plain letter starts an editor whose text is that letter in lower case.
    QTest::keyClick(w->MainList, Qt::Key_Q);
    ASSERT_TRUE(w->MainList->IsEditing());
    EXPECT_EQ(w->MainList->ActiveCell()->text(), QStringLiteral("q"));
}

TEST_F(DesktopKeysTest, DeleteActsLikeBackspaceInTheList)
{
    // Each case gives a key, its modifiers, the button ModalAnswerer presses if a question
    // appears, whether a question is expected and whether row 0 should go.
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* answer;
        bool asked;
        bool deleted;
    };
    const Case cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, "Cancel", true, false},
        {Qt::Key_Delete, Qt::NoModifier, "Delete", true, true},
        {Qt::Key_Delete, Qt::ControlModifier, "Cancel", false, true},
        {Qt::Key_Backspace, Qt::NoModifier, "Delete", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString() + " " + c.answer);
        // The list is reloaded before each case so that every case starts from what the document
        // now holds.
        w->MainList->reload();
        const int before = w->MainList->ListCount();
        ASSERT_GE(before, 2);
        const QString first = w->MainList->Cell(0);
        ModalAnswerer answerer(QString::fromLatin1(c.answer));
        w->MainList->setFocus();
        w->MainList->SetListIndex(0);
        QTest::keyClick(w->MainList, c.key, c.modifiers);
        // Counts the questions shown: one when Delete or Backspace asks, none for Ctrl+Delete,
        // which deletes straight away.
        EXPECT_EQ(answerer.texts().size(), c.asked ? 1 : 0);
        EXPECT_EQ(w->MainList->ListCount(), c.deleted ? before - 1 : before);
        // A deletion shows as row 0 no longer holding the title it had before the key.
        EXPECT_EQ(w->MainList->Cell(0) != first, c.deleted);
        EXPECT_FALSE(w->MainList->IsEditing());
        if (w->MainList->ListCount() < 3)
            break;
    }
}

TEST_F(DesktopKeysTest, DeleteInTextFieldsDeletesACharacter)
{
    // The answerer is ready to confirm a deletion, so a question from Delete in a text field would
    // be counted and answered.
    ModalAnswerer answerer(QStringLiteral("Delete"));
    // The title being edited in the list.
    w->MainList->SetListIndex(0);
    // The editor opens on row 0, whose text is "First".
    w->MainList->EditCell(0);
    QLineEdit* line = w->MainList->ActiveCell();
    ASSERT_NE(line, nullptr);
    line->setCursorPosition(0);
    QTest::keyClick(line, Qt::Key_Delete);
    // Delete at position 0 removes the character after the cursor: "First" becomes "irst".
    EXPECT_EQ(line->text(), QStringLiteral("irst"));
    // The filter field.
    QLineEdit* field = w->Filter().SelectLabel->lineEdit();
    field->setFocus();
    field->setCursorPosition(0);
    QTest::keyClick(field, Qt::Key_Delete);
    // The filter field starts as "All Labels", so one Delete at the start leaves "ll Labels".
    EXPECT_EQ(field->text(), QStringLiteral("ll Labels"));
    EXPECT_TRUE(answerer.texts().isEmpty());
    // Both items are still in the document after the two Delete presses.
    EXPECT_EQ(w->Document->getTavlinItemsForLabel(0, true).size(), 2);
}

TEST_F(DesktopKeysTest, F1IsTavlinHelp)
{
    QAction* help = MainMenu()->Child(QStringLiteral("HelpTavlinHelp"));
    ASSERT_NE(help, nullptr);
    // The menu shows the first shortcut beside the item: F1.
    EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
    // Ctrl+? is a second shortcut for the same action; shortcut() returns only the first one.
    EXPECT_TRUE(help->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Question)));
    QTest::keyClick(w->MainList, Qt::Key_F1);
    // F1 alone dispatches exactly one command, HelpTavlinHelp.
    EXPECT_EQ(dispatched, QStringList{QStringLiteral("HelpTavlinHelp")});
}

// Space and Ctrl+Space tick the selected item as a click on its box does; Space never starts an
// item.
TEST_F(DesktopKeysTest, SpaceTicksTheSelectedItemAsAClickOnItsBoxDoes)
{
    ToDoListBox* list = w->MainList;
    const auto click = [list](int row) {
        // Clicks the centre of the row's check box, in viewport coordinates, as a mouse user
        // would.
        const QPoint p = list->CheckBoxRect(row, 0).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    };
    struct Case {
        const char* name;
        std::function<void(int row)> tick;
    };
    // Each way of ticking is used twice on row 1: the first tick sets it and the second clears it,
    // so every case starts with row 1 unticked.
    const Case cases[] = {
        {"click", click},
        {"Space", [list](int) { QTest::keyClick(list, Qt::Key_Space); }},
        {"Ctrl+Space", [list](int) { QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier); }},
    };
    // A tick writes the current date in the document's date form into "completed", and an untick
    // clears it.
    const QString today = TavlinPortableFormatKeys::DateToString(Platform::CurrentDateTime());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool ticked : {true, false}) {
            list->setFocus();
            list->SetListIndex(1);
            // The item object is fetched before the tick so that its completed value can be read
            // afterwards.
            HTMLTag::Ptr second = list->getObjectAtIndex(1);
            ASSERT_NE(second, nullptr);
            c.tick(1);
            EXPECT_EQ(list->CellCheck(1), ticked);
            EXPECT_EQ(second->GetValue("completed", ""), ticked ? today : QString());
            EXPECT_FALSE(list->CellCheck(0));
            EXPECT_FALSE(list->IsEditing());
            // The rows are unchanged, so the tick neither added an item nor opened an editor.
            EXPECT_EQ(Rows(list), (QStringList{"First", "Second", QString()}));
        }
    }
    // Without a selection Space ticks nothing and starts nothing.
    list->setFocus();
    list->SetListIndex(-1);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(list->CellCheck(0));
    EXPECT_FALSE(list->CellCheck(1));
    EXPECT_FALSE(list->IsEditing());
    // No new item reached the document either.
    EXPECT_EQ(w->Document->getTavlinItemsForLabel(0, true).size(), 2);

    // A tick from the keyboard is written with the document, and the list keeps the keys.
    list->SetListIndex(0);
    QTest::keyClick(list, Qt::Key_Space);
    // The list keeps focus after Space, so further keys still go to it.
    EXPECT_TRUE(list->hasFocus());
    // Closing the window writes the document, so the completed date must now be in the file.
    w->close();
    Settle();
    const QByteArray file = TestKit::readBytes(path(QStringLiteral("keys.tavlin")));
    EXPECT_TRUE(file.contains("completed=\"" + today.toUtf8() + "\"")) << file.constData();
}

// The Menu key and Shift+F10 open the item menu at the selected row, or at the list's top-left
// when no row is selected; never at the mouse pointer, which is far below.
TEST_F(DesktopKeysTest, TheMenuKeyAndShiftF10OpenTheItemMenuAtTheSelectedRow)
{
    ToDoListBox* list = w->MainList;
    // The pointer sits near the viewport's bottom-right corner, so a menu opened at the pointer
    // would land well away from row 1 and from the top-left corner.
    const QPoint pointer = list->viewport()->rect().bottomRight() - QPoint(4, 4);
    QCursor::setPos(list->viewport()->mapToGlobal(pointer));
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"Menu",
         [list, pointer] {
             // The Menu key reports the mouse pointer's place.
             QContextMenuEvent event(QContextMenuEvent::Keyboard, pointer,
                                     list->viewport()->mapToGlobal(pointer));
             // Sent straight to the viewport with the keyboard reason and the pointer's position,
             // as the Menu key would report it.
             QApplication::sendEvent(list->viewport(), &event);
         }},
        {"Shift+F10", [list] { QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier); }},
    };
    for (const Case& c : cases) {
        // Each way of opening is tried with row 1 selected and with no selection.
        for (const int selected : {1, -1}) {
            SCOPED_TRACE(std::string(c.name) + " row " + std::to_string(selected));
            list->setFocus();
            list->SetListIndex(selected);
            QRect shownAt;
            QStringList texts;
            // The single-shot timer fires once events are processed; if a menu is up by then, it
            // records where the menu is and what it offers, then closes it so c.open can return.
            QTimer::singleShot(0, [&] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    shownAt = menu->geometry();
                    for (QAction* a : menu->actions())
                        texts << a->text();
                    menu->close();
                }
            });
            c.open();
            // An empty rect means no menu was seen.
            ASSERT_FALSE(shownAt.isNull());
            EXPECT_TRUE(texts.contains(QStringLiteral("Edit Labels...")));
            EXPECT_FALSE(list->IsEditing());
            if (selected >= 0) {
                const QRect row = list->CellRect(selected, 0);
                const QRect rowOnScreen(list->viewport()->mapToGlobal(row.topLeft()), row.size());
                // Only with a selected row does the menu offer to delete the item.
                EXPECT_TRUE(texts.contains(QStringLiteral("Delete Item...")));
                EXPECT_GE(shownAt.top(), rowOnScreen.top());
                EXPECT_LE(shownAt.top(), rowOnScreen.bottom() + 1);
                EXPECT_GT(shownAt.left(), rowOnScreen.left());
                // The menu's top must fall within the row's height and its left edge inside the
                // left half of the row: for a row 400 wide starting at x 100, left must lie
                // between 101 and 299.
                EXPECT_LT(shownAt.left(), rowOnScreen.left() + row.width() / 2);
            } else {
                const QPoint topLeft = list->viewport()->mapToGlobal(QPoint(0, 0));
                // With no selection the menu's top-left sits exactly on the viewport's top-left on
                // screen.
                EXPECT_EQ(shownAt.topLeft(), topLeft);
            }
        }
    }
}

// --- colours under a dark desktop palette ------------------------------------------------------

namespace {

QPalette DarkPalette()
{
    // Window and button are grey 53 with darker bases and white text, enough to test whether the
    // list and captions keep their own colours.
    QPalette dark(QColor(53, 53, 53), QColor(53, 53, 53));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(40, 40, 40));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    return dark;
}

}

// Under the dark palette, the list keeps white rows and light check boxes, the window stays light
// grey and the captions black.
TEST_F(AppTest, UnderADarkPaletteTheDesignedColoursStay)
{
    const QPalette saved = QApplication::palette();
    QApplication::setPalette(DarkPalette());
    const QByteArray body = DocumentBuilder()
                                .title(QStringLiteral("Dark"))
                                .showCompleted(true)
                                .item(DocumentItem(1001, QStringLiteral("Open")))
                                .item(DocumentItem(1002, QStringLiteral("Done"))
                                          .completed(QStringLiteral("2010-3-8"))
                                          .priority(1))
                                .body();
    BasicListWindow* w = openDocument(QStringLiteral("dark.tavlin"), body);
    ASSERT_NE(w, nullptr);
    w->MainList->SetListIndex(-1);
    // The rows are laid out once the events queued by the opening have run.
    QCoreApplication::processEvents();
    const QImage list = w->MainList->viewport()->grab().toImage();
    // The unchecked box is light inside, not a filled dark square that reads as ticked.
    const QRect open = w->MainList->CheckBoxRect(0, 0);
    ASSERT_FALSE(open.isEmpty());
    const QColor inside = list.pixelColor(open.center());
    // A grey level above 200 counts as light.
    EXPECT_GT(qGray(inside.rgb()), 200) << inside.name();
    // A ticked box differs from it.
    const QRect done = w->MainList->CheckBoxRect(1, 0);
    ASSERT_FALSE(done.isEmpty());
    // Counts the pixels darker than grey 128 inside the ticked box; more than four means a tick
    // mark is drawn.
    int darkPixels = 0;
    for (int y = done.top(); y <= done.bottom(); ++y)
        for (int x = done.left(); x <= done.right(); ++x)
            darkPixels += qGray(list.pixel(x, y)) < 128;
    EXPECT_GT(darkPixels, 4);
    // White rows, the grey window behind them, black caption text.
    const QRect row = w->MainList->CellRect(0, 0);
    EXPECT_EQ(list.pixelColor(row.right() - 2, row.center().y()), QColor(Qt::white));
    const QImage window = w->centralWidget()->grab().toImage();
    // Ten pixels below the list, in central widget coordinates, the window background is expected
    // to be grey 235.
    EXPECT_EQ(window.pixelColor(2, w->MainList->geometry().bottom() + 10), QColor(235, 235, 235));
    EXPECT_EQ(w->Filter().StaticText1->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(w->Filter().SelectLabel->palette().color(QPalette::Base), QColor(Qt::white));
    QApplication::setPalette(saved);
}

// A file that is not a document gives OpenDocumentFailedText in a box parented to a list window
// and centred over it, and once it is answered no main window is left.
TEST_F(AppTest, TheProblemOpeningMessageShowsOverItsWindow)
{
    const QString file = path(QStringLiteral("broken.tavlin"));
    ASSERT_TRUE(TestKit::writeBytes(file, "not a document at all"));
    QString text;
    bool overMainWindow = false;
    QRect boxRect;
    QRect windowRect;
    TestKit::WhenShown answer([&](QWidget* shown) {
        auto* box = qobject_cast<QMessageBox*>(shown);
        // Only the message box that is the active modal widget is looked at; other widgets being
        // shown are ignored.
        if (!box || box != QApplication::activeModalWidget())
            return;
        text = box->text();
        // The box is expected over the top-level window of its parent.
        QWidget* over = box->parentWidget() ? box->parentWidget()->window() : nullptr;
        overMainWindow = qobject_cast<BasicListWindow*>(over) != nullptr;
        boxRect = box->frameGeometry();
        if (over)
            windowRect = over->frameGeometry();
        // Pressing OK ends the box so that the open can finish.
        box->button(QMessageBox::Ok)->click();
    });
    App()->Event_OpenDocument(file);
    Settle();
    EXPECT_EQ(text, App::OpenDocumentFailedText());
    EXPECT_TRUE(overMainWindow);
    // Over the window, not wherever the screen's middle is.
    EXPECT_TRUE(windowRect.contains(boxRect.center()))
        << boxRect.center().x() << "," << boxRect.center().y();
    EXPECT_TRUE(MainWindows().isEmpty());
}

TEST_F(AppTest, WindowsShowTheApplicationIconAtEveryDesktopSize)
{
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    QList<int> sides;
    for (const QSize& size : icon.availableSizes())
        sides << size.width();
    // Each listed side must be among the icon's available widths.
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256})
        EXPECT_TRUE(sides.contains(side)) << side;
    auto* window = new BasicListWindow(App()->WindowServices);
    // A new window shows the application icon: equal cache keys mean the same icon.
    EXPECT_EQ(window->windowIcon().cacheKey(), icon.cacheKey());
    window->close();
}
