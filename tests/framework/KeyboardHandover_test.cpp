// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard given from one window to another: the keys the window system sent before the
// move act in the new window, in order, presses, releases and shortcuts alike, and Qt's active
// window is always the one the window system has the keyboard in.
#include "framework/KeyboardFocus.h"
#include "framework/KeyboardHandover.h"

#include "TestKit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <string>

namespace {

// A window whose one control writes down the keys it gets.
class KeyWindow : public QWidget {
public:
    explicit KeyWindow(const QString& title)
    {
        setWindowTitle(title);
        resize(200, 100);
        field = new Field(this);
        field->setGeometry(10, 10, 100, 30);
        field->setFocus();
    }

    class Field : public QWidget {
    public:
        using QWidget::QWidget;
        QStringList keys;

    protected:
        void keyPressEvent(QKeyEvent* event) override
        {
            keys << QLatin1String("+") + event->text();
        }
        void keyReleaseEvent(QKeyEvent* event) override
        {
            keys << QLatin1String("-") + event->text();
        }
    };

    Field* field = nullptr;
};

// A key as the window system sends it: to a window, shortcuts first.
void press(QWidget* window, char c, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const int key = Qt::Key_A + (c - 'a');
    const QString text = modifiers ? QString() : QString(QLatin1Char(c));
    qt_handleKeyEvent(window->windowHandle(), QEvent::KeyPress, key, modifiers, text);
    qt_handleKeyEvent(window->windowHandle(), QEvent::KeyRelease, key, modifiers, text);
}

// What a window's control got, as "+a -a" for a press and a release of a.
std::string Keys(const KeyWindow& window, qsizetype count = -1)
{
    return window.field->keys.mid(0, count).join(QLatin1Char(' ')).toStdString();
}

// A shortcut of a window that counts how often it acted.
struct CountedShortcut {
    CountedShortcut(const QKeySequence& key, QWidget* window) : shortcut(key, window)
    {
        QObject::connect(&shortcut, &QShortcut::activated, [this] { ++count; });
    }
    QShortcut shortcut;
    int count = 0;
};

void type(QWidget* window, const char* text)
{
    for (const char* c = text; *c; ++c)
        press(window, *c);
}

class KeyboardHandoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.show();
        info.show();
        ASSERT_TRUE(activate(&list));
        // The window system, as the test has it: the keyboard moves when the test says so.
        KeyboardFocus::SetMoverForTests([this](QWidget* window) {
            ++moves;
            // Already there, it has nowhere to move.
            if (window->windowHandle() == QGuiApplication::focusWindow())
                return KeyboardFocus::Move::Done;
            return move;
        });
    }

    void TearDown() override { KeyboardFocus::SetMoverForTests({}); }

    // The window system reports the keyboard in window.
    static bool activate(QWidget* window)
    {
        window->windowHandle()->requestActivate();
        return TestKit::waitUntil(
            [window] { return QGuiApplication::focusWindow() == window->windowHandle(); });
    }

    KeyWindow list{QStringLiteral("List")};
    KeyWindow info{QStringLiteral("Info")};
    KeyboardFocus::Move move = KeyboardFocus::Move::Done;
    int moves = 0;
};

}

// Given the keyboard moved to the Info window and keys still reaching the list's window, when
// the window system reports the keyboard in the Info window, then every key, its release
// included, acts there once and in order, none in the list, and only from then on is the Info
// window Qt's active window.
TEST_F(KeyboardHandoverTest, KeysSentBeforeTheMoveActInTheNewWindowOnceAndInOrder)
{
    KeyboardHandover::Give(&info);
    EXPECT_EQ(moves, 1);
    type(&list, "abc");
    // Not yet reported: the list's window still has the keyboard, and the keys wait.
    EXPECT_EQ(QApplication::activeWindow(), &list);
    EXPECT_EQ(KeyboardHandover::Receiver(), &info);
    EXPECT_EQ(Keys(info), "");

    ASSERT_TRUE(activate(&info));
    EXPECT_EQ(Keys(info), "+a -a +b -b +c -c");
    EXPECT_EQ(Keys(list), "");
    EXPECT_EQ(QApplication::activeWindow(), &info);
    EXPECT_EQ(KeyboardHandover::Receiver(), nullptr);

    // Over: the keys typed now are where the window system sends them.
    type(&info, "d");
    type(&list, "e");
    EXPECT_EQ(Keys(info), "+a -a +b -b +c -c +d -d");
    EXPECT_EQ(Keys(list), "+e -e");
}

// Given keys on their way, a shortcut among them is the new window's, not the old one's.
TEST_F(KeyboardHandoverTest, AShortcutOnItsWayIsTheNewWindows)
{
    int listClosed = 0;
    int infoClosed = 0;
    QShortcut listClose(QKeySequence(Qt::ControlModifier | Qt::Key_W), &list);
    QObject::connect(&listClose, &QShortcut::activated, [&] { ++listClosed; });
    QShortcut infoClose(QKeySequence(Qt::ControlModifier | Qt::Key_W), &info);
    QObject::connect(&infoClose, &QShortcut::activated, [&] { ++infoClosed; });

    KeyboardHandover::Give(&info);
    type(&list, "m");
    press(&list, 'w', Qt::ControlModifier);
    EXPECT_EQ(listClosed, 0);
    ASSERT_TRUE(activate(&info));
    EXPECT_EQ(infoClosed, 1);
    EXPECT_EQ(listClosed, 0);
    EXPECT_EQ(Keys(info, 1), "+m");
}

// Given a window not on the screen yet, when the user clicks back into the list before it is,
// then the keys typed before the click still reach that window's control, the keys after it
// are the list's, the list stays the active window and its shortcuts work, and the window
// shown later does not take the keyboard.
TEST_F(KeyboardHandoverTest, AClickOnAnotherWindowEndsItThere)
{
    CountedShortcut quit(QKeySequence(Qt::ControlModifier | Qt::Key_Q), &list);
    move = KeyboardFocus::Move::NotYet;

    KeyboardHandover::Give(&info);
    type(&list, "m");
    QTest::mouseClick(list.windowHandle(), Qt::LeftButton, {}, QPoint(150, 80));
    EXPECT_EQ(KeyboardHandover::Receiver(), nullptr);
    type(&list, "x");
    press(&list, 'q', Qt::ControlModifier);
    EXPECT_EQ(Keys(info), "+m -m");
    EXPECT_EQ(Keys(list, 2), "+x -x");
    EXPECT_EQ(quit.count, 1);
    EXPECT_EQ(QApplication::activeWindow(), &list);

    // Shown at last, it stays where it is.
    QExposeEvent exposed(QRegion(info.rect()));
    const int movesBefore = moves;
    QCoreApplication::sendEvent(info.windowHandle(), &exposed);
    EXPECT_EQ(moves, movesBefore);
    EXPECT_EQ(QApplication::activeWindow(), &list);
}

// Given a window the keyboard never reaches (no window manager shows it), when it hides, the
// hand-over ends: the keys go to the window that has the keyboard, the list, and its
// shortcuts work; nothing is held for ever.
TEST_F(KeyboardHandoverTest, AWindowNeverReachedEndsItWhenItHides)
{
    CountedShortcut quit(QKeySequence(Qt::ControlModifier | Qt::Key_Q), &list);
    move = KeyboardFocus::Move::NotYet;

    KeyboardHandover::Give(&info);
    type(&list, "m");
    info.hide();
    EXPECT_EQ(KeyboardHandover::Receiver(), nullptr);
    EXPECT_EQ(QApplication::activeWindow(), &list);
    type(&list, "x");
    press(&list, 'q', Qt::ControlModifier);
    EXPECT_EQ(Keys(list, 2), "+x -x");
    EXPECT_EQ(quit.count, 1);
}

// Given the keyboard given back to the list while the Info window is closed, the keys still on
// their way to the Info window reach the list, and the Info window's native window lives until
// they have (destroyed at once, it would drop them); then the window is deleted.
TEST_F(KeyboardHandoverTest, AClosedWindowLastsUntilTheKeysOnTheirWayHaveArrived)
{
    ASSERT_TRUE(activate(&info));
    auto* closing = new KeyWindow(QStringLiteral("Closing"));
    closing->setAttribute(Qt::WA_DeleteOnClose);
    closing->show();
    ASSERT_TRUE(activate(closing));
    QPointer<KeyWindow> watched = closing;

    KeyboardHandover::Give(&list);
    KeyboardHandover::Close(closing);
    EXPECT_FALSE(closing->isVisible());
    ASSERT_NE(closing->windowHandle(), nullptr);
    EXPECT_NE(closing->windowHandle()->handle(), nullptr);
    type(closing, "ab");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(watched);

    ASSERT_TRUE(activate(&list));
    EXPECT_EQ(Keys(list), "+a -a +b -b");
    EXPECT_TRUE(TestKit::waitUntil([&] { return watched.isNull(); }));
}

// Given the Info window with the keyboard, when the user clicks back into the list and types
// on before the keyboard has followed the click there, then the keys typed after the click are
// the list's, shortcuts included.
TEST_F(KeyboardHandoverTest, KeysTypedAfterAClickActInTheWindowClicked)
{
    CountedShortcut listClose(QKeySequence(Qt::ControlModifier | Qt::Key_W), &list);
    ASSERT_TRUE(activate(&info));
    type(&info, "m");

    QTest::mouseClick(list.windowHandle(), Qt::LeftButton, {}, QPoint(150, 80));
    EXPECT_EQ(KeyboardHandover::Receiver(), &list);
    type(&info, "x");
    press(&info, 'w', Qt::ControlModifier);
    ASSERT_TRUE(activate(&list));
    EXPECT_EQ(Keys(info), "+m -m");
    EXPECT_EQ(Keys(list, 2), "+x -x");
    EXPECT_EQ(listClose.count, 1);
    EXPECT_EQ(QApplication::activeWindow(), &list);
}
