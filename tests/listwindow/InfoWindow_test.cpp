// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/InfoWindow.h"

#include "DocumentBuilder.h"
#include "TestKit.h"
#include "document/RPreferences.h"
#include "framework/FloatingWindow.h"
#include "listwindow/BasicListWindow.h"
#include "listwindow/InfoWindowLink.h"
#include "InfoWindowServices.h"
#include "listwindow/ToDoListBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

// The item info window driven through real main windows: what it shows, what it writes into
// the item (and, once the main window closes, into the file), its keys, its place and its
// link with the lists that opened it.
namespace {

// Four items: a memo with a line break, no memo or title attribute at all, a title that looks
// like markup, and a completed one with a memo written with line feeds by another program.
QByteArray fourItems(const char* docTitle = "Info")
{
    // Rows 0 to 3 of the main list hold these items in the order they are added, and the tests
    // address them by those rows. Only the first item carries the label, and only the last one is
    // completed. The first and last set no created date, so the date tests expect 2010-3-7 for
    // them.
    return DocumentBuilder()
        .title(QString::fromUtf8(docTitle))
        .showCompleted(true)
        .item(DocumentItem(1001, QStringLiteral("Call Anna"))
                  .label(1001)
                  .memo(QStringLiteral("line one\rline two")))
        .item(DocumentItem(1002, QString())
                  .without(QStringLiteral("title"))
                  .without(QStringLiteral("memo"))
                  .created(QStringLiteral("2011-1-1"))
                  .priority(1)
                  .locpriority(1))
        .item(DocumentItem(1003, QStringLiteral("<b>bold</b>"))
                  .memo(QStringLiteral("<i>x"))
                  .created(QStringLiteral("2009-12-25"))
                  .priority(2)
                  .locpriority(2))
        .item(DocumentItem(1004, QStringLiteral("Done"))
                  .memo(QStringLiteral("a\nb"))
                  .completed(QStringLiteral("2010-10-31"))
                  .priority(3)
                  .locpriority(3))
        .label(QStringLiteral("Home"), 1001, QStringLiteral("&h00BEBEFA"))
        .body();
}

// Formats the expected date with the default locale's long format, so the comparisons follow the
// locale the test process runs in rather than a fixed string.
QString LongDate(int y, int m, int d)
{
    return QLocale().toString(QDate(y, m, d), QLocale::LongFormat);
}

// Runs the deletes that closed windows left behind.
void Settle()
{
    // The first pass lets close events post their deletes. A plain processEvents call from the
    // test's own level does not run deferred deletes, hence the explicit send. The last pass
    // handles whatever those deletions posted in turn.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Each test gets its own temporary directory and its own services, whose preferences file lives in
// that directory, so no stored place or setting carries over between tests.
class InfoWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before any window is opened when the directory could
        // not be made.
        ASSERT_TRUE(mDir.isValid());
        mServices = std::make_shared<InfoWindowServices>(preferencesFile());
    }
    void TearDown() override
    {
        // Windows are closed and deleted first, so main windows run their close steps and write
        // their files while the services still exist. The fixture's reference to the services is
        // dropped last.
        QApplication::closeAllWindows();
        Settle();
        mServices.reset();
    }

    QString path(const QString& name) const { return mDir.filePath(name); }
    QString preferencesFile() const { return mDir.filePath(QStringLiteral("Preferences")); }

    // Writes the document (unless it exists) and opens it in a main window of its own.
    BasicListWindow* open(const QString& name, const QByteArray& body = fourItems())
    {
        const QString file = path(name);
        // An existing file is reused, not rewritten, so opening the same name again reads what the
        // previous close wrote.
        if (!QFileInfo::exists(file)) {
            EXPECT_TRUE(TestKit::writeBytes(file, DocumentBuilder::Header() + body));
        }
        // Every main window of a test shares the fixture's services, and with them one preferences
        // object.
        auto* w = new BasicListWindow(mServices);
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a helper that
        // returns a value. A failed open is recorded and the window is still returned.
        EXPECT_TRUE(w->OpenDocument(file));
        activate(w);
        return w;
    }
    // Closes the main window through its close steps (which write its file).
    static void closeWindow(QWidget* w)
    {
        // close runs the main window's close steps, which write its file. Settle then deletes it
        // and whatever closed with it, so later checks see the end state.
        w->close();
        Settle();
    }
    // Selects the row and asks for Get Info, as the File menu does.
    static class InfoWindow* getInfo(BasicListWindow* w, int row)
    {
        // A row of -1 clears the selection, which the tests use for the no-item case.
        w->MainList->SetListIndex(row);
        w->Commands().DoGetInfo();
        // The tests treat a null result as "no info window is open".
        return OpenInfoWindow();
    }
    static HTMLTag::Ptr itemAt(BasicListWindow* w, int row)
    {
        return w->MainList->getObjectAtIndex(row);
    }
    static void activate(QWidget* w)
    {
        // activateWindow alone may not make the widget the active one, so setActiveWindow is
        // called as well. The wait's result is discarded, so a platform that never reports
        // activation costs the wait's timeout rather than failing the test.
        w->raise();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        (void)QTest::qWaitForWindowActive(w);
    }
    RPreferences* prefs() const { return mServices->Preferences(); }
    QByteArray fileBytes(const QString& name) const { return TestKit::readBytes(path(name)); }

    // QTemporaryDir removes itself and the written files when the fixture is destroyed.
    QTemporaryDir mDir;
    std::shared_ptr<InfoWindowServices> mServices;
};

// --- look and layout --------------------------------------------------------------------------

TEST_F(InfoWindowTest, IsOneFloatingWindowWithTheControlsInPlaceAndTheMemoGrowsWithIt)
{
    BasicListWindow* w = open(QStringLiteral("a.tavlin"));
    class InfoWindow* info = getInfo(w, 0);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->windowTitle(), "Info");
    EXPECT_EQ(info->windowType(), Qt::Tool);
    // It floats above every main window, not only the one it was asked for from.
    ASSERT_NE(info->windowHandle(), nullptr);
    // The transient parent is the shared application group, not the main window w, which is what
    // keeps it above every main window.
    EXPECT_EQ(info->windowHandle()->transientParent(), FloatingWindow::ApplicationGroup());
    EXPECT_FALSE(info->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(info->windowFlags() & Qt::WindowMinimizeButtonHint);
    // The minimum size equals the opening size, so the window can grow from 350x300 but never
    // shrink below it.
    EXPECT_EQ(info->size(), QSize(350, 300));
    EXPECT_EQ(info->minimumSize(), QSize(350, 300));
    EXPECT_EQ(info->maximumSize(), QSize(32000, 32000));

    // Each control's expected geometry at the opening size and after growing by 150 in both
    // directions. Anchored labels keep theirs, and the wide fields grow by the same 150. EditTitle
    // goes from 253 to 403 wide, the date labels from 198 to 348, and the memo from 352x120 to
    // 502x270. The memo sits at x = -1 and is 352 wide, so it overhangs a 350-wide window by one
    // pixel on each side.
    struct Place {
        QWidget* control;
        QRect at350x300;
        QRect at500x450;
    };
    const Place places[] = {
        {info->StaticText1, {20, 136, 100, 20}, {20, 136, 100, 20}},
        {info->EditMemo, {-1, 160, 352, 120}, {-1, 160, 502, 270}},
        {info->StaticText2, {20, 14, 45, 20}, {20, 14, 45, 20}},
        {info->StaticText3, {20, 46, 100, 22}, {20, 46, 100, 22}},
        {info->StaticText4, {20, 80, 100, 22}, {20, 80, 100, 22}},
        {info->CreatedOnDate, {132, 46, 198, 22}, {132, 46, 348, 22}},
        {info->CompletedOnDate, {132, 80, 198, 22}, {132, 80, 348, 22}},
        {info->EditTitle, {77, 13, 253, 22}, {77, 13, 403, 22}},
    };
    // The object name in the failure message identifies which control moved.
    for (const Place& p : places)
        EXPECT_EQ(p.control->geometry(), p.at350x300) << p.control->objectName().toStdString();
    info->resize(500, 450);
    for (const Place& p : places)
        EXPECT_EQ(p.control->geometry(), p.at500x450) << p.control->objectName().toStdString();

    EXPECT_EQ(info->StaticText1->text(), "Memo:");
    EXPECT_EQ(info->StaticText2->text(), "Item:");
    EXPECT_EQ(info->StaticText3->text(), "Created Date:");
    EXPECT_EQ(info->StaticText4->text(), "Completed On:");
    // The OK and Cancel buttons exist only for their keys.
    EXPECT_FALSE(info->PushButton1->isVisible());
    EXPECT_FALSE(info->PushButton2->isVisible());
    EXPECT_EQ(info->PushButton1->text(), "OK");
    EXPECT_EQ(info->PushButton2->text(), "Cancel");
    // Only the memo and the title take the focus; Tab moves between them.
    activate(info);
    info->EditMemo->setFocus();
    QTest::keyClick(info->EditMemo, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(info->EditTitle));
    QTest::keyClick(info->EditTitle, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(info->EditMemo));
    // The item stores a carriage return, and the field shows it as a line feed.
    EXPECT_EQ(info->EditMemo->toPlainText(), "line one\nline two");
    // A single-shot, one-second timer. The editing tests show it is the delay before the list row
    // receives the edited title.
    EXPECT_EQ(info->NotifyReminderTimer->interval(), 1000);
    EXPECT_TRUE(info->NotifyReminderTimer->isSingleShot());

    // A second Get Info re-targets the same window.
    EXPECT_EQ(getInfo(w, 1), info);
}

// --- what it shows ----------------------------------------------------------------------------

TEST_F(InfoWindowTest, ShowsTheItemsTextsAsTheyAreAndItsDatesAsLongDates)
{
    BasicListWindow* w = open(QStringLiteral("a.tavlin"));
    struct Case {
        int row;
        QString title;
        QString memo;
        QString created;
        QString completed;
    };
    // Row 1 has no title or memo attribute at all and shows empty fields. Row 2's markup-like
    // texts are shown character for character, and only row 3 shows a completion date.
    const Case cases[] = {
        {0, "Call Anna", "line one\nline two", LongDate(2010, 3, 7), ""},
        {1, "", "", LongDate(2011, 1, 1), ""},
        {2, "<b>bold</b>", "<i>x", LongDate(2009, 12, 25), ""},
        {3, "Done", "a\nb", LongDate(2010, 3, 7), LongDate(2010, 10, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        class InfoWindow* info = getInfo(w, c.row);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->shownItem(), itemAt(w, c.row));
        EXPECT_EQ(info->EditTitle->text(), c.title);
        EXPECT_EQ(info->EditMemo->toPlainText(), c.memo);
        EXPECT_EQ(info->CreatedOnDate->text(), c.created);
        EXPECT_EQ(info->CompletedOnDate->text(), c.completed);
        // The date label is plain text, so a date string can never be rendered as markup.
        EXPECT_EQ(info->CreatedOnDate->textFormat(), Qt::PlainText);
        EXPECT_TRUE(info->EditTitle->isEnabled());
        EXPECT_TRUE(info->EditMemo->isEnabled());
        // Merely showing an item never starts the title countdown.
        EXPECT_FALSE(info->NotifyReminderTimer->isActive());
    }
}

TEST_F(InfoWindowTest, NoRowTheNewItemRowOrSeveralRowsShowEmptyDisabledFields)
{
    BasicListWindow* w = open(QStringLiteral("a.tavlin"));
    ToDoListBox* list = w->MainList;
    // An ASSERT inside the lambda returns only from the lambda, so the remaining checks of that
    // case are skipped while the test goes on.
    const auto expectEmpty = [](class InfoWindow* info) {
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->shownItem(), nullptr);
        for (QWidget* field :
             {static_cast<QWidget*>(info->EditTitle), static_cast<QWidget*>(info->EditMemo),
              static_cast<QWidget*>(info->CreatedOnDate),
              static_cast<QWidget*>(info->CompletedOnDate)})
            EXPECT_FALSE(field->isEnabled());
        EXPECT_EQ(info->EditTitle->text(), "");
        EXPECT_EQ(info->EditMemo->toPlainText(), "");
        EXPECT_EQ(info->CreatedOnDate->text(), "");
        EXPECT_EQ(info->CompletedOnDate->text(), "");
    };
    {
        SCOPED_TRACE("no row");
        expectEmpty(getInfo(w, -1));
    }
    {
        SCOPED_TRACE("new-item row");
        // The last row of the list is the new-item row, which has no item behind it.
        expectEmpty(getInfo(w, list->ListCount() - 1));
    }
    {
        SCOPED_TRACE("two rows");
        getInfo(w, 0);
        // The Select flag adds row 1 to the selection without clearing row 0, which gives two
        // selected rows.
        list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
        ASSERT_EQ(list->GetSelCount(), 2);
        expectEmpty(OpenInfoWindow());
        // A fresh Get Info with two rows selected still leaves the window empty.
        w->Commands().DoGetInfo();
        expectEmpty(OpenInfoWindow());
    }
    // Typing into the disabled fields of an empty window writes nothing anywhere.
    class InfoWindow* info = OpenInfoWindow();
    // setText and setPlainText still change a disabled field's text, which is what lets this check
    // that nothing reaches an item. The loop checks only the titles of rows 0 to 3.
    info->EditTitle->setText(QStringLiteral("stray"));
    info->EditMemo->setPlainText(QStringLiteral("stray"));
    info->PushButton1->click();
    for (int row = 0; row < 4; ++row)
        EXPECT_NE(itemAt(w, row)->GetValue(QStringLiteral("title"), QString()), "stray");
}

// --- viewing writes nothing -------------------------------------------------------------------

TEST_F(InfoWindowTest, ViewingItemsAndClosingInEveryWayLeavesTheFileByteForByte)
{
    const QString name = QStringLiteral("a.tavlin");
    // The file as the program itself writes it, then opened and closed without the window.
    closeWindow(open(name));
    const QByteArray written = fileBytes(name);
    ASSERT_FALSE(written.isEmpty());

    // The five ways a user can close the window: the close box, the hidden OK and Cancel buttons,
    // keypad Enter in the memo, and Return in the title.
    const std::function<void(class InfoWindow*)> closings[] = {
        [](class InfoWindow* info) { info->close(); },
        [](class InfoWindow* info) { info->PushButton1->click(); },
        [](class InfoWindow* info) { info->PushButton2->click(); },
        [](class InfoWindow* info) { QTest::keyClick(info->EditMemo, Qt::Key_Enter); },
        [](class InfoWindow* info) { QTest::keyClick(info->EditTitle, Qt::Key_Return); },
    };
    int way = 0;
    for (const auto& closeInfo : closings) {
        SCOPED_TRACE(way++);
        BasicListWindow* w = open(name);
        // The rows include the new-item row (4), no row (-1) and repeats, so every kind of switch
        // happens before the close.
        for (int row : {0, 1, 2, 3, 4, -1, 3, 1})
            getInfo(w, row);
        class InfoWindow* info = OpenInfoWindow();
        ASSERT_NE(info, nullptr);
        activate(info);
        closeInfo(info);
        Settle();
        // Each way really closes the window, and Settle has deleted it.
        EXPECT_EQ(OpenInfoWindow(), nullptr);
        closeWindow(w);
        // The file is byte-for-byte unchanged, so viewing and closing put nothing into any item.
        EXPECT_EQ(fileBytes(name), written);
    }
}

// --- editing ----------------------------------------------------------------------------------

TEST_F(InfoWindowTest, TitleEditsReachTheItemAtOnceAndTheRowWhenTheTimerFires)
{
    BasicListWindow* w = open(QStringLiteral("a.tavlin"));
    class InfoWindow* info = getInfo(w, 0);
    ASSERT_NE(info, nullptr);
    const HTMLTag::Ptr item = itemAt(w, 0);
    activate(info);
    info->EditTitle->setFocus();
    // end(false) moves the cursor to the end without selecting, so the key is appended.
    info->EditTitle->end(false);

    QTest::keyClick(info->EditTitle, '!');
    // The item takes the title on every keystroke, but the row keeps the old text until the
    // countdown fires.
    EXPECT_EQ(item->GetValue(QStringLiteral("title"), QString()), "Call Anna!");
    EXPECT_EQ(w->MainList->Cell(0), "Call Anna");
    ASSERT_TRUE(info->NotifyReminderTimer->isActive());
    // Saved so the next keystroke can be shown not to restart the countdown.
    const int first = info->NotifyReminderTimer->remainingTime();
    // The next keystroke comes once the countdown has moved on.
    ASSERT_TRUE(
        TestKit::waitUntil([&] { return info->NotifyReminderTimer->remainingTime() < first; }));
    QTest::keyClick(info->EditTitle, '?');
    EXPECT_EQ(item->GetValue(QStringLiteral("title"), QString()), "Call Anna!?");
    // The countdown runs from the first keystroke: a later one does not restart it.
    EXPECT_LT(info->NotifyReminderTimer->remainingTime(), first);
    EXPECT_EQ(w->MainList->Cell(0), "Call Anna");
    // Waits up to five seconds. The result is not checked here because the ASSERT below reports
    // the cell's actual text.
    TestKit::waitUntil([&] { return w->MainList->Cell(0) == QStringLiteral("Call Anna!?"); }, 5000);
    ASSERT_EQ(w->MainList->Cell(0), QStringLiteral("Call Anna!?"));
    // The single-shot timer is stopped once it has fired.
    EXPECT_FALSE(info->NotifyReminderTimer->isActive());
}

TEST_F(InfoWindowTest, TheRowGetsTheLatestTitleAtOnceWhenTheWindowMovesOnOrCloses)
{
    BasicListWindow* w = open(QStringLiteral("a.tavlin"));
    ToDoListBox* list = w->MainList;
    class InfoWindow* info = getInfo(w, 0);
    ASSERT_NE(info, nullptr);
    // Selecting all first makes the typed text replace the whole title.
    info->EditTitle->selectAll();
    QTest::keyClicks(info->EditTitle, QStringLiteral("Call Bo"));
    // The countdown is still pending, so the row still shows the old title.
    ASSERT_EQ(list->Cell(0), "Call Anna");
    // Selecting another row hands the title back first, then shows the new item.
    list->SetListIndex(3);
    EXPECT_EQ(list->Cell(0), "Call Bo");
    EXPECT_EQ(info->shownItem(), itemAt(w, 3));
    EXPECT_EQ(info->EditTitle->text(), "Done");
    // The handover stops the pending countdown instead of leaving it to fire for the new item.
    EXPECT_FALSE(info->NotifyReminderTimer->isActive());

    info->EditTitle->end(false);
    QTest::keyClicks(info->EditTitle, QStringLiteral(" now"));
    // Closing hands the title to the row at once, so no wait is needed before the check.
    info->close();
    EXPECT_EQ(list->Cell(3), "Done now");
    // Closed by itself, the window unlinks its list: the list no longer drives it.
    Settle();
    list->SetListIndex(0);
    EXPECT_EQ(OpenInfoWindow(), nullptr);
}

TEST_F(InfoWindowTest, MemoEditsAreStoredWithCarriageReturnsAndKeptByCancelAndTheCloseBox)
{
    const QString name = QStringLiteral("a.tavlin");
    BasicListWindow* w = open(name);
    class InfoWindow* info = getInfo(w, 0);
    ASSERT_NE(info, nullptr);
    const HTMLTag::Ptr item = itemAt(w, 0);
    activate(info);
    info->EditMemo->setFocus();
    // The edits are appended at the end of the memo.
    info->EditMemo->moveCursor(QTextCursor::End);
    QTest::keyClicks(info->EditMemo, QStringLiteral("!"));
    // The item keeps its stored carriage return and gains the typed character on each keystroke.
    EXPECT_EQ(item->GetValue(QStringLiteral("memo"), QString()), "line one\rline two!");
    // Return in the memo inserts a line break, stored as a carriage return, and leaves the window
    // open.
    QTest::keyClick(info->EditMemo, Qt::Key_Return);
    QTest::keyClicks(info->EditMemo, QStringLiteral("three"));
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(item->GetValue(QStringLiteral("memo"), QString()), "line one\rline two!\rthree");
    // Cancel closes without undoing: the memo already typed stays in the item.
    info->PushButton2->click();
    EXPECT_EQ(item->GetValue(QStringLiteral("memo"), QString()), "line one\rline two!\rthree");

    // The memo written with line feeds by another program takes carriage returns once typed in.
    info = getInfo(w, 3);
    info->EditMemo->moveCursor(QTextCursor::End);
    // Typing once rewrites the whole memo, so "a\nb" becomes "a\rbc".
    QTest::keyClicks(info->EditMemo, QStringLiteral("c"));
    info->close();
    closeWindow(w);
    const QByteArray bytes = fileBytes(name);
    // The file expectations show each carriage return written as %13.
    EXPECT_TRUE(bytes.contains("memo=\"line one%13line two!%13three\"")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("memo=\"a%13bc\"")) << bytes.toStdString();
}

TEST_F(InfoWindowTest, TextsThatLookLikeMarkupAreEditedAndStoredAsTyped)
{
    const QString name = QStringLiteral("a.tavlin");
    BasicListWindow* w = open(name);
    class InfoWindow* info = getInfo(w, 2);
    ASSERT_NE(info, nullptr);
    info->EditTitle->end(false);
    // Markup-like text is typed into both fields as plain characters.
    QTest::keyClicks(info->EditTitle, QStringLiteral("<br>"));
    info->EditMemo->moveCursor(QTextCursor::End);
    QTest::keyClicks(info->EditMemo, QStringLiteral("&amp;"));
    info->close();
    // The row shows the title as typed, tags included.
    EXPECT_EQ(w->MainList->Cell(2), "<b>bold</b><br>");
    closeWindow(w);
    const QByteArray bytes = fileBytes(name);
    // In the file the angle brackets appear escaped, while the typed "&amp;" stays as its five
    // typed characters.
    EXPECT_TRUE(bytes.contains("title=\"%60b%62bold%60/b%62%60br%62\"")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("memo=\"%60i%62x&amp;\"")) << bytes.toStdString();
}

// --- keys -------------------------------------------------------------------------------------

TEST_F(InfoWindowTest, KeysCloseOrStayAsThePlatformHasThem)
{
    struct Case {
        const char* name;
        bool inMemo;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    // Return and Escape act as the default and cancel keys in the title. In the memo only keypad
    // Enter closes, because plain Return there is a line break.
    const Case cases[] = {
        {"Return in the title presses OK", false, Qt::Key_Return, Qt::NoModifier, true},
        {"Escape in the title presses Cancel", false, Qt::Key_Escape, Qt::NoModifier, true},
        {"keypad Enter in the memo closes", true, Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Return in the memo is a line break", true, Qt::Key_Return, Qt::NoModifier, false},
        {"Escape in the memo presses Cancel", true, Qt::Key_Escape, Qt::NoModifier, true},
        {"Ctrl+. presses Cancel", true, Qt::Key_Period, Qt::ControlModifier, true},
    };
    BasicListWindow* w = open(QStringLiteral("a.tavlin"));
    // Row 1 starts with no title and no memo, so each case begins from empty fields.
    const HTMLTag::Ptr item = itemAt(w, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The memo is cleared before each case, so the "x\r" check sees only that case's typing.
        item->SetValue(QStringLiteral("memo"), QString());
        class InfoWindow* info = getInfo(w, 1);
        ASSERT_NE(info, nullptr);
        activate(info);
        QWidget* field = c.inMemo ? static_cast<QWidget*>(info->EditMemo)
                                  : static_cast<QWidget*>(info->EditTitle);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("x"));
        QTest::keyClick(field, c.key, c.modifiers);
        // Settle deletes a closed window, so the QPointer below reads null for it.
        Settle();
        const QPointer<class InfoWindow> stillOpen = OpenInfoWindow();
        EXPECT_EQ(stillOpen.isNull(), c.closes);
        // Whatever closed the window, the typed text stays in the item.
        const QString typedInto = c.inMemo ? QStringLiteral("memo") : QStringLiteral("title");
        // Even a key that presses Cancel keeps the typed "x" in the item.
        EXPECT_TRUE(item->GetValue(typedInto, QString()).startsWith(u'x'));
        if (c.inMemo && !c.closes) {
            // One typed x followed by the line-break Return.
            EXPECT_EQ(item->GetValue(QStringLiteral("memo"), QString()), "x\r");
        }
        if (stillOpen)
            stillOpen->close();
        Settle();
        // The title is reset to empty as well, so the next case starts from the same state.
        item->SetValue(QStringLiteral("title"), QString());
    }
}

TEST_F(InfoWindowTest, TabAtTheEndOfATitleEditOpensTheWindowOnTheMemo)
{
    BasicListWindow* w = open(QStringLiteral("a.tavlin"));
    ToDoListBox* list = w->MainList;
    list->SetListIndex(3);
    // Opens the list's own cell editor on row 3, outside the info window.
    list->EditCell(3);
    QWidget* editor = list->ActiveCell();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral(" today"));
    // Tab at the end of the cell editor commits the title to the row and opens the info window on
    // that item.
    QTest::keyClick(editor, Qt::Key_Tab);
    class InfoWindow* info = OpenInfoWindow();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->shownItem(), itemAt(w, 3));
    EXPECT_EQ(info->EditTitle->text(), "Done today");
    EXPECT_EQ(list->Cell(3), "Done today");
    // The focus may move to the memo only after further events, so the test waits for it and then
    // asserts.
    TestKit::waitUntil(
        [&] { return QApplication::focusWidget() == static_cast<QWidget*>(info->EditMemo); });
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(info->EditMemo));
}

// --- the link with the lists ------------------------------------------------------------------

TEST_F(InfoWindowTest, ClosingTheMainWindowClosesTheInfoWindowAndStillStoresItsPlace)
{
    BasicListWindow* w = open(QStringLiteral("a.tavlin"));
    class InfoWindow* info = getInfo(w, 0);
    ASSERT_NE(info, nullptr);
    // The place to be stored, set while the window is open.
    info->setGeometry(40, 50, 380, 320);
    info->EditTitle->end(false);
    // An edit still pending its countdown when the main window closes.
    QTest::keyClicks(info->EditTitle, QStringLiteral("!"));
    // QPointer so the check below does not touch a deleted window.
    const QPointer<class InfoWindow> guard = info;
    closeWindow(w);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(OpenInfoWindow(), nullptr);
    // The place is stored as "x,y,width,height".
    EXPECT_EQ(prefs()->GetString(QStringLiteral("InfoWindow.window"), QString()), "40,50,380,320");
    // The edit reached the item before the main window wrote its file.
    EXPECT_TRUE(fileBytes(QStringLiteral("a.tavlin")).contains("title=\"Call Anna!\""));
}

TEST_F(InfoWindowTest, AClosedMainWindowsListNeverDrivesTheWindowAgain)
{
    const QString nameA = QStringLiteral("a.tavlin");
    // Different document titles tell the two files apart.
    BasicListWindow* a = open(nameA, fourItems("A"));
    BasicListWindow* b = open(QStringLiteral("b.tavlin"), fourItems("B"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    // A links the window first, then B takes it over; A keeps its own link.
    ASSERT_NE(getInfo(a, 0), nullptr);
    // B's Get Info takes over the same window rather than opening a second one.
    ASSERT_EQ(getInfo(b, 3), OpenInfoWindow());
    // A's list closes the window it linked, although the window now shows B's item.
    closeWindow(a);
    EXPECT_EQ(OpenInfoWindow(), nullptr);
    // A's file as written on close. Nothing typed later in B may change it.
    const QByteArray fileA = fileBytes(nameA);

    // Get Info in B opens a new window on B's item; typing there writes B's item alone.
    class InfoWindow* info = getInfo(b, 0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->shownItem(), itemAt(b, 0));
    // home(false) puts the cursor at the start, so the text is prefixed.
    info->EditTitle->home(false);
    QTest::keyClicks(info->EditTitle, QStringLiteral("B's "));
    info->EditMemo->setFocus();
    QTest::keyClicks(info->EditMemo, QStringLiteral("memo"));
    // Moving B's selection hands the pending title to B's row.
    b->MainList->SetListIndex(1);
    EXPECT_EQ(b->MainList->Cell(0), "B's Call Anna");
    EXPECT_EQ(fileBytes(nameA), fileA);

    // The window closed by itself while A's link to it was left behind: B's selection changes
    // and a new Get Info find a closed window no longer and open a fresh one.
    info->close();
    // B's selection changes while the window is closed, and after Settle again once it is deleted.
    b->MainList->SetListIndex(2);
    Settle();
    b->MainList->SetListIndex(3);
    // Neither change reopens a window.
    EXPECT_EQ(OpenInfoWindow(), nullptr);
    // Only an explicit Get Info opens a new window.
    info = getInfo(b, 3);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->EditTitle->text(), "Done");
}

TEST_F(InfoWindowTest, AListThatLinkedTheWindowEarlierFollowsItsSelectionAgain)
{
    BasicListWindow* a = open(QStringLiteral("a.tavlin"), fourItems("A"));
    BasicListWindow* b = open(QStringLiteral("b.tavlin"), fourItems("B"));
    class InfoWindow* info = getInfo(a, 0);
    ASSERT_NE(info, nullptr);
    // B takes over the window, so it now follows B's list.
    getInfo(b, 1);
    EXPECT_EQ(info->watchedList(), b->MainList);
    info->EditTitle->home(false);
    QTest::keyClicks(info->EditTitle, QStringLiteral("for B"));
    // A linked the window earlier, so A's selection change takes it back.
    a->MainList->SetListIndex(3);
    // B's row got its title back before the window moved on to A's item.
    EXPECT_EQ(b->MainList->Cell(1), "for B");
    EXPECT_EQ(info->watchedList(), a->MainList);
    EXPECT_EQ(info->shownItem(), itemAt(a, 3));
}

// --- the stored place -------------------------------------------------------------------------

TEST_F(InfoWindowTest, ThePlaceIsStoredOnCloseAndComesBackOnTheNextOpening)
{
    BasicListWindow* w = open(QStringLiteral("a.tavlin"));
    class InfoWindow* info = getInfo(w, 0);
    ASSERT_NE(info, nullptr);
    info->setGeometry(60, 70, 400, 330);
    // Closing stores the place in the preferences at once.
    info->close();
    Settle();
    EXPECT_EQ(prefs()->GetString(QStringLiteral("InfoWindow.window"), QString()), "60,70,400,330");
    // The next opening, on another row, comes back at the stored place.
    info = getInfo(w, 1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->geometry(), QRect(60, 70, 400, 330));
    // The preferences file gets it at the next commit.
    closeWindow(w);
    // The file holds the value only once the main window's close has committed the preferences.
    EXPECT_TRUE(TestKit::readBytes(preferencesFile()).contains("value=\"60,70,400,330\""));
}

TEST_F(InfoWindowTest, AStoredPlaceIsIgnoredWhenNegativeAndBroughtBackWhenOffEveryScreen)
{
    BasicListWindow* w = open(QStringLiteral("a.tavlin"));
    // Where a window lands without a stored place.
    class InfoWindow* info = getInfo(w, 0);
    ASSERT_NE(info, nullptr);
    // The place taken when nothing is stored, used as the expected place when a stored one is
    // ignored.
    const QPoint defaultPlace = info->geometry().topLeft();
    info->close();
    Settle();

    // The off-screen cases are checked against the primary screen's available area.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* stored;
        std::optional<QRect> expected; // none: on the screen, size kept
        QSize size;
    };
    // Four numbers are used as stored. Two or three numbers give only the position and keep
    // 350x300. A negative coordinate throws away the whole place, size included. "100,100" is
    // raised to the 350x300 minimum. A place beyond the screen is moved onto it with its size
    // kept.
    const Case cases[] = {
        {"30,40,420,360", QRect(30, 40, 420, 360), {}},
        {"30,40", QRect(30, 40, 350, 300), {}},
        {"30,40,420", QRect(30, 40, 350, 300), {}},
        {"-5,40,420,360", QRect(defaultPlace, QSize(350, 300)), {}},
        {"30,-1,420,360", QRect(defaultPlace, QSize(350, 300)), {}},
        {"-32000,-32000,420,360", QRect(defaultPlace, QSize(350, 300)), {}},
        {"20,30,100,100", QRect(20, 30, 350, 300), {}},
        {"9000,7000,400,320", std::nullopt, QSize(400, 320)},
        {"30,9000,400,320", std::nullopt, QSize(400, 320)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Only the in-memory preferences change, before each opening.
        prefs()->SetString(QStringLiteral("InfoWindow.window"), QString::fromLatin1(c.stored));
        info = getInfo(w, 0);
        ASSERT_NE(info, nullptr);
        if (c.expected) {
            EXPECT_EQ(info->geometry(), *c.expected);
        } else {
            EXPECT_EQ(info->size(), c.size);
            // The whole window must lie within the available area, not just its corner.
            EXPECT_TRUE(screen.contains(info->geometry()))
                << info->geometry().x() << "," << info->geometry().y();
        }
        info->close();
        Settle();
    }
}

// MemoForField and MemoForItem are tested on their own, with no window. MemoForField turns "\r"
// and "\r\n" into "\n", so "a\r\r\nb" gives "a\n\nb". MemoForItem turns line feeds and U+2029 into
// "\r". A no-break space survives both ways.
TEST(InfoWindowForms, MemoLineBreaksAreLineFeedsInTheFieldAndCarriageReturnsInTheItem)
{
    struct Case {
        QString stored;
        QString field;
        QString storedAgain;
    };
    const Case cases[] = {
        {"", "", ""},
        {"one", "one", "one"},
        {"a\rb\r", "a\nb\n", "a\rb\r"},
        {"a\nb", "a\nb", "a\rb"},
        {"a\r\nb", "a\nb", "a\rb"},
        {"a\r\r\nb", "a\n\nb", "a\r\rb"},
        {QString("a") + QChar(0x2029) + "b", QString("a") + QChar(0x2029) + "b", "a\rb"},
        {QString("non") + QChar(0xA0) + "break", QString("non") + QChar(0xA0) + "break",
         QString("non") + QChar(0xA0) + "break"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InfoWindow::MemoForField(c.stored), c.field);
        // The round trip: stored form to field form and back.
        EXPECT_EQ(InfoWindow::MemoForItem(InfoWindow::MemoForField(c.stored)), c.storedAgain);
    }
}

}
