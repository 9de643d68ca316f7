// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestKit.h"

#include "appkit/Pictures.h"
#include "controls/QZListBox.h"
#include "help/AboutWindow.h"
#include "help/Check4UpdateThread.h"
#include "help/HelpBook.h"
#include "help/HelpWindow.h"
#include "help/QZAboutBoxKit.h"

#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTcpServer>

#include <functional>

using namespace AppTestKit;

namespace {

class HelpCommandsTest : public AppTest {
protected:
    void TearDown() override
    {
        // The help book is forgotten before the base teardown runs, so no test starts with a book
        // an earlier test loaded.
        HelpBook::ForgetForTesting();
        AppTest::TearDown();
    }

    // The maker's site on a local port where nothing listens.
    static void PointSiteAtClosedPort()
    {
        // Listening on port 0 lets the system pick a free local port, and closing the server
        // leaves nothing on it, so a connection there is refused at once instead of reaching any
        // network.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        MakerSite::SetHome(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    }
};

TEST_F(HelpCommandsTest, AboutShowsTheIconNameVersionAndCopyrightOnce)
{
    // The box is then fetched from QZAboutBoxKit, not from the menu, so this checks that the
    // command itself opened it.
    ASSERT_TRUE(MainMenu()->Dispatch(QStringLiteral("AppleAbout")));
    AboutWindow* about = QZAboutBoxKit::QZAboutBoxWindow();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), "About Tavlin");
    EXPECT_EQ(about->StaticAppName->text(), "Tavlin");
    EXPECT_EQ(about->StaticText1->text(), AboutWindow::VersionLine(AppVersion::Current()));
    EXPECT_EQ(about->StaticCopyright->text(), App::CopyrightText());
    // The icon is the picture's upper half, masked by its lower half: some of it shows.
    const QImage icon = about->IconView->grab().toImage();
    // The scan stops at the first pixel whose colour differs from the window background, since
    // both loop conditions test drawn; an all-background grab leaves drawn false.
    bool drawn = false;
    for (int y = 0; y < icon.height() && !drawn; ++y) {
        for (int x = 0; x < icon.width() && !drawn; ++x)
            drawn = icon.pixelColor(x, y) != about->palette().color(QPalette::Window);
    }
    EXPECT_TRUE(drawn);

    // A second About must bring back the same window rather than open another.
    ASSERT_TRUE(MainMenu()->Dispatch(QStringLiteral("AppleAbout")));
    EXPECT_EQ(QZAboutBoxKit::QZAboutBoxWindow(), about);
}

TEST_F(HelpCommandsTest, AboutNamesThisYearAndTheMaker)
{
    EXPECT_EQ(App::CopyrightText(), QStringLiteral("Copyright \u00A9 2026 Morvanta Software"));
}

TEST_F(HelpCommandsTest, AboutWithoutTheIconPictureShowsNoIcon)
{
    // An empty folder as the resources folder, with loaded pictures forgotten, leaves no icon
    // picture to load; the test only needs opening and repainting the box to go through.
    QTemporaryDir empty;
    Pictures::SetResourcesFolderOverride(empty.path());
    Pictures::ForgetLoadedPictures();
    EXPECT_TRUE(App()->AppleAbout_Action());
    ASSERT_NE(QZAboutBoxKit::QZAboutBoxWindow(), nullptr);
    QZAboutBoxKit::QZAboutBoxWindow()->repaint();
    // Clearing the override and forgetting again lets later tests load pictures from the normal
    // folder.
    Pictures::SetResourcesFolderOverride(QString());
    Pictures::ForgetLoadedPictures();
}

TEST_F(HelpCommandsTest, TavlinHelpShowsTheShippedBookInOneWindow)
{
    ASSERT_TRUE(MainMenu()->Dispatch(QStringLiteral("HelpTavlinHelp")));
    // The elaborated specifier is needed because HelpWindow is also a function name in scope,
    // called at 166.
    class HelpWindow* help = OpenHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    // At least ten topics, the first row being the welcome topic, whose text fills MainText.
    ASSERT_GE(help->TopicList->ListCount(), 10);
    EXPECT_EQ(help->TopicList->Cell(0, 0), "Welcome to Tavlin");
    EXPECT_TRUE(help->MainText->toPlainText().startsWith("Tavlin keeps your to-do list"));

    // Dispatching again must reuse the open help window.
    ASSERT_TRUE(MainMenu()->Dispatch(QStringLiteral("HelpTavlinHelp")));
    EXPECT_EQ(OpenHelpWindow(), help);
}

TEST_F(HelpCommandsTest, ShippedHelpBookHasATitleAndTextForEveryTopic)
{
    // The topics are read straight from the shipped book, with no window involved.
    const QList<HTMLTag::Ptr> topics = HelpBook::Topics(helpbook());
    ASSERT_GE(topics.size(), 10);
    QStringList titles;
    for (const HTMLTag::Ptr& topic : topics) {
        const QString title = HelpBook::TopicTitle(*topic);
        const QString text = HelpBook::TopicText(*topic);
        EXPECT_FALSE(title.isEmpty());
        EXPECT_FALSE(text.isEmpty()) << title;
        // Every escape was one the reader knows: no "%" is left over.
        EXPECT_FALSE(text.contains(QLatin1Char('%'))) << title;
        // Carriage returns are rejected as well, so each text holds bare newlines only.
        EXPECT_FALSE(text.contains(QLatin1Char('\r'))) << title;
        titles << title;
    }
    // Titles must match exactly; a renamed topic fails with the wanted title printed.
    for (const char* wanted : {"Adding items", "Labels", "Searching", "Printing",
                               "Keyboard shortcuts", "Where Tavlin keeps its files"})
        EXPECT_TRUE(titles.contains(QString::fromLatin1(wanted))) << wanted;
}

TEST_F(HelpCommandsTest, TheHelpSaysWhereCtrlILeavesTheKeyboard)
{
    // Get Info leaves the keyboard in the list, which nothing on screen says: the help does.
    QHash<QString, QString> texts;
    // QHash::insert replaces, so if two topics shared a title only the later one's text would be
    // checked.
    for (const HTMLTag::Ptr& topic : HelpBook::Topics(helpbook()))
        texts.insert(HelpBook::TopicTitle(*topic), HelpBook::TopicText(*topic));
    for (const char* title : {"Get Info: memo and dates", "Keyboard shortcuts"}) {
        SCOPED_TRACE(title);
        // A missing title gives an empty string, which fails every check below instead of stopping
        // the test.
        const QString text = texts.value(QString::fromLatin1(title));
        EXPECT_TRUE(text.contains(QStringLiteral("keyboard stays in the list"))
                    || text.contains(QStringLiteral("leaves the keyboard in the list")))
            << text;
        EXPECT_TRUE(text.contains(QStringLiteral("Ctrl+I again"))) << text;
    }
}

// The keys nothing on screen shows, and the font size as the list has it: in pixels, 18 until
// a size is chosen, 13 after Default Font Size.
TEST_F(HelpCommandsTest, TheHelpSaysWhatTheKeysAndTheFontSizeDo)
{
    QHash<QString, QString> texts;
    for (const HTMLTag::Ptr& topic : HelpBook::Topics(helpbook()))
        texts.insert(HelpBook::TopicTitle(*topic), HelpBook::TopicText(*topic));
    // Each case lists phrases its topic must contain and phrases it must not; "point" under Font
    // size keeps sizes stated in pixels only.
    struct Case {
        const char* title;
        QStringList says;
        QStringList saysNot;
    };
    const Case cases[] = {
        {"Keyboard shortcuts",
         {"Escape: close the Info window and give the keyboard back to the list",
          "Space: tick or untick the selected item"},
         {}},
        {"Completing items", {"press Space"}, {}},
        {"Font size", {"from 6 to 30 pixels", "18 pixels", "sets 13 pixels"}, {"point"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const QString text = texts.value(QString::fromLatin1(c.title));
        // On failure both the wanted phrase and the whole topic text are printed.
        for (const QString& said : c.says)
            EXPECT_TRUE(text.contains(said)) << said.toStdString() << "\n" << text.toStdString();
        for (const QString& unsaid : c.saysNot)
            EXPECT_FALSE(text.contains(unsaid)) << unsaid.toStdString();
    }
}

TEST_F(HelpCommandsTest, HelpWindowPlaceReachesThePreferencesFileAtTheNextCommit)
{
    App()->Event_NewDocument();
    ASSERT_EQ(MainWindows().size(), 1);
    // The function form opens the help window with the app's preferences store.
    class HelpWindow* help = HelpWindow(App()->Preferences.get());
    const QPoint place =
        QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(41, 43);
    help->move(place);
    // The place kept is the content area's, inside the frame that was moved.
    const QPoint content = help->geometry().topLeft();
    help->close();
    Settle();
    // The file is read only after Event_Deactivate, which this test expects to write the
    // preferences out.
    App()->Event_Deactivate();
    const QByteArray prefs = TestKit::readBytes(preferencesFile());
    EXPECT_TRUE(prefs.contains("HelpWindow.Top")) << prefs.toStdString();
    EXPECT_TRUE(prefs.contains("HelpWindow.Left"));
    // The default of -1 makes a missing key fail instead of matching a zero coordinate.
    EXPECT_EQ(App()->Preferences->GetNumber("HelpWindow.Left", -1), content.x());
    EXPECT_EQ(App()->Preferences->GetNumber("HelpWindow.Top", -1), content.y());
}

TEST_F(HelpCommandsTest, HelpWindowAndAboutBoxCloseOnEscapeAndCtrlW)
{
    struct Window {
        const char* name;
        // Each opener returns its window as a QWidget, so the help window and the about box fit
        // one table.
        std::function<QWidget*()> open;
    };
    const Window windows[] = {
        {"help", [] { return static_cast<QWidget*>(HelpWindow(App()->Preferences.get())); }},
        {"about",
         [] {
             App()->AppleAbout_Action();
             return static_cast<QWidget*>(QZAboutBoxKit::QZAboutBoxWindow());
         }},
    };
    // Every key is tried on every window: two windows times two keys gives four rounds, each
    // opening its window afresh.
    const QKeyCombination keys[] = {QKeyCombination(Qt::Key_Escape),
                                    QKeyCombination(Qt::ControlModifier, Qt::Key_W)};
    // A list window is open too: its Close command must not take the key.
    App()->Event_NewDocument();
    ASSERT_EQ(MainWindows().size(), 1);
    for (const Window& window : windows) {
        for (const QKeyCombination key : keys) {
            SCOPED_TRACE(std::string(window.name) + " "
                         + QKeySequence(key).toString().toStdString());
            // QPointer becomes null if closing deletes the window, which the wait below also
            // counts as closed.
            QPointer<QWidget> w = window.open();
            ASSERT_NE(w.data(), nullptr);
            activate(w);
            ASSERT_TRUE(QTest::qWaitForWindowActive(w));
            // The key goes to the focused widget when there is one, as a real key press would.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.data();
            QTest::keyClick(target, key.key(), key.keyboardModifiers());
            EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull() || !w->isVisible(); }));
            // A window left open is closed so the next round starts clean.
            if (w)
                w->close();
            Settle();
            // Exactly one list window must remain, so the key did not reach its Close command.
            EXPECT_EQ(MainWindows().size(), 1);
        }
    }
}

TEST_F(HelpCommandsTest, CheckForUpdatesRunsOneCheckAndTellsItsResult)
{
    // With the site on a closed port the check fails at once, and the result shown is expected to
    // be "No Update Found.".
    PointSiteAtClosedPort();
    ASSERT_TRUE(MainMenu()->Dispatch(QStringLiteral("HelpCheckForUpdates")));
    Check4UpdateThread* check = Check4UpdateThread::Running();
    ASSERT_NE(check, nullptr);
    // While a check runs, a second command must leave that same check running.
    ASSERT_TRUE(MainMenu()->Dispatch(QStringLiteral("HelpCheckForUpdates")));
    EXPECT_EQ(Check4UpdateThread::Running(), check);

    const TestKit::ExpectsDialogs expects;
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box != nullptr;
        },
        20000));
    EXPECT_EQ(box->text(), "No Update Found.");
    box->accept();
    // After the box is accepted, Running() must drop back to null, so another check could start.
    ASSERT_TRUE(TestKit::waitUntil([&] { return Check4UpdateThread::Running() == nullptr; }));
}

TEST_F(HelpCommandsTest, MakersSiteCanBeSetInThePreferences)
{
    // The Preferences folder is made first so preferencesFile() can be written.
    ASSERT_TRUE(QDir().mkpath(mDir.filePath(QStringLiteral("Preferences"))));
    ASSERT_TRUE(TestKit::writeBytes(
        preferencesFile(),
        "<RPReferenceData0100 key=\"MakerSite\" type=\"String\" value=\"http://127.0.0.1:8123\">"));
    App()->SetupPreferences();
    EXPECT_EQ(MakerSite::Home(), QUrl("http://127.0.0.1:8123/"));

    // Anything but a web address keeps the https default.
    MakerSite::SetHome(QUrl());
    ASSERT_TRUE(TestKit::writeBytes(
        preferencesFile(),
        "<RPReferenceData0100 key=\"MakerSite\" type=\"String\" value=\"file:///etc\">"));
    App()->SetupPreferences();
    EXPECT_EQ(MakerSite::Home(), QUrl("https://www.morvanta.com/"));
}

}
