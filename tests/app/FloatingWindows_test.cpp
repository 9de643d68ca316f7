// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "help/AboutWindow.h"
#include "help/HelpBook.h"
#include "help/HelpWindow.h"
#include "help/QZAboutBoxKit.h"
#include "listwindow/InfoWindow.h"

#include <QWindow>

using namespace AppTestKit;

// The windows that exist once (the info and help windows, the About box) among several main
// windows: they belong to no one main window, and asking for one again shows it, also after the
// user minimised it.
namespace {

QByteArray oneItem()
{
    return DocumentBuilder()
        .title(QStringLiteral("Floating"))
        .item(DocumentItem(1001, QStringLiteral("Milk")))
        .body();
}

class FloatingWindowsTest : public AppTest {
protected:
    void TearDown() override
    {
        HelpBook::ForgetForTesting();
        AppTest::TearDown();
    }

    BasicListWindow* open(const QString& name)
    {
        BasicListWindow* w = openDocument(name, oneItem());
        EXPECT_NE(w, nullptr);
        return w;
    }

    // Get Info on the window's first item, with that window in front.
    static void getInfo(BasicListWindow* w)
    {
        activate(w);
        w->MainList->SetListIndex(0);
        w->Commands().DoGetInfo();
    }

    // The main window that the window is tied to (transient for), if any.
    static BasicListWindow* tiedTo(QWidget* window)
    {
        QWindow* parent =
            window->windowHandle() ? window->windowHandle()->transientParent() : nullptr;
        for (BasicListWindow* w : MainWindows())
            if (parent && w->windowHandle() == parent)
                return w;
        return nullptr;
    }
};

TEST_F(FloatingWindowsTest, TheInfoWindowBelongsToNoOneMainWindowAndComesBackWhenAskedAgain)
{
    // Given two main windows and the info window asked for from the first.
    BasicListWindow* a = open(QStringLiteral("a.tavlin"));
    BasicListWindow* b = open(QStringLiteral("b.tavlin"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    getInfo(a);
    class InfoWindow* info = OpenInfoWindow();
    ASSERT_NE(info, nullptr);
    // It floats over every main window, so it is kept above none in particular.
    EXPECT_EQ(tiedTo(info), nullptr);

    // When the user has minimised it and asks for it from the second window.
    info->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(info->isMinimized());
    getInfo(b);

    // Then the same window shows again, no longer minimised, with the second window's item.
    EXPECT_EQ(OpenInfoWindow(), info);
    EXPECT_TRUE(info->isVisible());
    EXPECT_FALSE(info->isMinimized());
    EXPECT_EQ(info->watchedList(), b->MainList);
    EXPECT_EQ(tiedTo(info), nullptr);
}

TEST_F(FloatingWindowsTest, AMinimisedHelpWindowOrAboutBoxShowsAgainWhenAskedFor)
{
    struct Case {
        const char* command;
        std::function<QWidget*()> window;
    };
    const Case cases[] = {
        {"HelpTavlinHelp", [] { return static_cast<QWidget*>(OpenHelpWindow()); }},
        {"AppleAbout", [] { return static_cast<QWidget*>(QZAboutBoxKit::QZAboutBoxWindow()); }},
    };
    BasicListWindow* w = open(QStringLiteral("main.tavlin"));
    ASSERT_NE(w, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        activate(w);
        ASSERT_TRUE(MainMenu()->Dispatch(QString::fromLatin1(c.command)));
        QWidget* window = c.window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(tiedTo(window), nullptr);

        window->setWindowState(Qt::WindowMinimized);
        ASSERT_TRUE(window->isMinimized());
        activate(w);
        ASSERT_TRUE(MainMenu()->Dispatch(QString::fromLatin1(c.command)));

        EXPECT_EQ(c.window(), window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMinimized());
        window->close();
        Settle();
    }
}

}
