// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "controls/QZToolbar.h"
#include "controls/QZToolbarItem.h"
#include "listwindow/InfoWindow.h"

#include <QLineEdit>

using namespace AppTestKit;

// Get Info as the running program offers it: the item info window that start-up plugs into
// every main window, reached from the File menu's shortcut, the toolbar and the contextual menu.
namespace {

QByteArray twoItems()
{
    return MilkAndBread(QStringLiteral("Get Info"));
}

class GetInfoTest : public AppTest {
protected:
    BasicListWindow* open(const QString& name = QStringLiteral("info.tavlin"))
    {
        BasicListWindow* w = openDocument(name, twoItems());
        EXPECT_NE(w, nullptr);
        if (w) {
            activate(w);
            w->MainList->setFocus();
        }
        return w;
    }
    static QZToolbarItem* toolbarItem(BasicListWindow* w, const QString& id)
    {
        for (int i = 0; i < w->MainToolbar->ItemCount(); ++i)
            if (w->MainToolbar->Item(i)->identifier == id)
                return w->MainToolbar->Item(i);
        return nullptr;
    }
};

TEST_F(GetInfoTest, TheMenuShortcutTheToolbarAndTheContextualMenuOpenTheOneInfoWindow)
{
    struct Way {
        const char* name;
        std::function<void(BasicListWindow*)> ask;
    };
    const Way ways[] = {
        {"Ctrl+I",
         [](BasicListWindow* w) { QTest::keyClick(w->MainList, Qt::Key_I, Qt::ControlModifier); }},
        {"toolbar",
         [](BasicListWindow* w) {
             w->Commands().MainToolbar_Action(toolbarItem(w, QStringLiteral("getinfo")));
         }},
        {"contextual menu",
         [](BasicListWindow* w) {
             QAction getInfo(QStringLiteral("Get Info..."));
             w->Commands().MainList_ContextualMenuAction(&getInfo);
         }},
    };
    BasicListWindow* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(toolbarItem(w, QStringLiteral("getinfo")), nullptr);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_EQ(OpenInfoWindow(), nullptr);
        activate(w);
        w->MainList->setFocus();
        w->MainList->SetListIndex(0);
        way.ask(w);
        class InfoWindow* info = OpenInfoWindow();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->EditTitle->text(), "Milk");
        // Asking again re-targets the same window.
        w->MainList->SetListIndex(1);
        way.ask(w);
        EXPECT_EQ(OpenInfoWindow(), info);
        EXPECT_EQ(info->EditTitle->text(), "Bread");
        info->close();
        Settle();
    }
}

// Ctrl+I while the info window already shows the selected item takes the keyboard into its
// title, the title selected; Escape there closes the window and gives the keyboard back to
// the list. Without an item to show, the keyboard stays with the list.
TEST_F(GetInfoTest, CtrlIAgainTakesTheKeyboardIntoTheTitleAndEscapeBringsItBack)
{
    BasicListWindow* w = open();
    ASSERT_NE(w, nullptr);
    const HTMLTag::Ptr bread = w->MainList->getObjectAtIndex(1);
    ASSERT_NE(bread, nullptr);
    w->MainList->SetListIndex(0);
    QTest::keyClick(w->MainList, Qt::Key_I, Qt::ControlModifier);
    class InfoWindow* info = OpenInfoWindow();
    ASSERT_NE(info, nullptr);
    // Showing it leaves the keyboard with the list under a window manager (checked end to
    // end); the offscreen platform activates every window it shows.
    activate(w);
    w->MainList->setFocus();

    // The window follows the selection; asked again, it takes the keyboard.
    QTest::keyClick(w->MainList, Qt::Key_Down);
    ASSERT_EQ(info->shownItem(), bread);
    QTest::keyClick(w->MainList, Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(TestKit::waitUntil([&] { return QApplication::activeWindow() == info; }));
    EXPECT_EQ(QApplication::focusWidget(), info->EditTitle);
    EXPECT_EQ(info->EditTitle->selectedText(), "Bread");
    QTest::keyClick(info->EditTitle, Qt::Key_End);
    QTest::keyClicks(info->EditTitle, QStringLiteral(" rolls"));
    EXPECT_EQ(bread->GetValue(QStringLiteral("title"), QString()), "Bread rolls");

    QTest::keyClick(info->EditTitle, Qt::Key_Escape);
    EXPECT_EQ(OpenInfoWindow(), nullptr);
    ASSERT_TRUE(TestKit::waitUntil([&] { return QApplication::activeWindow() == w; }))
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                         : "none");
    EXPECT_TRUE(w->MainList->hasFocus());
    EXPECT_EQ(w->MainList->Cell(1), "Bread rolls");

    // The new-item row: the window shows nothing and the keyboard stays.
    w->MainList->SetListIndex(2);
    QTest::keyClick(w->MainList, Qt::Key_I, Qt::ControlModifier);
    info = OpenInfoWindow();
    ASSERT_NE(info, nullptr);
    activate(w);
    w->MainList->setFocus();
    QTest::keyClick(w->MainList, Qt::Key_I, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(QApplication::activeWindow(), w);
    EXPECT_TRUE(w->MainList->hasFocus());
    info->close();
    Settle();
}

TEST_F(GetInfoTest, TheInfoWindowsPlaceReachesThePreferencesFileWhenTheProgramEnds)
{
    struct Ending {
        const char* name;
        std::function<void(BasicListWindow*)> end;
    };
    const Ending endings[] = {
        {"its main window closes", [](BasicListWindow* w) { w->close(); }},
        {"quit", [](BasicListWindow*) { App()->Quit(); }},
    };
    int n = 0;
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        BasicListWindow* w = open(QStringLiteral("info%1.tavlin").arg(n));
        ASSERT_NE(w, nullptr);
        w->MainList->SetListIndex(0);
        w->Commands().DoGetInfo();
        class InfoWindow* info = OpenInfoWindow();
        ASSERT_NE(info, nullptr);
        info->setGeometry(60 + n, 70, 400, 330);
        ending.end(w);
        Settle();
        EXPECT_TRUE(MainWindows().isEmpty());
        EXPECT_EQ(OpenInfoWindow(), nullptr);
        const QByteArray expected =
            "<RPReferenceData0100 key=\"InfoWindow.window\" type=\"String\" value=\""
            + QByteArray::number(60 + n) + ",70,400,330\">";
        EXPECT_TRUE(TestKit::readBytes(preferencesFile()).contains(expected))
            << TestKit::readBytes(preferencesFile()).toStdString();
        ++n;
    }
}

}
