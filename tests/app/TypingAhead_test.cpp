// SPDX-License-Identifier: GPL-3.0-or-later
// Keys typed faster than the windows come and go: after Tab into the Info window, while a
// document is read, and the menus' keys in the windows without a menu bar.
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "help/AboutWindow.h"
#include "help/HelpBook.h"
#include "help/HelpWindow.h"
#include "help/QZAboutBoxKit.h"
#include "listwindow/InfoWindow.h"
#include "listwindow/OpenProgressWindow.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QThread>
#include <atomic>

using namespace AppTestKit;

namespace {

// Each character as the keyboard sends it: to whatever has the keyboard at that moment.
void type(const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

class TypingAheadTest : public AppTest {
protected:
    void TearDown() override
    {
        held = false;
        HelpBook::ForgetForTesting();
        AppTest::TearDown();
    }

    // A document of count items, read on a worker that waits while held, with the progress
    // window at once.
    QString heldLargeDocument(const QString& name, int count)
    {
        App()->Opening.BackgroundFrom = 0;
        App()->Opening.ProgressDelay = 0;
        App()->Opening.Load.ChunkSize = 4096;
        held = true;
        App()->Opening.Load.Progress = [this](qint64, qint64) {
            while (held.load() && !QThread::currentThread()->isInterruptionRequested())
                QThread::msleep(2);
        };
        DocumentBuilder doc;
        doc.title(QStringLiteral("Big List"));
        for (int i = 0; i < count; ++i)
            doc.item(DocumentItem(1001 + i, QStringLiteral("Item %1").arg(i)));
        const QString file = path(name);
        return TestKit::writeBytes(file, Header() + doc.body()) ? file : QString();
    }

    std::atomic<bool> held{false};
};

}

// Given a title typed in the list, when Tab opens the Info window and the typing goes on before
// the window manager has given that window the keyboard, then every key reaches the memo, in
// order, and no item is started by them.
TEST_F(TypingAheadTest, KeysTypedAfterTabBeforeTheInfoWindowIsActiveGoToTheMemo)
{
    BasicListWindow* w =
        openDocument(QStringLiteral("typing.tavlin"), MilkAndBread(QStringLiteral("Typing")));
    ASSERT_NE(w, nullptr);
    activate(w);
    ToDoListBox* list = w->MainList;
    list->setFocus();
    const int rows = list->ListCount();
    type(QStringLiteral("T7"));
    ASSERT_TRUE(list->IsEditing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    class InfoWindow* info = OpenInfoWindow();
    ASSERT_NE(info, nullptr);
    // The activation is not processed yet: the keys still arrive at the list.
    ASSERT_NE(QApplication::activeWindow(), info);
    ASSERT_EQ(QApplication::focusWidget(), list);
    type(QStringLiteral("memo7"));

    ASSERT_TRUE(TestKit::waitUntil([&] { return QApplication::activeWindow() == info; }));
    type(QStringLiteral(" 8"));
    const HTMLTag::Ptr made = list->getObjectAtIndex(rows - 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetValue(QStringLiteral("title"), QString()), QStringLiteral("T7"));
    EXPECT_EQ(made->GetValue(QStringLiteral("memo"), QString()), QStringLiteral("memo7 8"));
    EXPECT_EQ(list->ListCount(), rows + 1) << Rows(list).join(QLatin1Char('|'));
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(info->shownItem(), made);
    EXPECT_TRUE(info->EditMemo->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), info->EditMemo);
}

// Given a document whose read was begun at launch, when keys are typed the moment its window
// shows, and on while the progress window stands over it, then the list takes every one of
// them, in order, once it shows the document.
TEST_F(TypingAheadTest, KeysTypedWhileTheDocumentIsReadReachTheList)
{
    const QString file = heldLargeDocument(QStringLiteral("Big.tavlin"), 2000);
    ASSERT_FALSE(file.isEmpty());
    App::BegunReads begun = App::BeginReads({file}, App()->Opening);
    ASSERT_EQ(begun.size(), 1u);

    App()->OpenFiles({file}, std::move(begun));
    BasicListWindow* w = App::WindowForFile(file);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->OpeningDocument());
    // The moment it shows, the window has the keys; then the progress window has them.
    QTest::keyClick(w, 'a');
    QTest::keyClick(w, 'b');
    ASSERT_TRUE(TestKit::waitUntil([] { return ProgressWindow() != nullptr; }));
    QTest::keyClick(ProgressWindow(), 'c');
    QTest::keyClick(ProgressWindow(), 'd');
    QTest::keyClick(ProgressWindow(), Qt::Key_Return);
    held = false;
    ASSERT_TRUE(TestKit::waitUntil([&] { return w->HasLoadedDocument(); }, 20000));
    ASSERT_TRUE(TestKit::waitUntil([&] {
        return Rows(w->MainList).contains(QStringLiteral("abcd"));
    })) << Rows(w->MainList).mid(1990).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->MainList->ListCount(), 2002);
    EXPECT_FALSE(w->MainList->IsEditing());
    // The keyboard stays with the list: the next key starts the next item.
    activate(w);
    type(QStringLiteral("e"));
    EXPECT_TRUE(w->MainList->IsEditing());
}

// Given the progress window just shown over a window whose document is read, when keys still
// reach the list window from the window system (the window manager has not yet given the
// progress window the keyboard), then the list takes them too, in order, once it shows the
// document.
TEST_F(TypingAheadTest, KeysReachingTheWindowBehindTheProgressWindowAreKept)
{
    const QString file = heldLargeDocument(QStringLiteral("Behind.tavlin"), 200);
    ASSERT_FALSE(file.isEmpty());
    App()->Event_OpenDocument(file);
    BasicListWindow* w = App::WindowForFile(file);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->OpeningDocument());
    ASSERT_TRUE(TestKit::waitUntil([] { return ProgressWindow() != nullptr; }));
    // As the window system delivers them: to the list window's own native window.
    for (const char key : {'x', 'y', 'z'})
        QTest::keyClick(w->windowHandle(), key);
    // Then the progress window has the keyboard until the document shows.
    activate(ProgressWindow());
    QTest::keyClick(ProgressWindow(), Qt::Key_Return);
    held = false;
    ASSERT_TRUE(TestKit::waitUntil([&] { return w->HasLoadedDocument(); }, 20000));
    EXPECT_TRUE(TestKit::waitUntil([&] {
        return Rows(w->MainList).contains(QStringLiteral("xyz"));
    })) << Rows(w->MainList).mid(195).join(QLatin1Char('|')).toStdString();
    // The item's editor has gone meanwhile: what the window gives the keyboard to when it is
    // active again is the list, not the "Show:" field after it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w->focusWidget(), w->MainList);
}

// Given the Info window, the help window or the About box in front, the menus' keys act as from
// a list window: F1 shows the help, Ctrl+W closes the window in front (not the list window
// behind it), Ctrl+Q quits. Each command is heard by the menus (dispatched).
TEST_F(TypingAheadTest, TheMenusKeysWorkInEveryWindow)
{
    BasicListWindow* w =
        openDocument(QStringLiteral("keys.tavlin"), MilkAndBread(QStringLiteral("Keys")));
    ASSERT_NE(w, nullptr);
    struct Window {
        const char* name;
        std::function<QWidget*()> open;
    };
    const Window windows[] = {
        {"info",
         [w] {
             activate(w);
             w->MainList->SetListIndex(0);
             w->Commands().DoGetInfo();
             return static_cast<QWidget*>(OpenInfoWindow());
         }},
        {"help", [] { return static_cast<QWidget*>(HelpWindow(App()->Preferences.get())); }},
        {"about",
         [] {
             App()->AppleAbout_Action();
             return static_cast<QWidget*>(QZAboutBoxKit::QZAboutBoxWindow());
         }},
    };
    const auto press = [](QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        activate(window);
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(target, key, modifiers);
    };
    QStringList dispatched;
    QObject listening;
    QObject::connect(MainMenu(), &MainMenu::commandDispatched, &listening,
                     [&dispatched](const QString& item, bool handled) {
                         dispatched << item + (handled ? "+" : "-");
                     });
    for (const Window& window : windows) {
        SCOPED_TRACE(window.name);
        QPointer<QWidget> front = window.open();
        ASSERT_NE(front.data(), nullptr);
        if (std::string(window.name) == "info") {
            press(front, Qt::Key_F1, Qt::NoModifier);
            ASSERT_TRUE(TestKit::waitUntil([] { return OpenHelpWindow() != nullptr; }))
                << dispatched.join(QLatin1Char(' '));
            OpenHelpWindow()->close();
            Settle();
        }
        press(front, Qt::Key_W, Qt::ControlModifier);
        EXPECT_TRUE(TestKit::waitUntil([&] { return front.isNull() || !front->isVisible(); }));
        Settle();
        EXPECT_EQ(MainWindows().size(), 1);
    }
    QPointer<QWidget> info = windows[0].open();
    ASSERT_NE(info.data(), nullptr);
    press(info, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(TestKit::waitUntil([] { return MainWindows().isEmpty(); }));
    EXPECT_TRUE(dispatched.contains(QStringLiteral("FileQuit+")));
}

// Given the list with no item selected (after a reload), the commands that act on the selected
// item are disabled: in the item menu Delete Item..., the labels and Clear Label. Get Info
// waits for a selected row (on the new-item row it shows an empty window).
TEST_F(TypingAheadTest, CommandsOnTheSelectedItemWaitForOne)
{
    BasicListWindow* w =
        openDocument(QStringLiteral("menu.tavlin"), MilkAndBread(QStringLiteral("Menu")));
    ASSERT_NE(w, nullptr);
    activate(w);
    ToDoListBox* list = w->MainList;
    for (const int row : {-1, list->ListCount() - 1, 0}) {
        SCOPED_TRACE(row);
        list->reload();
        list->SetListIndex(row);
        const bool item = row == 0;
        MainMenu()->UpdateEnabledStates();
        EXPECT_EQ(MainMenu()->Child(QStringLiteral("FileGetInfo"))->isEnabled(), row >= 0);
        QMenu menu;
        w->Commands().MainList_ConstructContextualMenu(&menu, 0, 0);
        for (QAction* action : menu.actions()) {
            if (action->isSeparator())
                continue;
            const bool always = action->text() == QStringLiteral("Edit Labels...");
            EXPECT_EQ(action->isEnabled(), always || item) << action->text();
        }
    }
}
