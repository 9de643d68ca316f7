// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/DialogPlace.h"

#include <QDialog>
#include <cstdlib>
#include <functional>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

// A dialog about a window that is not on the screen (never shown, hidden, minimised) stands
// in the middle of the screen; over a window on the screen it is left to centre itself there.
TEST(DialogPlace, ADialogAboutAWindowOffTheScreenStandsInTheMiddleOfTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(area.left() + 5, area.top() + 5, 200, 150);
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool onScreen;
    };
    const Case cases[] = {
        {"never shown", [] {}, false},
        {"shown",
         [&] {
             window.showNormal();
             (void)QTest::qWaitForWindowExposed(&window);
         },
         true},
        {"hidden", [&] { window.hide(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        EXPECT_EQ(DialogPlace::IsOnScreen(&window), c.onScreen);
        QDialog dialog(&window);
        dialog.resize(300, 100);
        DialogPlace::PlaceOver(&dialog, &window);
        if (c.onScreen) {
            EXPECT_FALSE(dialog.testAttribute(Qt::WA_Moved)) << "left to centre over its window";
            continue;
        }
        dialog.show();
        const QPoint centre = dialog.geometry().center();
        EXPECT_LE(std::abs(centre.x() - area.center().x()), 40) << centre.x();
        EXPECT_LE(std::abs(centre.y() - area.center().y()), 40) << centre.y();
    }
    QDialog alone;
    DialogPlace::PlaceOver(&alone, nullptr);
    alone.show();
    EXPECT_LE(std::abs(alone.geometry().center().x() - area.center().x()), 40);
    EXPECT_LE(std::abs(alone.geometry().center().y() - area.center().y()), 40);
}
