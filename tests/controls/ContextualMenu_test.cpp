// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlsTestKit.h"
#include "controls/QZContextualMenu.h"

#include <QAction>
#include <QTimer>

namespace {

TEST(QZContextualMenu, OpensWithItsWindowAndRecordsChoices)
{
    QWidget window;
    auto* menu = new QZContextualMenu(&window);
    EXPECT_FALSE(menu->ActionCancelled); // created, not yet opened
    window.show();
    EXPECT_TRUE(menu->ActionCancelled);
    EXPECT_EQ(menu->Result, QString());

    menu->AddRow(QStringLiteral("Rock & Roll"));
    menu->AddSeparator();
    menu->AddRow(QString());
    EXPECT_EQ(menu->RowCount(), 3);

    // Choosing a row through the menu's own action reports its plain text.
    menu->actions().at(0)->trigger();
    EXPECT_FALSE(menu->ActionCancelled);
    EXPECT_EQ(menu->Result, QStringLiteral("Rock & Roll"));
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Rock && Roll"));

    // An empty row is still a choice.
    menu->actions().at(2)->trigger();
    EXPECT_FALSE(menu->ActionCancelled);
    EXPECT_EQ(menu->Result, QString());

    // Without Reset a dismissed showing still reports the earlier choice.
    menu->Event_Action(QStringLiteral("Earlier"));
    EXPECT_EQ(menu->Result, QStringLiteral("Earlier"));

    menu->Reset();
    EXPECT_TRUE(menu->ActionCancelled);
    EXPECT_EQ(menu->Result, QString());
    EXPECT_EQ(menu->RowCount(), 0);
}

TEST(QZContextualMenu, DismissedShowingChoosesNothing)
{
    QWidget window;
    auto* menu = new QZContextualMenu(&window);
    window.show();
    menu->Reset();
    menu->AddRow(QStringLiteral("One"));
    QTimer::singleShot(0, menu, [menu] { menu->close(); });
    menu->PopUp();
    EXPECT_TRUE(menu->ActionCancelled);
    EXPECT_EQ(menu->Result, QString());
}

}

// Menu entries built from user text keep to about 40 characters; the choice still reports
// the whole text.
TEST(QZContextualMenu, LongEntriesAreShortenedToAboutFortyCharacters)
{
    const QChar ellipsis(0x2026);
    QZContextualMenu menu;
    const QString name = QStringLiteral("Everything for the garden & the house ").repeated(20);
    menu.AddRow(name);
    menu.AddRow(QStringLiteral("Short & sweet"));
    ASSERT_EQ(menu.actions().size(), 2);
    const QString shown = menu.actions().at(0)->text();
    EXPECT_LE(shown.size(), 42); // 40 characters, "&" doubled
    EXPECT_TRUE(shown.endsWith(ellipsis)) << qPrintable(shown);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Everything for the garden && the house")));
    EXPECT_EQ(menu.actions().at(0)->data().toString(), name);
    EXPECT_EQ(menu.actions().at(1)->text(), QStringLiteral("Short && sweet"));
}
