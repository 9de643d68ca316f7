// SPDX-License-Identifier: GPL-3.0-or-later
#include "appkit/WindowLocation.h"
#include "document/RPreferences.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <utility>

namespace {

// Save writes "x,y,w,h" under "<name>.window", or just "x,y" when positionOnly. When x or y is
// -32000, nothing is stored and no key is made.
TEST(WindowLocation, SaveWindowLocation)
{
    struct Case {
        QRect geometry;
        bool positionOnly;
        const char* stored; // nullptr: nothing stored
    };
    const Case cases[] = {
        {QRect(0, 44, 400, 300), false, "0,44,400,300"},
        {QRect(0, 44, 400, 300), true, "0,44"},
        {QRect(-20, 30, 200, 100), false, "-20,30,200,100"},
        {QRect(10, -32000, 200, 100), false, nullptr},
        {QRect(-32000, 10, 200, 100), true, nullptr},
    };
    for (const Case& c : cases) {
        QWidget w;
        w.setGeometry(c.geometry);
        RPreferences p;
        WindowLocation::Save(p, &w, QStringLiteral("InfoWindow"), c.positionOnly);
        if (!c.stored) {
            EXPECT_FALSE(p.KeyExists(QStringLiteral("InfoWindow.window")));
            continue;
        }
        const auto r = p.GetDataFromKey(QStringLiteral("InfoWindow.window"));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->GetString(), QString::fromUtf8(c.stored));
        // The value is stored as a string, not as numbers.
        EXPECT_EQ(r->GetType(), QStringLiteral("String"));
    }
    RPreferences p;
    // A null widget stores nothing at all.
    WindowLocation::Save(p, nullptr, QStringLiteral("InfoWindow"), false);
    EXPECT_TRUE(p.GetAllData().isEmpty());
}

// Restore reads the comma-separated numbers as follows. Two or three numbers, or five, only move
// the window. Four numbers both move and resize it. A negative x or y, including -32000, leaves
// the window where it was. Missing or unreadable numbers read as 0: "" moves to 0,0, "x,y" to 0,0
// and "10" to 10,0. A zero width keeps the old size. Fractions are cut off: 12.9 gives 12.
TEST(WindowLocation, RestoreWindowLocation)
{
    const QRect start(100, 120, 300, 200);
    const std::pair<const char*, QRect> cases[] = {
        {"10,20", QRect(10, 20, 300, 200)},
        {"10,20,500", QRect(10, 20, 300, 200)},
        {"10,20,500,400", QRect(10, 20, 500, 400)},
        {"10,20,500,400,9", QRect(10, 20, 300, 200)},
        {"0,0,640,480", QRect(0, 0, 640, 480)},
        {"-5,20,500,400", start},
        {"10,-1,500,400", start},
        {"-32000,-32000", start},
        {"", QRect(0, 0, 300, 200)},
        {"10", QRect(10, 0, 300, 200)},
        {"x,y", QRect(0, 0, 300, 200)},
        {"10,20,0,400", QRect(10, 20, 300, 200)},
        {"12.9,20.5", QRect(12, 20, 300, 200)},
    };
    for (const auto& [value, expected] : cases) {
        QWidget w;
        w.setGeometry(start);
        RPreferences p;
        p.SetString(QStringLiteral("InfoWindow.window"), QString::fromUtf8(value));
        // The name is given in lower case yet finds "InfoWindow.window", so the key lookup ignores
        // case.
        WindowLocation::Restore(p, &w, QStringLiteral("infowindow"));
        EXPECT_EQ(w.geometry(), expected) << value;
        // A null widget is accepted and simply returns.
        WindowLocation::Restore(p, nullptr, QStringLiteral("InfoWindow"));
    }
    QWidget untouched;
    untouched.setGeometry(start);
    RPreferences empty;
    // With no stored key, the geometry is left exactly as it was.
    WindowLocation::Restore(empty, &untouched, QStringLiteral("InfoWindow"));
    EXPECT_EQ(untouched.geometry(), start);
}

TEST(WindowLocation, RestoreBringsAPlaceOffEveryScreenBack)
{
    QWidget w;
    w.setGeometry(100, 120, 300, 200);
    RPreferences p;
    p.SetString(QStringLiteral("InfoWindow.window"), QStringLiteral("9000,9000,300,200"));
    // A stored place off every screen is moved into the primary screen's available area, and the
    // stored size is kept.
    WindowLocation::Restore(p, &w, QStringLiteral("InfoWindow"));
    EXPECT_EQ(w.size(), QSize(300, 200));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(w.geometry()))
        << w.geometry().x() << "," << w.geometry().y();
}

TEST(WindowLocation, SaveThenRestoreRoundTrip)
{
    QWidget from;
    from.setGeometry(33, 66, 321, 123);
    RPreferences p;
    // What Save stores, Restore must turn back into the same geometry.
    WindowLocation::Save(p, &from, QStringLiteral("W"), false);
    QWidget to;
    to.setGeometry(0, 0, 50, 50);
    WindowLocation::Restore(p, &to, QStringLiteral("W"));
    EXPECT_EQ(to.geometry(), from.geometry());
}

}
