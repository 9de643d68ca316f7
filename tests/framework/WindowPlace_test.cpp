// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/WindowPlace.h"
#include "TestKit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct OntoCase {
    const char* what;
    QRect rect;
    QRect expected;
};

TEST(WindowPlace, OntoNearestAreaBringsBackOnlyWhatIsOffEveryArea)
{
    // Two screens side by side, the right one lower and smaller.
    const QList<QRect> areas = {QRect(0, 0, 1280, 1024), QRect(1280, 200, 800, 600)};
    const OntoCase cases[] = {
        {"inside", QRect(200, 150, 350, 350), QRect(200, 150, 350, 350)},
        {"partly above the top", QRect(200, -10, 350, 350), QRect(200, -10, 350, 350)},
        {"partly left of the left", QRect(-340, 40, 350, 350), QRect(-340, 40, 350, 350)},
        {"on the second screen", QRect(1500, 300, 350, 350), QRect(1500, 300, 350, 350)},
        {"far above", QRect(200, -5000, 350, 350), QRect(200, 0, 350, 350)},
        {"far left and above", QRect(-5000, -5000, 350, 350), QRect(0, 0, 350, 350)},
        {"right of the second screen", QRect(2500, 300, 350, 350), QRect(1730, 300, 350, 350)},
        {"below the second screen", QRect(1700, 1100, 350, 350), QRect(1700, 450, 350, 350)},
        {"below the first screen", QRect(100, 3000, 350, 350), QRect(100, 674, 350, 350)},
        {"larger than the screen it meets", QRect(3000, 300, 900, 700), QRect(1280, 200, 900, 700)},
    };
    for (const OntoCase& c : cases)
        EXPECT_EQ(WindowPlace::OntoNearestArea(c.rect, areas), c.expected) << c.what;
    EXPECT_EQ(WindowPlace::OntoNearestArea(QRect(-5000, 0, 10, 10), {}), QRect(-5000, 0, 10, 10));
}

TEST(WindowPlace, OntoNearestAreaKeepsAKnownFrameOnTheScreenToo)
{
    const QList<QRect> areas = {QRect(0, 0, 1280, 1024)};
    const QMargins frame(1, 20, 1, 5); // a title bar above, thin borders elsewhere
    EXPECT_EQ(WindowPlace::OntoNearestArea(QRect(-5000, -5000, 350, 350), areas, frame),
              QRect(1, 20, 350, 350));
    EXPECT_EQ(WindowPlace::OntoNearestArea(QRect(5000, 5000, 350, 350), areas, frame),
              QRect(1280 - 351, 1024 - 355, 350, 350));
    // A place the user can still reach is the user's choice, frame or not.
    EXPECT_EQ(WindowPlace::OntoNearestArea(QRect(100, 0, 350, 350), areas, frame),
              QRect(100, 0, 350, 350));
}

// The offscreen platform gives windows a frame, as a window manager does: the stored place must
// be the content area, or every store and restore would move the window by the frame.
TEST(WindowPlace, ShownWindowComesBackToItsContentRect)
{
    QWidget first;
    first.setMinimumSize(350, 350);
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    const QRect wanted(120, 90, 400, 380);
    WindowPlace::ApplyContentRect(&first, wanted);
    TestKit::waitUntil([&] { return WindowPlace::ContentRect(&first) == wanted; });
    ASSERT_EQ(WindowPlace::ContentRect(&first), wanted);

    for (int launch = 0; launch < 3; ++launch) {
        QWidget next;
        next.setMinimumSize(350, 350);
        next.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
        WindowPlace::ApplyContentRect(&next, WindowPlace::ContentRect(&first));
        TestKit::waitUntil([&] { return WindowPlace::ContentRect(&next) == wanted; });
        ASSERT_EQ(WindowPlace::ContentRect(&next), wanted);
    }
}

TEST(WindowPlace, ApplyBringsAPlaceOffEveryScreenBackAndKeepsTheMinimum)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setMinimumSize(350, 350);
    WindowPlace::ApplyContentRect(&window, QRect(-6000, screen.top() + 200, 100, 100));
    const QRect placed = WindowPlace::ContentRect(&window);
    EXPECT_EQ(placed.size(), QSize(350, 350));
    EXPECT_EQ(placed.top(), screen.top() + 200) << "only the left was off the screen";
    // Not framed yet: room is left for a title bar and border at the screen's left edge.
    EXPECT_GT(placed.left(), screen.left());
    EXPECT_LT(placed.left(), screen.left() + 20);
    EXPECT_EQ(WindowPlace::ContentRect(nullptr), QRect());
    WindowPlace::ApplyContentRect(nullptr, QRect(1, 2, 3, 4));
}

}
