// SPDX-License-Identifier: GPL-3.0-or-later
#include "appkit/MiscTools.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Bounds are checked one dimension at a time; width and height are judged separately.
struct BoundCase {
    QSize size;
    QSize expected;
};

// A side that is below the minimum, or above the maximum, becomes the minimum; a side in range is
// kept. The maximum itself is allowed, so 800x600 stays. For 100x700, the width is too small and
// becomes 350, and the height is too big and also drops to the minimum, 300.
TEST(MiscTools, BoundWindowSize)
{
    const QSize minimum(350, 300);
    const QSize maximum(800, 600);
    const BoundCase cases[] = {
        {{400, 400}, {400, 400}}, {{300, 200}, {350, 300}},
        {{900, 400}, {350, 400}}, // too wide: back to the minimum width
        {{400, 700}, {400, 300}}, // too tall: back to the minimum height
        {{900, 700}, {350, 300}}, {{100, 700}, {350, 300}},
        {{800, 600}, {800, 600}},
    };
    for (const BoundCase& c : cases)
        EXPECT_EQ(MiscTools::BoundWindowSize(c.size, minimum, maximum), c.expected)
            << c.size.width();
}

// Each test starts from a window with a 350x350 minimum, placed at x 12, y 44 and sized 420x560.
class WindowRect : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setMinimumSize(350, 350);
        window.move(12, 44);
        window.resize(420, 560);
    }
    // Builds the same text layout as getWindowRect, top before left: "y x width height".
    QString rect() const
    {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(window.y())
            .arg(window.x())
            .arg(window.width())
            .arg(window.height());
    }
    QWidget window;
};

TEST_F(WindowRect, GetWindowRect)
{
    // getWindowRect writes top, left, width, height separated by spaces.
    EXPECT_EQ(MiscTools::getWindowRect(&window), "44 12 420 560");
    QWidget small;
    small.move(5, 6);
    small.resize(300, 200);
    small.setMinimumSize(350, 350);
    // Asking for a size below the minimum makes Qt grow the widget to 350x350, so the text shows
    // the grown size.
    EXPECT_EQ(MiscTools::getWindowRect(&small), "6 5 350 350");
    EXPECT_EQ(small.size(), QSize(350, 350));
    // A null widget gives an empty string.
    EXPECT_EQ(MiscTools::getWindowRect(nullptr), "");
}

struct SetRectCase {
    const char* text;
    const char* expected;
};

// Each row resets the window first. A -32000 position is ignored, but the size still applies. A
// size part under the 350 minimum is ignored for that side only: "349 351" keeps width 420 and
// takes height 351. Two numbers move the window only. Empty text moves it to 0,0. A fifth number
// is ignored. Negative positions and sizes bigger than the minimum are taken as given.
TEST_F(WindowRect, SetWindowRect)
{
    const SetRectCase cases[] = {
        {"-32000 -32000 500 400", "44 12 500 400"},
        {"40 60 100 100", "40 60 420 560"},
        {"-10 -20 600 360", "-10 -20 600 360"},
        {"70 80 349 351", "70 80 420 351"},
        {"70 80", "70 80 420 560"},
        {"", "0 0 420 560"},
        {"1 2 3000 2000 9", "1 2 3000 2000"},
    };
    for (const SetRectCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The loop reuses the fixture's window, so SetUp is called again to undo the previous row.
        SetUp();
        MiscTools::setWindowRect(&window, QString::fromUtf8(c.text));
        EXPECT_EQ(rect(), c.expected);
    }
    // A null window is accepted and must not crash.
    MiscTools::setWindowRect(nullptr, QStringLiteral("1 2 3 4"));
}

TEST_F(WindowRect, APlaceOffEveryScreenComesBack)
{
    // A place off every screen is brought onto the primary screen's available area, and the
    // requested size is kept.
    MiscTools::setWindowRect(&window, QStringLiteral("-5000 9000 500 400"));
    EXPECT_EQ(window.size(), QSize(500, 400));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(window.geometry()))
        << rect().toStdString();
}

TEST_F(WindowRect, TextReadsBack)
{
    QWidget other;
    other.setMinimumSize(350, 350);
    // Text from getWindowRect, given back to setWindowRect, must rebuild the same geometry on
    // another window.
    MiscTools::setWindowRect(&other, MiscTools::getWindowRect(&window));
    EXPECT_EQ(other.geometry(), window.geometry());
    EXPECT_EQ(other.pos(), window.pos());
}

struct HeldKeysCase {
    const char* name;
    std::vector<Qt::Key> keys;
    bool bypass;
};

// The keys are pressed as a user would, one after another, and read back from the platform.
TEST(MiscTools, BypassConfirmationKeyIsDownExactlyWhileControlIsHeld)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const HeldKeysCase cases[] = {
        {"nothing", {}, false},
        {"Control", {Qt::Key_Control}, true},
        {"Shift", {Qt::Key_Shift}, false},
        {"Alt", {Qt::Key_Alt}, false},
        {"Shift, then Control", {Qt::Key_Shift, Qt::Key_Control}, true},
        {"Control, then Alt", {Qt::Key_Control, Qt::Key_Alt}, true},
    };
    // Maps a key to its modifier flag; any key other than Control or Shift counts as Alt.
    const auto flag = [](Qt::Key key) {
        return key == Qt::Key_Control ? Qt::ControlModifier
            : key == Qt::Key_Shift    ? Qt::ShiftModifier
                                      : Qt::AltModifier;
    };
    for (const HeldKeysCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The modifiers build up, so each press reports the keys already down, as a keyboard
        // would: pressing Control after Shift sends Shift|Control.
        Qt::KeyboardModifiers held;
        for (Qt::Key key : c.keys) {
            held |= flag(key);
            QTest::keyPress(&window, key, held);
        }
        // The check is true exactly when Control is among the keys held, whatever else is down.
        EXPECT_EQ(MiscTools::BypassConfirmationKey(), c.bypass);
        // Keys are released in reverse order. Each flag is dropped before its key's release event,
        // so nothing is reported held once the loop ends.
        for (auto key = c.keys.rbegin(); key != c.keys.rend(); ++key) {
            held &= ~flag(*key);
            QTest::keyRelease(&window, *key, held);
        }
        EXPECT_FALSE(MiscTools::BypassConfirmationKey()) << "after letting go";
    }
}

}
