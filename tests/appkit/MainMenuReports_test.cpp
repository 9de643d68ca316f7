// SPDX-License-Identifier: GPL-3.0-or-later
#include "appkit/MainMenu.h"

#include <QStringList>
#include <gtest/gtest.h>

// The menu bar knows no application: what no window took, it reports with signals.
namespace {

// The handler records each name it is offered and answers with take. With take false, Dispatch
// returns false; once take is true, Dispatch returns true. So Dispatch's result follows what the
// listener writes to *handled.
TEST(MainMenuReports, ACommandNoWindowTookIsOfferedThroughTheSignal)
{
    class MainMenu menu;
    QStringList offered;
    bool take = false;
    QObject::connect(&menu, &MainMenu::ApplicationCommand,
                     [&](const QString& itemName, bool* handled) {
                         offered << itemName;
                         *handled = take;
                     });
    EXPECT_FALSE(menu.Dispatch(QStringLiteral("HelpTavlinHelp")));
    take = true;
    EXPECT_TRUE(menu.Dispatch(QStringLiteral("AppleAbout")));
    const QStringList expected{QStringLiteral("HelpTavlinHelp"), QStringLiteral("AppleAbout")};
    EXPECT_EQ(offered, expected);
}

TEST(MainMenuReports, QuitThatNobodyTookIsTakenOnlyWhenSomeoneListens)
{
    class MainMenu menu;
    // With no QuitRequested connection, FileQuit goes unhandled and Dispatch returns false.
    EXPECT_FALSE(menu.Dispatch(QStringLiteral("FileQuit")));
    int quits = 0;
    QObject::connect(&menu, &MainMenu::QuitRequested, [&] { ++quits; });
    // Once a slot is connected, the same command is taken and the signal fires exactly once.
    EXPECT_TRUE(menu.Dispatch(QStringLiteral("FileQuit")));
    EXPECT_EQ(quits, 1);
}

TEST(MainMenuReports, EnabledStatesAreRecomputedWithTheApplicationsItems)
{
    class MainMenu menu;
    int asked = 0;
    QObject::connect(&menu, &MainMenu::EnablingApplicationItems, [&] { ++asked; });
    // One call to UpdateEnabledStates emits EnablingApplicationItems exactly once.
    menu.UpdateEnabledStates();
    EXPECT_EQ(asked, 1);
}

}
