// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include <QFileOpenEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

using namespace AppTestKit;

namespace {

// One expected menu entry: object name, text with its & mnemonic, shortcut, and its AutoEnable
// flag. An empty text marks a separator.
struct Item {
    const char* name;
    const char* text;
    QKeySequence keys;
    bool autoEnable;
};

// Object name and title of each menu, in bar order.
const char* const kMenus[][2] = {{"UntitledMenu3", "&File"},
                                 {"EditMenu", "&Edit"},
                                 {"ViewMenu", "&View"},
                                 {"HelpMenu", "&Help"}};

// The entries of each menu in order, separators included with their own names: 6, 11, 6 and 5
// entries, 28 in all.
const QList<QList<Item>> kItems = {
    {
        {"FileClose", "&Close", QKeySequence(Qt::CTRL | Qt::Key_W), true},
        {"FileGetInfo", "Get &Info", QKeySequence(Qt::CTRL | Qt::Key_I), false},
        {"UntitledMenu5", "", QKeySequence(), true},
        {"FilePrint", "&Print", QKeySequence(Qt::CTRL | Qt::Key_P), true},
        {"UntitledMenu4", "", QKeySequence(), true},
        {"FileQuit", "&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), true},
    },
    {
        {"EditUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), false},
        {"UntitledMenu2", "", QKeySequence(), false},
        {"EditCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X), false},
        {"EditCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C), false},
        {"EditPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V), false},
        {"EditClear", "Cl&ear", QKeySequence(), false},
        {"EditSelectAll", "Select &All", QKeySequence(Qt::CTRL | Qt::Key_A), true},
        {"UntitledMenu1", "", QKeySequence(), true},
        {"EditFind", "&Find", QKeySequence(Qt::CTRL | Qt::Key_F), true},
        {"UntitledSeparator", "", QKeySequence(), true},
        {"EditPreferences", "Prefere&nces...", QKeySequence(Qt::CTRL | Qt::Key_Comma), false},
    },
    {
        {"ViewShowCompleted", "Show &Completed", QKeySequence(), true},
        {"ViewRefresh", "&Refresh", QKeySequence(Qt::CTRL | Qt::Key_R), true},
        {"UntitledMenu0", "", QKeySequence(), true},
        {"ViewLargerFont", "&Larger Font Size", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus),
         true},
        {"ViewSmallerFont", "&Smaller Font Size", QKeySequence(Qt::CTRL | Qt::Key_Minus), true},
        {"ViewDefaultFont", "&Default Font Size", QKeySequence(), true},
    },
    {
        {"HelpVisitMorvantaSoftware", "&Visit Morvanta Software...", QKeySequence(), true},
        {"HelpProvideFeedback", "Provide &Feedback...", QKeySequence(), true},
        {"HelpTavlinHelp", "Tavlin &Help", QKeySequence(Qt::Key_F1), true},
        {"AppleAbout", "&About Tavlin...", QKeySequence(), true},
        {"HelpCheckForUpdates", "Check For &Updates...", QKeySequence(), true},
    },
};

// One item, so a row can be selected for Get Info.
QByteArray oneItem()
{
    return DocumentBuilder()
        .title(QStringLiteral("Menus"))
        .item(DocumentItem(1001, QStringLiteral("Only")))
        .body();
}

class MainMenuTest : public AppTest {};

}

TEST_F(MainMenuTest, TheBarHoldsFourMenusWithEveryItemTextAndShortcut)
{
    // MainMenu() returns the same object on each call, and the windows share it.
    class MainMenu* menu = MainMenu();
    EXPECT_EQ(MainMenu(), menu);
    ASSERT_EQ(menu->Menus().size(), 4);
    for (int m = 0; m < 4; ++m) {
        QMenu* qmenu = menu->Menus()[m];
        EXPECT_EQ(qmenu->objectName(), QString::fromLatin1(kMenus[m][0]));
        EXPECT_EQ(qmenu->title(), QString::fromLatin1(kMenus[m][1]));
        // A menu can be found by object name as well as by position.
        EXPECT_EQ(menu->Menu(QString::fromLatin1(kMenus[m][0])), qmenu);
        const QList<QAction*> actions = qmenu->actions();
        ASSERT_EQ(actions.size(), kItems[m].size()) << kMenus[m][0];
        for (int i = 0; i < actions.size(); ++i) {
            const Item& item = kItems[m][i];
            SCOPED_TRACE(item.name);
            EXPECT_EQ(actions[i]->objectName(), QString::fromLatin1(item.name));
            // Child finds an entry by name across all four menus.
            EXPECT_EQ(menu->Child(QString::fromLatin1(item.name)), actions[i]);
            // An entry is a separator exactly when its expected text is empty.
            EXPECT_EQ(actions[i]->isSeparator(), QByteArray(item.text).isEmpty());
            EXPECT_EQ(actions[i]->text(), QString::fromLatin1(item.text));
            EXPECT_EQ(actions[i]->shortcut(), item.keys);
            EXPECT_EQ(menu->AutoEnable(QString::fromLatin1(item.name)), item.autoEnable);
        }
    }
    // Items() holds the 28 entries of the table, which is the 32 less the four menus.
    EXPECT_EQ(menu->Items().size(), 32 - 4);
    // There are no New or Open entries.
    EXPECT_EQ(menu->Child(QStringLiteral("FileNew")), nullptr);
    EXPECT_EQ(menu->Child(QStringLiteral("FileOpen")), nullptr);
}

TEST_F(MainMenuTest, EveryWindowShowsTheSameActions)
{
    // Two windows built directly. Their bars hold the same QAction objects, and the first action's
    // menu is the shared File menu.
    auto* a = new BasicListWindow(App()->WindowServices);
    auto* b = new BasicListWindow(App()->WindowServices);
    const QList<QAction*> barA = a->menuBar()->actions();
    const QList<QAction*> barB = b->menuBar()->actions();
    ASSERT_EQ(barA.size(), 4);
    EXPECT_EQ(barA, barB);
    EXPECT_EQ(barA[0]->menu(), MainMenu()->Menus()[0]);
    a->close();
    b->close();
}

TEST_F(MainMenuTest, EnabledStatesFollowAutoEnableAndTheFrontWindow)
{
    // With no document window, each entry's state matches its AutoEnable flag; Get Info is left
    // out of this check.
    MainMenu()->UpdateEnabledStates();
    for (QAction* action : MainMenu()->Items()) {
        if (action->objectName() != QLatin1String("FileGetInfo")) {
            EXPECT_EQ(action->isEnabled(), MainMenu()->AutoEnable(action->objectName()))
                << action->objectName().toStdString();
        }
    }
    BasicListWindow* w = openDocument(QStringLiteral("menus.tavlin"), oneItem());
    ASSERT_NE(w, nullptr);
    activate(w);
    // A selected row enables Get Info, while Preferences and Copy stay disabled.
    w->MainList->SetListIndex(0);
    MainMenu()->UpdateEnabledStates();
    EXPECT_TRUE(MainMenu()->Child(QStringLiteral("FileGetInfo"))->isEnabled());
    EXPECT_FALSE(MainMenu()->Child(QStringLiteral("EditPreferences"))->isEnabled());
    EXPECT_FALSE(MainMenu()->Child(QStringLiteral("EditCopy"))->isEnabled());
    // Opening a menu recomputes the states first.
    w->MainList->SetListIndex(-1);
    // Forced on by hand. Showing the File menu must recompute it, turning it off because no row is
    // selected.
    MainMenu()->Child(QStringLiteral("FileGetInfo"))->setEnabled(true);
    emit MainMenu()->Menus()[0]->aboutToShow();
    EXPECT_FALSE(MainMenu()->Child(QStringLiteral("FileGetInfo"))->isEnabled());
}

TEST_F(MainMenuTest, CommandsGoToTheFocusedControlThenTheWindowThenTheApplication)
{
    BasicListWindow* w = openDocument(QStringLiteral("menus.tavlin"), oneItem());
    ASSERT_NE(w, nullptr);
    activate(w);
    QStringList calls;
    w->MainList->setFocus();
    // The list's handler declines, so the window's handler runs. It accepts, so the application's
    // handler is not called.
    w->MainList->BindMenuHandler(QStringLiteral("ViewRefresh"), [&] {
        calls << QStringLiteral("list");
        return false; // declines: the window gets it
    });
    w->BindMenuHandler(QStringLiteral("ViewRefresh"), [&] {
        calls << QStringLiteral("window");
        return true;
    });
    App()->BindMenuHandler(QStringLiteral("ViewRefresh"), [&] {
        calls << QStringLiteral("app");
        return true;
    });
    EXPECT_TRUE(MainMenu()->Dispatch(QStringLiteral("ViewRefresh")));
    EXPECT_EQ(calls, (QStringList{"list", "window"}));

    calls.clear();
    // Rebinding replaces the window's handler. Now that it declines, the command reaches the
    // application, and Dispatch is true because one handler accepted.
    w->BindMenuHandler(QStringLiteral("ViewRefresh"), [&] {
        calls << QStringLiteral("window");
        return false;
    });
    EXPECT_TRUE(MainMenu()->Dispatch(QStringLiteral("ViewRefresh")));
    EXPECT_EQ(calls, (QStringList{"list", "window", "app"}));

    // An item nobody answers is not handled.
    EXPECT_FALSE(MainMenu()->Dispatch(QStringLiteral("EditUndo")));
}

TEST_F(MainMenuTest, ShortcutsReachTheFrontWindow)
{
    BasicListWindow* w = openDocument(QStringLiteral("menus.tavlin"), oneItem());
    ASSERT_NE(w, nullptr);
    activate(w);
    w->MainList->setFocus();
    QStringList dispatched;
    QObject::connect(MainMenu(), &MainMenu::commandDispatched,
                     [&](const QString& name, bool) { dispatched << name; });
    // Ctrl+F on the list goes through the menu as one EditFind dispatch. The filter field gets
    // focus with its text selected, which is "All Labels" for the all-labels view.
    QTest::keyClick(w->MainList, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(w->Filter().mSelectLabelHasFocus);
    EXPECT_EQ(w->Filter().SelectLabel->lineEdit()->selectedText(), QStringLiteral("All Labels"));
    EXPECT_EQ(dispatched, QStringList{QStringLiteral("EditFind")});
    // Get Info is disabled while no row is selected, so its shortcut does nothing.
    w->MainList->setFocus();
    w->MainList->SetListIndex(-1);
    // No dispatch is recorded for Ctrl+I.
    QTest::keyClick(w->MainList, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(dispatched, QStringList{QStringLiteral("EditFind")});
    // Ctrl+W closes the front window, and Settle lets the close finish, leaving no main window.
    QTest::keyClick(w->MainList, Qt::Key_W, Qt::ControlModifier);
    Settle();
    EXPECT_TRUE(MainWindows().isEmpty());
}

TEST_F(MainMenuTest, ACheckMarkChangesOnlyThroughItsHandler)
{
    QAction* mark = MainMenu()->Child(QStringLiteral("ViewShowCompleted"));
    ASSERT_TRUE(mark->isCheckable());
    mark->setChecked(false);
    // Triggering a checkable action would normally toggle it; with no window to handle the
    // command, the mark must stay as it was.
    mark->trigger(); // no window takes it
    EXPECT_FALSE(mark->isChecked());
}

TEST_F(MainMenuTest, SelectAllRefocusesTheFilterFieldOnlyWhenItHasTheFocus)
{
    BasicListWindow* w = openDocument(QStringLiteral("menus.tavlin"), oneItem());
    ASSERT_NE(w, nullptr);
    activate(w);
    w->MainList->setFocus();
    // With the list focused, the command is handled and the focus stays in the list.
    EXPECT_TRUE(w->Commands().EditSelectAll_Action());
    EXPECT_TRUE(w->MainList->hasFocus());
    w->Filter().SelectLabel->setFocus();
    // The field's text is deselected first, so the check below shows that the command selected it
    // again.
    w->Filter().SelectLabel->lineEdit()->deselect();
    EXPECT_TRUE(w->Commands().EditSelectAll_Action());
    EXPECT_TRUE(w->Filter().mSelectLabelHasFocus);
    EXPECT_EQ(w->Filter().SelectLabel->lineEdit()->selectedText(), QStringLiteral("All Labels"));
}

TEST_F(MainMenuTest, FindWithAnEmptyFieldFocusesItWithNothingSelected)
{
    BasicListWindow* w = openDocument(QStringLiteral("menus.tavlin"), oneItem());
    ASSERT_NE(w, nullptr);
    activate(w);
    // The field is emptied; Find still focuses it, with an empty selection.
    w->Filter().SelectLabel->setEditText(QString());
    EXPECT_TRUE(w->Commands().EditFind_Action());
    EXPECT_TRUE(w->Filter().mSelectLabelHasFocus);
    EXPECT_EQ(w->Filter().SelectLabel->lineEdit()->selectedText(), QString());
}

TEST_F(MainMenuTest, AFileHandedOverByTheSystemOpensInAWindow)
{
    const QString file = path(QStringLiteral("handed.tavlin"));
    ASSERT_TRUE(TestKit::writeBytes(file, Header() + oneItem()));
    // A file-open event, as the system sends when handed a file, goes to the application object. A
    // window for the file appears, titled with the document's title.
    QFileOpenEvent event(file);
    QCoreApplication::sendEvent(qApp, &event);
    ASSERT_NE(App::WindowForFile(file), nullptr);
    EXPECT_EQ(App::WindowForFile(file)->windowTitle(), QStringLiteral("Menus"));
}
