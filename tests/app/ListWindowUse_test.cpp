// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "controls/QZToolbar.h"
#include "controls/QZToolbarItem.h"
#include "document/TavlinPortableFormatKeys.h"

#include <QContextMenuEvent>
#include <QDate>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <functional>
#include <vector>

using namespace AppTestKit;

// A user's session with a main list window, driven through its real widgets; every check reads
// the document, and the file once the window has closed.
namespace {

// Six open items: A to F, in that order in every view; B, D and F are Shopping.
QList<DocumentItem> sixRecords()
{
    QList<DocumentItem> records;
    const char* titles[] = {"A", "B", "C", "D", "E", "F"};
    for (int i = 0; i < 6; ++i) {
        // Refnums run from 1001 to 1006. Odd positions (B, D, F) take label 1002 and even ones
        // take label 1001. priority is the position in the whole list, while locpriority is i / 2,
        // so each label's three items count 0, 1, 2 on their own. D, at i = 3, gets label 1002,
        // priority 3 and locpriority 1.
        records.append(DocumentItem(1001 + i, QString::fromLatin1(titles[i]))
                           .label(i % 2 ? 1002 : 1001)
                           .priority(i)
                           .locpriority(i / 2));
    }
    return records;
}

// The filter text becomes the document's stored view: "0" for all labels, or a label number.
// showCompleted is stored as the root "completed" value, which decides whether completed items are
// listed when the window opens.
QByteArray sixItems(const char* filter = "0", const char* showCompleted = "false",
                    const QList<DocumentItem>& records = sixRecords())
{
    return DocumentBuilder()
        .title(QStringLiteral("Use"))
        .filter(QString::fromLatin1(filter))
        .rootValue(QStringLiteral("completed"), QString::fromLatin1(showCompleted))
        .items(records)
        .standardLabels()
        .body();
}

// Fixture that holds the window under test in w. Its helpers reach the list and the filter field
// through that window, so w must point at an open window before any of them is used.
class ListWindowUseTest : public AppTest {
protected:
    BasicListWindow* open(const QByteArray& body)
    {
        // Each call replaces w, so a loop that opens again must first close the previous window,
        // as the loops below do at the end of each case.
        w = openDocument(QStringLiteral("use.tavlin"), body);
        // EXPECT rather than ASSERT because the helper returns a value; callers wrap the call in
        // ASSERT_TRUE to stop on a null window.
        EXPECT_NE(w, nullptr);
        if (w) {
            activate(w);
            // Focus on the list makes the tests' keystrokes reach it rather than the filter field.
            w->MainList->setFocus();
        }
        return w;
    }
    // Closes the window (its close steps write the file) and opens the file again.
    BasicListWindow* reopen()
    {
        // Settle lets the close run to its end, so the file is written before it is opened again.
        // w is reassigned and may be null if the file does not open, which callers check.
        w->close();
        Settle();
        const QString file = path(QStringLiteral("use.tavlin"));
        App()->Event_OpenDocument(file);
        w = App::WindowForFile(file);
        return w;
    }
    // Raw bytes of the saved file. Tests look for attribute substrings in it, so they depend on
    // the order in which attributes are written.
    QByteArray file() const { return TestKit::readBytes(path(QStringLiteral("use.tavlin"))); }
    ToDoListBox* list() const { return w->MainList; }
    // The editable part of the label combo box, where search text is typed.
    QLineEdit* field() const { return w->Filter().SelectLabel->lineEdit(); }

    // Every item of the document that is not deleted, completed ones included.
    HTMLTag::Ptr find(const QString& title) const
    {
        // Returns the first match, so with duplicate titles the earlier item wins. A null result
        // is how the tests see that an item was removed.
        for (const HTMLTag::Ptr& t : w->Document->getTavlinItemsForLabel(0, true))
            if (t->GetValue(QStringLiteral("title"), QString()) == title)
                return t;
        return nullptr;
    }
    // Counts document items, not rows. The list shows one extra empty row at its end for a new
    // entry, so six items give a ListCount of 7.
    int itemCount() const { return int(w->Document->getTavlinItemsForLabel(0, true).size()); }

    QPoint rowPoint(int row) const
    {
        const QRect r = list()->visualRect(list()->model()->index(row, 0));
        // Middle of the row in viewport coordinates, the space in which the mouse events below are
        // sent.
        return QPoint(r.left() + r.width() / 2, r.center().y());
    }
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QWidget* vp = list()->viewport();
        // Both local and global positions are filled in. The event goes straight to the viewport
        // through sendEvent, so it is handled before the call returns.
        QMouseEvent ev(type, QPointF(pos), QPointF(vp->mapToGlobal(pos)), button, buttons,
                       Qt::NoModifier);
        QApplication::sendEvent(vp, &ev);
    }
    void drag(int fromRow, int toRow)
    {
        const QPoint from = rowPoint(fromRow), to = rowPoint(toRow);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // Eight moves with the left button held, each a further eighth of the way. The eighth
        // lands on the target row's centre, which is also where the release happens.
        for (int i = 1; i <= 8; ++i)
            mouse(QEvent::MouseMove, from + (to - from) * i / 8, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    void doubleClick(int row)
    {
        const QPoint p = rowPoint(row);
        // Press, release, double-click, release is the order in which a real double click arrives,
        // so the view also sees the first click.
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }

    // Null until open() runs.
    BasicListWindow* w = nullptr;
};

}

TEST_F(ListWindowUseTest, TypingATitleAndReturnAddsAnItemWithTheFiltersLabelAndPlace)
{
    struct Case {
        const char* filter;
        const char* attribute; // the ordering number the view writes
        QStringList rows;      // after the new item
    };
    // The new item goes after the shown items, so its ordering number is rows.size() - 2, leaving
    // out itself and the empty row. That gives 6 under all labels, where the view writes priority,
    // and 3 under label 1002, which shows B, D, F and writes locpriority.
    const Case cases[] = {
        {"0", "priority", {"A", "B", "C", "D", "E", "F", "Bread", ""}},
        {"1002", "locpriority", {"B", "D", "F", "Bread", ""}},
    };
    // A fixed clock makes the creation date known; the expected text shows month and day written
    // without leading zeros.
    const TestKit::FixedClock clock(QDateTime(QDate(2012, 2, 29), QTime(12, 0)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        ASSERT_TRUE(open(sixItems(c.filter)));
        list()->SetListIndex(-1);
        // The first key goes to the list and opens an editor for a new item. The rest must be sent
        // to that editor, which is why ActiveCell is checked first.
        QTest::keyClicks(list(), QStringLiteral("B"));
        ASSERT_NE(list()->ActiveCell(), nullptr);
        QTest::keyClicks(list()->ActiveCell(), QStringLiteral("read"));
        QTest::keyClick(list()->ActiveCell(), Qt::Key_Return);
        EXPECT_EQ(Rows(list()), c.rows);
        HTMLTag::Ptr bread = find(QStringLiteral("Bread"));
        ASSERT_NE(bread, nullptr);
        // The new item takes the filter's label: "0" under all labels, "1002" under label 1002.
        EXPECT_EQ(bread->GetValue("label", ""), QString::fromLatin1(c.filter));
        EXPECT_EQ(bread->GetValue(c.attribute, ""), QString::number(c.rows.size() - 2));
        // One past the highest refnum in the document, 1006.
        EXPECT_EQ(bread->GetValue("refnum", ""), QStringLiteral("1007"));
        EXPECT_EQ(bread->GetValue("created", ""), QStringLiteral("2012-2-29"));
        EXPECT_EQ(bread->GetValue("completed", "x"), QString());
        ASSERT_TRUE(reopen());
        EXPECT_EQ(Rows(list()), c.rows) << "the new item keeps its place";
        // Closed so that the next case's open() starts from a fresh window.
        w->close();
        Settle();
    }
}

TEST_F(ListWindowUseTest, KeysOutsideTheStartTypingSetStartNothing)
{
    ASSERT_TRUE(open(sixItems()));
    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Keys the list does not take as the start of a title. Shift and tilde carry the Shift
    // modifier, as a real keyboard would send them.
    const Key keys[] = {
        {"Shift", Qt::Key_Shift, Qt::ShiftModifier},
        {"Left", Qt::Key_Left, {}},
        {"Right", Qt::Key_Right, {}},
        {"Up", Qt::Key_Up, {}},
        {"Down", Qt::Key_Down, {}},
        {"Space", Qt::Key_Space, {}},
        {"backtick", Qt::Key_QuoteLeft, {}},
        {"tilde", Qt::Key_AsciiTilde, Qt::ShiftModifier},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.name);
        // Focus and selection are set again each round because an arrow key may have moved the
        // selection.
        list()->setFocus();
        list()->SetListIndex(2);
        QTest::keyClick(list(), k.key, k.modifiers);
        EXPECT_FALSE(list()->IsEditing());
        // No document item and no list row was added: six items plus the empty row.
        EXPECT_EQ(itemCount(), 6);
        EXPECT_EQ(list()->ListCount(), 7);
    }
    // A key of the set does start one.
    QTest::keyClick(list(), 'x');
    ASSERT_TRUE(list()->IsEditing());
    // Return commits the one-letter title, adding a seventh item.
    QTest::keyClick(list()->ActiveCell(), Qt::Key_Return);
    EXPECT_EQ(itemCount(), 7);
    EXPECT_NE(find(QStringLiteral("x")), nullptr);
}

TEST_F(ListWindowUseTest, EscapeAfterEditingACompletedTitleKeepsItsCompletionDate)
{
    QList<DocumentItem> records = sixRecords();
    // C is given a completion date. The view opens with completed items shown, so C stays at row 2
    // with its check mark.
    records[2].completed(QStringLiteral("2010-3-9"));
    ASSERT_TRUE(open(sixItems("0", "true", records)));
    ASSERT_EQ(list()->Cell(2), QStringLiteral("C"));
    ASSERT_TRUE(list()->CellCheck(2));
    list()->SetListIndex(2);
    // Double-clicking the selected row opens the title editor.
    doubleClick(2);
    QWidget* editor = list()->ActiveCell();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Changed"));
    // Escape drops the typed text instead of committing it. The checks after it confirm that the
    // title, the check mark and the date are unchanged and that the selection is cleared.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(list()->IsEditing());
    HTMLTag::Ptr c = find(QStringLiteral("C"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetValue("completed", ""), QStringLiteral("2010-3-9"));
    EXPECT_EQ(list()->Cell(2), QStringLiteral("C"));
    EXPECT_TRUE(list()->CellCheck(2));
    EXPECT_EQ(list()->ListIndex(), -1);
    w->close();
    Settle();
    // The attributes must appear in this order with these values, so the saved file also keeps C's
    // completion date.
    EXPECT_TRUE(file().contains("title=\"C\" label=\"1001\" memo=\"\" created=\"2010-3-7\" "
                                "completed=\"2010-3-9\""));
}

TEST_F(ListWindowUseTest, DraggingTheFourthOfSixToTheTopRenumbersAndSurvivesReopening)
{
    struct Case {
        const char* filter;
        const char* attribute;
        QStringList before, after;
    };
    // Under label 1001 the view shows A, C, E. Moving E to the top gives E, A, C with locpriority
    // 0, 1, 2, while all six keep their priority values.
    const Case cases[] = {
        {"0", "priority", {"A", "B", "C", "D", "E", "F"}, {"D", "A", "B", "C", "E", "F"}},
        // Under a label the label's own numbers change; the others keep theirs.
        {"1001", "locpriority", {"A", "C", "E"}, {"E", "A", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        ASSERT_TRUE(open(sixItems(c.filter)));
        QStringList shown = Rows(list());
        // The trailing empty row is dropped before comparing.
        shown.removeLast();
        ASSERT_EQ(shown, c.before);
        // The row to drag is the fourth of six (D at row 3) or the last of three (E at row 2).
        const int from = c.before.size() == 6 ? 3 : 2;
        drag(from, 0);
        shown = Rows(list());
        shown.removeLast();
        EXPECT_EQ(shown, c.after);
        // Each view numbers its rows from 0 in shown order; after the drag in the all-labels case,
        // D is 0 and A is 1.
        for (int i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(find(c.after[i])->GetValue(c.attribute, ""), QString::number(i)) << i;
        if (QByteArray(c.attribute) == "locpriority") {
            // E keeps priority 4, and B, under the other label, keeps locpriority 0: only the
            // view's own attribute is rewritten.
            EXPECT_EQ(find(QStringLiteral("E"))->GetValue("priority", ""), QStringLiteral("4"));
            EXPECT_EQ(find(QStringLiteral("B"))->GetValue("locpriority", ""), QStringLiteral("0"));
        }
        // Reopening reads the order back from the file.
        ASSERT_TRUE(reopen());
        shown = Rows(list());
        shown.removeLast();
        EXPECT_EQ(shown, c.after);
        w->close();
        Settle();
    }
}

TEST_F(ListWindowUseTest, BackspaceAsksCtrlBackspaceDoesNotAndRemovedItemsLeaveTheFile)
{
    ASSERT_TRUE(open(sixItems()));
    {
        // The answerer presses the named button in the next dialog and records the dialog texts.
        ModalAnswerer answerer(QStringLiteral("Cancel"));
        list()->SetListIndex(1);
        QTest::keyClick(list(), Qt::Key_Backspace);
        EXPECT_EQ(answerer.texts(),
                  QStringList{QStringLiteral("This action will permanently delete this entry.")});
        // Cancel leaves B in place, not marked deleted, and the list at seven rows.
        EXPECT_FALSE(find(QStringLiteral("B"))->MarkAsDeleted);
        EXPECT_EQ(list()->ListCount(), 7);
    }
    {
        ModalAnswerer answerer(QStringLiteral("Delete"));
        list()->SetListIndex(1);
        QTest::keyClick(list(), Qt::Key_Backspace);
        EXPECT_EQ(answerer.texts().size(), 1);
        // find skips deleted items, so a null result shows that B has gone from the document.
        EXPECT_EQ(find(QStringLiteral("B")), nullptr);
        EXPECT_EQ(Rows(list()), (QStringList{"A", "C", "D", "E", "F", ""}));

        // With B gone, row 3 is E.
        list()->SetListIndex(3);
        QTest::keyClick(list(), Qt::Key_Backspace, Qt::ControlModifier);
        // Still one recorded dialog, so Ctrl+Backspace deleted E without asking.
        EXPECT_EQ(answerer.texts().size(), 1) << "nothing asked";
        EXPECT_EQ(Rows(list()), (QStringList{"A", "C", "D", "F", ""}));
    }
    w->close();
    Settle();
    const QByteArray bytes = file();
    // After closing, neither removed item is written. D is checked to show that the file was
    // written at all.
    EXPECT_FALSE(bytes.contains("title=\"B\""));
    EXPECT_FALSE(bytes.contains("title=\"E\""));
    EXPECT_TRUE(bytes.contains("title=\"D\""));
}

TEST_F(ListWindowUseTest, SearchingForMilkAfterTheTimerOrAtOnceOnReturnAndEscapeGoesBack)
{
    QList<DocumentItem> records = sixRecords();
    // D is replaced by "Buy milk" under label 1001, so the item the search finds lies outside the
    // label-1002 view the window opens with.
    records[3] =
        DocumentItem(1004, QStringLiteral("Buy milk")).label(1001).priority(3).locpriority(1);
    ASSERT_TRUE(open(sixItems("1002", "false", records)));
    const QStringList shopping{"B", "F", ""};
    ASSERT_EQ(Rows(list()), shopping);

    // The same search runs twice, once left to the reload timer and once forced with Return. After
    // each, Escape must bring the label-1002 view back for the next pass.
    for (bool pressReturn : {false, true}) {
        SCOPED_TRACE(pressReturn ? "Return" : "timer");
        // A selected row does not pull the focus out of the field when the list reloads.
        list()->SetListIndex(0);
        // Find focuses the field with its text selected, so the typed "MILK" replaces the label's
        // name.
        ASSERT_TRUE(trigger("EditFind"));
        QTest::keyClicks(field(), QStringLiteral("MILK"));
        if (pressReturn) {
            QTest::keyClick(field(), Qt::Key_Return);
            // The upper-case search finds "Buy milk", which lies under another label: the search
            // ignores case and reaches beyond the shown label.
            EXPECT_EQ(Rows(list()), (QStringList{"Buy milk", ""})) << "at once";
            // Return reloads at once and stops the pending timer, so no second reload follows.
            EXPECT_FALSE(w->Filter().ReloadTimer->isActive());
        } else {
            EXPECT_EQ(Rows(list()), shopping) << "not before the timer";
            // The rows change only after the timer fires, so the test waits for them.
            TestKit::waitUntil([&] { return Rows(list()) == (QStringList{"Buy milk", ""}); });
            ASSERT_EQ(Rows(list()), (QStringList{"Buy milk", ""}));
        }
        // The search does not change the stored view; the document still holds label 1002.
        EXPECT_EQ(w->Document->GetValue("label", ""), QStringLiteral("1002"));
        EXPECT_TRUE(field()->hasFocus());
        EXPECT_FALSE(list()->IsEditing());
        QTest::keyClick(field(), Qt::Key_Escape);
        // Escape puts the label's name back in the field and reloads that label's rows.
        EXPECT_EQ(w->Filter().SelectLabel->currentText(), QStringLiteral("Shopping"));
        EXPECT_EQ(Rows(list()), shopping);
        EXPECT_FALSE(w->Filter().ReloadTimer->isActive()) << "no search reload follows";
        // Lets any queued reload run; the rows must stay the label-1002 ones.
        QCoreApplication::processEvents();
        EXPECT_EQ(Rows(list()), shopping);
    }
}

TEST_F(ListWindowUseTest, TheContextualMenusLabelEntriesRelabelTheClickedItem)
{
    ASSERT_TRUE(open(sixItems()));
    QStringList shown;
    // Label entries in the menu carry five leading spaces. choose holds the text of the entry to
    // pick and is captured by reference, so changing it steers the next popup.
    QString choose = QStringLiteral("     Shopping");
    // Answers the popup as it shows: records its items and chooses one.
    TestKit::WhenShown chooser([&](QWidget* window) {
        auto* menu = qobject_cast<QMenu*>(window);
        // Other windows that show, and any menu that is not the active popup, are ignored.
        if (!menu || menu != QApplication::activePopupWidget())
            return;
        shown.clear();
        // Separators are recorded as "-" so that the expected list can show where they fall.
        for (QAction* a : menu->actions())
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
        for (QAction* a : menu->actions()) {
            if (a->text() == choose) {
                menu->setActiveAction(a);
                // Return on the active action chooses it as a user would. When nothing matches,
                // the menu is closed so the test does not wait on an open popup.
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });

    auto contextClick = [&](int row) {
        const QPoint p = rowPoint(row);
        mouse(QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
        // Mouse events sent straight to the viewport raise no context-menu event of their own, so
        // one is sent after the right click.
        QContextMenuEvent event(QContextMenuEvent::Mouse, p, list()->viewport()->mapToGlobal(p));
        QApplication::sendEvent(list()->viewport(), &event);
    };

    // C sits under label 1001, shown in the menu as Personal To-Do; choosing Shopping gives it
    // label 1002.
    contextClick(2); // C, Personal To-Do
    EXPECT_EQ(shown,
              (QStringList{"Delete Item...", "-", "Edit Labels...", "     Personal To-Do",
                           "     Shopping", "Clear Label"}));
    EXPECT_EQ(find(QStringLiteral("C"))->GetValue("label", ""), QStringLiteral("1002"));
    EXPECT_EQ(list()->Cell(2), QStringLiteral("C")) << "it keeps its place";

    choose = QStringLiteral("Clear Label");
    contextClick(0);
    // Clear Label stores label "0".
    EXPECT_EQ(find(QStringLiteral("A"))->GetValue("label", ""), QStringLiteral("0"));

    // Under a label, an item given another label leaves the view.
    w->Filter().SelectLabel->setCurrentIndex(1); // Personal To-Do: E only (A and C changed)
    // E is the one item left under label 1001, since A was cleared and C moved.
    ASSERT_EQ(Rows(list()), (QStringList{"E", ""}));
    choose = QStringLiteral("     Shopping");
    contextClick(0);
    // Only the empty row remains.
    EXPECT_EQ(Rows(list()), QStringList{QString()});
    w->close();
    Settle();
    EXPECT_TRUE(file().contains("title=\"E\" label=\"1002\""));
    EXPECT_TRUE(file().contains("title=\"A\" label=\"0\""));
}

TEST_F(ListWindowUseTest, ClosingWhileTypingKeepsWhatWasTyped)
{
    ASSERT_TRUE(open(sixItems()));
    // The title is left uncommitted, with no Return pressed before the window closes.
    QTest::keyClicks(list(), QStringLiteral("M"));
    QTest::keyClicks(list()->ActiveCell(), QStringLiteral("ilk"));
    ASSERT_TRUE(reopen());
    ASSERT_NE(find(QStringLiteral("Milk")), nullptr) << "a new item still being typed";
    // The new item is the seventh row, after A to F.
    EXPECT_EQ(list()->Cell(6), QStringLiteral("Milk"));

    list()->SetListIndex(0);
    doubleClick(0);
    ASSERT_NE(list()->ActiveCell(), nullptr);
    // The typed text ends up as A's whole title, as the file check shows.
    QTest::keyClicks(list()->ActiveCell(), QStringLiteral("Apples"));
    w->close();
    Settle();
    EXPECT_TRUE(file().contains("title=\"Apples\""));
    EXPECT_FALSE(file().contains("title=\"A\""));
}

TEST_F(ListWindowUseTest, LargerFontSizeFromARealKeyboardChangesTheSizeOnce)
{
    ASSERT_TRUE(open(sixItems()));
    ASSERT_EQ(list()->TextSize(), 18);
    // Offscreen keys arrive as written; X11 reports Ctrl+Shift+"=" as Ctrl and "+".
    QTest::keyClick(list(), Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    // Each press changes the size by one step, whether or not Shift is reported along with Plus.
    EXPECT_EQ(list()->TextSize(), 19);
    QTest::keyClick(list(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(list()->TextSize(), 20);
    QTest::keyClick(list(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(list()->TextSize(), 19);
    // The menu keeps the Ctrl+Shift+Plus form for display.
    EXPECT_EQ(MainMenu()->Child(QStringLiteral("ViewLargerFont"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus))
        << "the menu shows Ctrl+Shift++";
}

TEST_F(ListWindowUseTest, TheScrollBarShowsOnlyWhenTheRowsDoNotFit)
{
    ASSERT_TRUE(open(sixItems()));
    // Processes pending layout so that the scroll bar's visibility is current before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(list()->verticalScrollBar()->isVisible());
    // Twelve new one-letter items, each committed with Return, bring the list to eighteen items
    // plus the empty row.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClicks(list(), QStringLiteral("n"));
        QTest::keyClick(list()->ActiveCell(), Qt::Key_Return);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(list()->verticalScrollBar()->isVisible());
}

// Opening a document fills the list once, with the stored view, and never searches every value
// for the empty text on the way.
TEST_F(ListWindowUseTest, OpeningFillsTheListOnceWithTheStoredView)
{
    struct Case {
        const char* filter;
        int rows;
    };
    for (const Case& c : {Case{"0", 6}, Case{"1002", 3}}) {
        const QString file = path(QStringLiteral("once-%1.tavlin").arg(c.filter));
        // The file holds the header and then the body, as a saved document would.
        ASSERT_TRUE(TestKit::writeBytes(file, Header() + sixItems(c.filter)));
        // The window is built here rather than through the application, so the list's hook can be
        // replaced before the document opens.
        auto* window = new BasicListWindow(App()->WindowServices);
        int fills = 0;
        int emptySearches = 0;
        // The original counter is kept and wrapped. Each call counts as one list fill, and a call
        // made while the label box has no current index and empty text counts as a search for the
        // empty text.
        const auto count = window->MainList->ObjectNumberOfObjects;
        window->MainList->ObjectNumberOfObjects = [&] {
            ++fills;
            if (window->Filter().SelectLabel->currentIndex() < 0
                && window->Filter().SelectLabel->currentText().isEmpty())
                ++emptySearches;
            return count();
        };
        ASSERT_TRUE(window->OpenDocument(file)) << c.filter;
        EXPECT_EQ(fills, 1) << c.filter;
        EXPECT_EQ(emptySearches, 0) << c.filter;
        // Rows less the empty row: six under all labels, three (B, D, F) under label 1002.
        EXPECT_EQ(window->MainList->ListCount() - 1, c.rows) << c.filter;
        window->hide();
        // The window was made here, so it is deleted here.
        delete window;
    }
}

namespace {

// Every way a list reloads while the user types: the typed text is kept as if the user had
// pressed Return first.
struct ReloadCase {
    const char* name;
    std::function<void(BasicListWindow*)> reload;
    // The reload is a search's: it keeps the selected item while it shows it.
    bool search = false;
};

const std::vector<ReloadCase>& reloads()
{
    // Built once on first use and shared by both tests below.
    static const std::vector<ReloadCase> cases = {
        {"View > Refresh (Ctrl+R)",
         [](BasicListWindow*) {
             ASSERT_TRUE(MainMenu()->Dispatch(QStringLiteral("ViewRefresh")));
         }},
        {"View > Show Completed",
         [](BasicListWindow*) {
             ASSERT_TRUE(MainMenu()->Dispatch(QStringLiteral("ViewShowCompleted")));
         }},
        {"the search timer",
         [](BasicListWindow* w) {
             // A zero interval makes the timer fire on the next turn of the event loop; the wait
             // ends once it is no longer active.
             w->Filter().ReloadTimer->setInterval(0);
             w->Filter().ReloadTimer->start();
             ASSERT_TRUE(QTest::qWaitFor([w] { return !w->Filter().ReloadTimer->isActive(); }));
         },
         true},
    };
    return cases;
}

}

TEST_F(ListWindowUseTest, AReloadKeepsWhatIsBeingTyped)
{
    for (const ReloadCase& c : reloads()) {
        SCOPED_TRACE(c.name);
        // Each reload kind starts from a fresh document, which is closed at the end of the round.
        ASSERT_TRUE(open(sixItems()));
        // A new item being typed.
        list()->SetListIndex(-1);
        QTest::keyClicks(list(), QStringLiteral("M"));
        ASSERT_NE(list()->ActiveCell(), nullptr);
        QTest::keyClicks(list()->ActiveCell(), QStringLiteral("ilk"));
        // The title was not committed with Return, so the reload must commit it.
        c.reload(w);
        EXPECT_FALSE(list()->IsEditing());
        ASSERT_NE(find(QStringLiteral("Milk")), nullptr);
        EXPECT_TRUE(Rows(list()).contains(QStringLiteral("Milk")));

        // A title being changed.
        list()->SetListIndex(0);
        doubleClick(0);
        ASSERT_NE(list()->ActiveCell(), nullptr);
        // Selecting all makes the typed text replace A's title instead of adding to it.
        list()->ActiveCell()->selectAll();
        QTest::keyClicks(list()->ActiveCell(), QStringLiteral("Apples"));
        c.reload(w);
        EXPECT_FALSE(list()->IsEditing());
        EXPECT_NE(find(QStringLiteral("Apples")), nullptr);
        // No item is left under the old title.
        EXPECT_EQ(find(QStringLiteral("A")), nullptr);

        w->close();
        Settle();
        // Both typed titles reach the file.
        EXPECT_TRUE(file().contains("title=\"Milk\""));
        EXPECT_TRUE(file().contains("title=\"Apples\""));
    }
}

// A reload that leaves nothing selected (a refresh, a search that no item answers): everything
// that follows the selection (Get Info, Delete Item) follows it then too, without waiting for
// the next click.
TEST_F(ListWindowUseTest, AReloadThatEmptiesTheSelectionTellsTheWindow)
{
    ASSERT_TRUE(open(sixItems()));
    QAction* getInfo = MainMenu()->Child(QStringLiteral("FileGetInfo"));
    // The toolbar item checked alongside Get Info.
    QZToolbarItem* remove = w->MainToolbar->Item(2);
    for (const ReloadCase& c : reloads()) {
        SCOPED_TRACE(c.name);
        // Row 1 is selected before each reload, so both commands start enabled.
        list()->SetListIndex(1);
        ASSERT_TRUE(getInfo->isEnabled());
        ASSERT_TRUE(remove->Enabled);
        // A search that no item answers.
        if (c.search)
            w->Filter().SelectLabel->setEditText(QStringLiteral("held by no item"));
        c.reload(w);
        // No row is selected after the reload, and the command states follow without a further
        // click.
        EXPECT_EQ(list()->ListIndex(), -1);
        EXPECT_FALSE(getInfo->isEnabled());
        EXPECT_FALSE(remove->Enabled);
    }
}

// The search timer may fire while the delete question is up (the user typed into "Show:" just
// before): the item selected when the user asked is the one deleted.
TEST_F(ListWindowUseTest, DeleteRemovesTheItemSelectedWhenAskedEvenAfterASearchReload)
{
    ASSERT_TRUE(open(sixItems()));
    // Two ways to delete the selected item, both of which ask first.
    const std::vector<std::pair<const char*, std::function<void()>>> deletes = {
        {"toolbar", [this] { w->Commands().MainToolbar_Action(w->MainToolbar->Item(2)); }},
        {"backspace", [this] { QTest::keyClick(list(), Qt::Key_Backspace); }},
    };
    for (const auto& [how, remove] : deletes) {
        SCOPED_TRACE(how);
        // In the second round row 1 holds C, since B was deleted in the first.
        list()->SetListIndex(1);
        // The item is taken before the reload so that it can be checked after the list has been
        // rebuilt.
        const HTMLTag::Ptr selected = list()->getObjectAtIndex(1);
        ASSERT_NE(selected, nullptr);
        list()->setFocus();
        // The field's text changed: a search reload is due.
        w->Filter().ReloadTimer->setInterval(0);
        // With a zero interval, the reload runs at the first event-loop turn, which happens inside
        // the question's own loop.
        w->Filter().ReloadTimer->start();
        // "Delete" is pressed only once the reload has happened under the question.
        TestKit::WhenShown answer([this](QWidget* shown) {
            auto* box = qobject_cast<QMessageBox*>(shown);
            if (!box)
                return;
            const auto pressDelete = [box] {
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == QStringLiteral("Delete"))
                        b->click();
            };
            // If the reload is still due, Delete is pressed after it. The queued connection runs
            // after the timeout's own handlers, the single-shot flag drops the connection after
            // one call, and using the box as context ends the connection with the box.
            if (w->Filter().ReloadTimer->isActive())
                QObject::connect(
                    w->Filter().ReloadTimer, &QTimer::timeout, box, pressDelete,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
            else
                pressDelete();
        });
        // Blocks in the question until the answer above presses Delete.
        remove();
        EXPECT_TRUE(selected->MarkAsDeleted);
        EXPECT_FALSE(Rows(list()).contains(selected->GetValue(QStringLiteral("title"), QString())));
    }
}
