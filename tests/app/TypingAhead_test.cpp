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

// Keys as the window system sends them: to the window it gives the keyboard (still the list's
// window while the window manager has not activated another), without running the event loop
// between them. A token in <> is a key ("<Tab>", "<Esc>", "<Return>", "<Ctrl+W>"); any other
// text is typed character by character.
void typeAsTheWindowSystem(QWidget* listWindow, const QString& tokens)
{
    const auto send = [listWindow](int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        QWindow* window = QGuiApplication::focusWindow();
        if (!window || !window->isVisible())
            window = listWindow->windowHandle();
        qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text);
        qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text);
    };
    for (const QString& token : tokens.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token == QLatin1String("<Tab>"))
            send(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        else if (token == QLatin1String("<Esc>"))
            send(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        else if (token == QLatin1String("<Return>"))
            send(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        else if (token == QLatin1String("<Ctrl+W>"))
            send(Qt::Key_W, Qt::ControlModifier, QStringLiteral("\x17"));
        else {
            for (const QChar c : token) {
                const int key = c.isDigit() ? Qt::Key_0 + c.digitValue()
                                            : Qt::Key_A + (c.toLower().unicode() - 'a');
                send(key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
            }
        }
    }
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
    // The activation is not processed yet: the window system still sends the keys to the
    // list's window.
    ASSERT_NE(QGuiApplication::focusWindow(), info->windowHandle());
    ASSERT_EQ(w->focusWidget(), list);
    typeAsTheWindowSystem(w, QStringLiteral("memo7"));

    ASSERT_TRUE(
        TestKit::waitUntil([&] { return QGuiApplication::focusWindow() == info->windowHandle(); }));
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

// Given a title typed in the list, when Tab opens the Info window and the typing goes on at
// once, then every key acts in the window it was typed for, in order, however late the window
// manager activates the Info window (or not before it is closed): Escape and Ctrl+W close it,
// Tab moves to its title, and the keys after it are the list's again.
TEST_F(TypingAheadTest, KeysTypedAfterTabActInTheWindowTheyWereTypedFor)
{
    struct Burst {
        const char* name;
        // Typed before the window manager activates the Info window, then after it.
        QString early;
        QString late;
        // The new items, each as title=memo.
        QStringList made;
    };
    const Burst bursts[] = {
        {"never activated during the typing",
         "T1 <Tab> memo1 <Esc> T2 <Tab> memo2 <Esc> T3 <Tab> memo3 <Esc> T4 <Return>",
         "",
         {"T1=memo1", "T2=memo2", "T3=memo3", "T4="}},
        {"activated in the middle of the memo",
         "T1 <Tab> me",
         "mo1 <Esc> T2 <Return>",
         {"T1=memo1", "T2="}},
        {"Ctrl+W closes the Info window",
         "T1 <Tab> memo <Ctrl+W> T2 <Tab> memo2 <Ctrl+W>",
         "",
         {"T1=memo", "T2=memo2"}},
        {"Tab moves into the title",
         "T1 <Tab> memo <Tab> Title <Esc> T2 <Return>",
         "",
         {"Title=memo", "T2="}},
    };
    int document = 0;
    for (const Burst& burst : bursts) {
        SCOPED_TRACE(burst.name);
        QPointer<BasicListWindow> w = openDocument(QStringLiteral("burst%1.tavlin").arg(++document),
                                                   MilkAndBread(QStringLiteral("Burst")));
        ASSERT_NE(w.data(), nullptr);
        activate(w);
        ToDoListBox* list = w->MainList;
        list->setFocus();
        const int rows = list->ListCount();

        typeAsTheWindowSystem(w, burst.early);
        if (!burst.late.isEmpty()) {
            ASSERT_NE(OpenInfoWindow(), nullptr);
            ASSERT_TRUE(TestKit::waitUntil(
                [] { return QGuiApplication::focusWindow() == OpenInfoWindow()->windowHandle(); }));
            typeAsTheWindowSystem(w, burst.late);
        }
        EXPECT_TRUE(TestKit::waitUntil([] { return OpenInfoWindow() == nullptr; }));
        if (class InfoWindow* info = OpenInfoWindow())
            info->close();
        Settle();
        ASSERT_TRUE(w && w->isVisible());
        QStringList made;
        for (int row = rows - 1; row < list->ListCount() - 1; ++row) {
            const HTMLTag::Ptr item = list->getObjectAtIndex(row);
            made << item->GetValue(QStringLiteral("title"), QString()) + QLatin1Char('=')
                    + item->GetValue(QStringLiteral("memo"), QString());
        }
        EXPECT_EQ(made, burst.made) << Rows(list).join(QLatin1Char('|'));
        // The list has the keyboard: the next key starts an item.
        EXPECT_EQ(QApplication::activeWindow(), w.data());
        EXPECT_EQ(QApplication::focusWidget(), list);
        w->close();
        Settle();
    }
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
