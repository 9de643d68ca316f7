// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestKit.h"
#include "appkit/MainMenu.h"
#include "framework/FloatingWindow.h"
#include "help/AboutWindow.h"
#include "help/QZAboutBoxKit.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The fourth value picks the suffix: 2 gives "b", 1 gives "a" and 0 gives "dr", each followed by
// the last value. 3, 9 and -1 give no suffix, and the part before the parentheses is only
// major.minor.
TEST(AboutVersionLine, ShowsTheStageSuffixAndBuild)
{
    struct {
        AppVersion version;
        const char* line;
    } const cases[] = {
        {AppVersion{2, 1, 3, 3, 4}, "2.1 (2.1.3)"},
        {AppVersion{2, 1, 3, 2, 4}, "2.1 (2.1.3b4)"},
        {AppVersion{2, 1, 3, 1, 1}, "2.1 (2.1.3a1)"},
        {AppVersion{2, 1, 3, 0, 12}, "2.1 (2.1.3dr12)"},
        {AppVersion{2, 1, 3, 2, 0}, "2.1 (2.1.3b0)"},
        {AppVersion{2, 1, 3, 9, 5}, "2.1 (2.1.3)"},
        {AppVersion{10, 0, 0, -1, 5}, "10.0 (10.0.0)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AboutWindow::VersionLine(c.version), c.line);
}

// Every About window left open is closed after each test, so the next test starts without one.
class AboutBox : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (AboutWindow* w = QZAboutBoxKit::QZAboutBoxWindow())
            w->close();
        // Lets the events queued by the close run before the next test begins.
        QTest::qWait(0);
    }
    // A solid red icon, so any pixel grabbed from IconView can be compared with red.
    static QImage Icon()
    {
        QImage icon(64, 64, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        return icon;
    }
};

// The title is "About " plus the name, and the window has a fixed 285 x 179 size.
TEST_F(AboutBox, ShowsNameVersionCopyrightAndTitle)
{
    QZAboutBoxKit::QZAboutShowStandardAbout(Icon(), "Tavlin", "Copyright & Co <b>2024</b>");
    AboutWindow* w = QZAboutBoxKit::QZAboutBoxWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "About Tavlin");
    EXPECT_EQ(w->size(), QSize(285, 179));
    EXPECT_EQ(w->StaticAppName->text(), "Tavlin");
    EXPECT_TRUE(w->StaticAppName->font().bold());
    EXPECT_EQ(w->StaticText1->text(), AboutWindow::VersionLine(AppVersion::Current()));
    // The markup is shown as literal text because the label is plain text.
    EXPECT_EQ(w->StaticCopyright->text(), "Copyright & Co <b>2024</b>");
    EXPECT_EQ(w->StaticCopyright->textFormat(), Qt::PlainText);
    const QImage shown = w->IconView->grab().toImage();
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::red));
}

// If the icon were cropped to its top-left 64 x 64 instead of scaled, x = 54 would still be blue.
// Only scaling puts the green half there.
TEST_F(AboutBox, LargeIconIsScaledIntoItsPlace)
{
    // A 128 x 128 icon: left half blue, right half green. Scaled to 64 x 64, both halves show.
    QImage icon(128, 128, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    for (int y = 0; y < 128; ++y) {
        for (int x = 64; x < 128; ++x)
            icon.setPixelColor(x, y, Qt::green);
    }
    QZAboutBoxKit::QZAboutShowStandardAbout(icon, "Tavlin", "c");
    const QImage shown = QZAboutBoxKit::QZAboutBoxWindow()->IconView->grab().toImage();
    EXPECT_EQ(shown.pixelColor(10, 32), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(54, 32), QColor(Qt::green));
}

TEST_F(AboutBox, OneAtATimeAndASecondRequestKeepsWhatItShows)
{
    QZAboutBoxKit::QZAboutShowStandardAbout(Icon(), "Tavlin", "First");
    QPointer<AboutWindow> first = QZAboutBoxKit::QZAboutBoxWindow();
    // A second request while one is open returns the same window and does not replace "First".
    QZAboutBoxKit::QZAboutShowStandardAbout(QImage(), "Other", "Second");
    EXPECT_EQ(QZAboutBoxKit::QZAboutBoxWindow(), first.data());
    EXPECT_EQ(first->StaticCopyright->text(), "First");
    // Counts the visible About windows among all top-level widgets, to show that the second
    // request made no hidden duplicate.
    int aboutWindows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        aboutWindows += qobject_cast<AboutWindow*>(w) && w->isVisible();
    EXPECT_EQ(aboutWindows, 1);

    // Closed, the next request builds a new one.
    first->close();
    // The guarded pointer going null shows the window is deleted on close. Only then does a
    // request build a new window.
    ASSERT_TRUE(TestKit::waitUntil([&] { return first.isNull(); }));
    EXPECT_EQ(QZAboutBoxKit::QZAboutBoxWindow(), nullptr);
    QZAboutBoxKit::QZAboutShowStandardAbout(Icon(), "Tavlin", "Third");
    ASSERT_NE(QZAboutBoxKit::QZAboutBoxWindow(), nullptr);
    EXPECT_EQ(QZAboutBoxKit::QZAboutBoxWindow()->StaticCopyright->text(), "Third");
}

TEST_F(AboutBox, CtrlWAndTheCloseCommandCloseIt)
{
    QZAboutBoxKit::QZAboutShowStandardAbout(Icon(), "Tavlin", "c");
    QPointer<AboutWindow> w = QZAboutBoxKit::QZAboutBoxWindow();
    // Ctrl+W reaches the window only once it is active, so the test waits for that before the key
    // press.
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(TestKit::waitUntil([&] { return w.isNull(); }));
    EXPECT_EQ(QZAboutBoxKit::QZAboutBoxWindow(), nullptr);

    QZAboutBoxKit::QZAboutShowStandardAbout(Icon(), "Tavlin", "c");
    w = QZAboutBoxKit::QZAboutBoxWindow();
    // The menu command returns true when the window handles it, and it closes the window as Ctrl+W
    // does.
    EXPECT_TRUE(w->HandleMenuCommand("FileClose"));
    ASSERT_TRUE(TestKit::waitUntil([&] { return w.isNull(); }));
}

// Asked for beside the help window, the About box floats above every window of the
// application as the help window does, so it comes up above it; a message shown meanwhile
// stands above both until it has gone.
TEST_F(AboutBox, FloatsAboveTheApplicationBelowAMessage)
{
    // A tool window set to float above the application, as the help window does.
    QWidget help(nullptr, Qt::Tool);
    FloatingWindow::FloatAboveApplication(&help);
    help.show();
    QZAboutBoxKit::QZAboutShowStandardAbout(Icon(), "Tavlin", "c");
    AboutWindow* w = QZAboutBoxKit::QZAboutBoxWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(FloatingWindow::FloatsAbove(w));
    EXPECT_TRUE(FloatingWindow::FloatsAbove(&help));

    // Starts true, so the expectation fails if the handler never sees the message box.
    bool floatingWhileShown = true;
    // When the message box appears, the handler records whether either window still floats, then
    // accepts the box so exec() returns.
    TestKit::WhenShown answer([&](QWidget* shown) {
        if (auto* box = qobject_cast<QMessageBox*>(shown)) {
            floatingWhileShown =
                FloatingWindow::FloatsAbove(w) || FloatingWindow::FloatsAbove(&help);
            box->accept();
        }
    });
    QMessageBox box(QMessageBox::Information, QString(), QStringLiteral("A message"),
                    QMessageBox::Ok, w);
    box.exec();
    EXPECT_FALSE(floatingWhileShown);
    // Once the box is gone, both windows float again.
    EXPECT_TRUE(FloatingWindow::FloatsAbove(w));
    EXPECT_TRUE(FloatingWindow::FloatsAbove(&help));
}

TEST_F(AboutBox, NoIconShowsTheRestWithoutOne)
{
    QZAboutBoxKit::QZAboutShowStandardAbout(QImage(), "Tavlin", "c");
    AboutWindow* w = QZAboutBoxKit::QZAboutBoxWindow();
    ASSERT_NE(w, nullptr);
    // Forces a paint with no icon set, so drawing the empty icon place runs.
    w->repaint();
    EXPECT_EQ(w->StaticAppName->text(), "Tavlin");
}

TEST_F(AboutBox, InFrontItKeepsCloseEnabled)
{
    // The application leaves Close disabled, as one with no window to close would.
    const QMetaObject::Connection disabling =
        QObject::connect(MainMenu(), &MainMenu::EnablingApplicationItems, [] {
            if (QAction* close = MainMenu()->Child(QStringLiteral("FileClose")))
                close->setEnabled(false);
        });
    QZAboutBoxKit::QZAboutShowStandardAbout(Icon(), "Tavlin", "c");
    AboutWindow* w = QZAboutBoxKit::QZAboutBoxWindow();
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    // The results are kept rather than asserted at once, so the window is closed and the handler
    // disconnected even when a check fails.
    const bool inFront = TestKit::waitUntil([&] { return MainMenu()->FrontWindow() == w; });
    MainMenu()->UpdateEnabledStates();
    QAction* close = MainMenu()->Child(QStringLiteral("FileClose"));
    const bool enabled = close && close->isEnabled();
    w->close();
    QObject::disconnect(disabling);
    ASSERT_TRUE(inFront);
    // The action is looked up again, so the enabled state read above belongs to the menu's current
    // Close item.
    ASSERT_EQ(close, MainMenu()->Child(QStringLiteral("FileClose")));
    EXPECT_TRUE(enabled);
}

}
