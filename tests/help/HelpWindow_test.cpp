// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestKit.h"
#include "appkit/MakerSite.h"
#include "appkit/Pictures.h"
#include "controls/QZListBox.h"
#include "document/RPreferences.h"
#include "framework/Platform.h"
#include "help/HelpBook.h"
#include "help/HelpWindow.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fixture with a temporary resources folder for the book and an in-memory preferences store. The
// window takes its topics through the same kept book as HelpBook, so that book is forgotten around
// each test.
class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources.isValid());
        Pictures::SetResourcesFolderOverride(resources.path());
        HelpBook::ForgetForTesting();
    }
    void TearDown() override
    {
        // A window left open would be handed back by the next test's HelpWindow() call instead of
        // a new one, so it is closed here.
        if (class HelpWindow* w = OpenHelpWindow())
            w->close();
        // Lets queued events, such as the deferred deletion of the closed window, run before the
        // next test.
        QTest::qWait(0);
        Pictures::SetResourcesFolderOverride(QString());
        HelpBook::ForgetForTesting();
        // An empty opener removes any recording opener that a test installed.
        Platform::SetURLOpener({});
    }

    void WriteBook(const QByteArray& text)
    {
        ASSERT_TRUE(TestKit::writeBytes(QDir(resources.path()).filePath("helpbook.txt"), text));
    }

    // Collects column 0 of each list row in row order; an untitled topic gives an empty string.
    static QStringList Titles(const class HelpWindow* w)
    {
        QStringList titles;
        for (int i = 0; i < w->TopicList->ListCount(); ++i)
            titles << w->TopicList->Cell(i, 0);
        return titles;
    }

    // Closes the window and waits until it is gone.
    static void CloseAndWait(class HelpWindow* w)
    {
        // QPointer becomes null once the widget is destroyed, so the wait below proves that
        // closing also deletes the window.
        QPointer<class HelpWindow> guard = w;
        w->close();
        ASSERT_TRUE(TestKit::waitUntil([&] { return guard.isNull(); }));
    }

    QTemporaryDir resources;
    // The preferences store the window is handed: in memory.
    RPreferences store;
};

TEST_F(HelpWindowTest, OpensWithTheFirstTopicSelectedAndShown)
{
    WriteBook("<helpbook>\n<topic title=\"First\" text=\"Line one%13Line two%13%13%60b%62not "
              "bold%60/b%62\">\n"
              "<topic title=\"Second\" text=\"Second text\">\n<topic text=\"untitled\">\n");
    // Returns the one help window, already shown and filled from the book, with its place taken
    // from the store.
    class HelpWindow* w = HelpWindow(&store);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Tavlin Help");
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(w->size(), QSize(550, 300));
    // Equal minimum and maximum sizes keep the window at a fixed 550 by 300.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());

    // The untitled third topic still gets its own row.
    EXPECT_EQ(Titles(w), (QStringList{"First", "Second", ""}));
    EXPECT_EQ(w->TopicList->ListIndex(), 0);
    EXPECT_EQ(w->MainText->toPlainText(), "Line one\nLine two\n\n<b>not bold</b>");
    // Four blocks: two lines, the empty line from the doubled %13, and the last line. The decoded
    // angle brackets stay as literal characters and are not treated as markup.
    EXPECT_EQ(w->MainText->document()->blockCount(), 4);
    EXPECT_TRUE(w->MainText->isReadOnly());
}

TEST_F(HelpWindowTest, ChoosingATopicShowsItsTextAndNoSelectionShowsNothing)
{
    WriteBook("<helpbook><topic title=\"A\" text=\"a\"><topic title=\"B\"><topic title=\"C\" "
              "text=\"c\">");
    class HelpWindow* w = HelpWindow(&store);
    // Setting the list index shows that topic's text at once, with no other step.
    w->TopicList->SetListIndex(2);
    EXPECT_EQ(w->MainText->toPlainText(), "c");
    // A topic without text empties the text area.
    w->TopicList->SetListIndex(1);
    EXPECT_EQ(w->MainText->toPlainText(), "");
    w->TopicList->SetListIndex(0);
    EXPECT_EQ(w->MainText->toPlainText(), "a");
    // Index -1 means no row is chosen, and the text area empties with it.
    w->TopicList->SetListIndex(-1);
    EXPECT_EQ(w->MainText->toPlainText(), "");

    // A click on a row chooses it.
    QTest::mouseClick(w->TopicList->viewport(), Qt::LeftButton, {},
                      w->TopicList->CellRect(2, 0).center());
    EXPECT_EQ(w->TopicList->ListIndex(), 2);
    EXPECT_EQ(w->MainText->toPlainText(), "c");
}

TEST_F(HelpWindowTest, BookWithOnlyItsOwnTagOrNoBookAtAllHasNoTopics)
{
    // The book has only its own tag, so the list is empty, no row is chosen and the text stays
    // empty.
    WriteBook("<helpbook title=\"Not a topic\" text=\"Nor is this\">");
    class HelpWindow* w = HelpWindow(&store);
    EXPECT_EQ(w->TopicList->ListCount(), 0);
    EXPECT_EQ(w->TopicList->ListIndex(), -1);
    EXPECT_EQ(w->MainText->toPlainText(), "");
    CloseAndWait(w);

    // No book: the window still opens and works.
    HelpBook::ForgetForTesting();
    QFile::remove(QDir(resources.path()).filePath("helpbook.txt"));
    w = HelpWindow(&store);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->TopicList->ListCount(), 0);
    QList<QUrl> opened;
    // Records each address instead of opening it; returning true reports that it opened.
    Platform::SetURLOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    // With no topics the button still asks the opener for exactly one address.
    w->PushButton1->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl("https://www.morvanta.com/tavlin/feedback.html"));
}

TEST_F(HelpWindowTest, OneWindowAtATime)
{
    WriteBook("<helpbook><topic title=\"A\" text=\"a\"><topic title=\"B\" text=\"b\">");
    class HelpWindow* first = HelpWindow(&store);
    first->TopicList->SetListIndex(1);
    // A second request returns the open window itself, not a new one.
    EXPECT_EQ(HelpWindow(&store), first);
    // Nothing is reloaded: the chosen topic stays.
    EXPECT_EQ(first->TopicList->ListIndex(), 1);
    int windows = 0;
    // Counts the top-level widgets that are help windows, proving that only one exists.
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += qobject_cast<class HelpWindow*>(w) != nullptr;
    EXPECT_EQ(windows, 1);

    // Closed, the next request builds a new window from the book read before.
    CloseAndWait(first);
    // After closing, no help window is open.
    EXPECT_EQ(OpenHelpWindow(), nullptr);
    WriteBook("<helpbook><topic title=\"Changed\">");
    class HelpWindow* second = HelpWindow(&store);
    // The book kept since the first opening is used, so the rewritten file is ignored, and the new
    // window starts again at its first topic.
    EXPECT_EQ(Titles(second), (QStringList{"A", "B"}));
    EXPECT_EQ(second->TopicList->ListIndex(), 0);
}

// The place kept is the content area's top left (the window's frame lies around it), and the
// window comes back exactly there at every opening.
TEST_F(HelpWindowTest, ComesBackWhereItWasLeftAtEveryOpening)
{
    WriteBook("<helpbook><topic title=\"A\">");
    // availableGeometry leaves out areas the desktop reserves, so the chosen place lies on a
    // usable part of the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    class HelpWindow* w = HelpWindow(&store);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // Moved by the user: a window manager moves the frame.
    w->move(screen.topLeft() + QPoint(200, 150));
    const QPoint frame = w->pos();
    const QPoint content = w->geometry().topLeft();
    ASSERT_NE(frame, content) << "the window has a frame";
    CloseAndWait(w);
    // Closing saves the content area's top and left under these keys; the -1 default would show
    // that nothing was saved.
    EXPECT_EQ(store.GetNumber("HelpWindow.Top", -1), content.y());
    EXPECT_EQ(store.GetNumber("HelpWindow.Left", -1), content.x());

    // Five reopenings show that the place does not drift by the frame's size on each round.
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        w = HelpWindow(&store);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        EXPECT_EQ(w->geometry().topLeft(), content);
        EXPECT_EQ(w->pos(), frame);
        CloseAndWait(w);
        EXPECT_EQ(store.GetNumber("HelpWindow.Top", -1), content.y());
        EXPECT_EQ(store.GetNumber("HelpWindow.Left", -1), content.x());
    }
}

TEST_F(HelpWindowTest, PlaceOffEveryScreenIsNotUsed)
{
    WriteBook("<helpbook><topic title=\"A\">");
    class HelpWindow* w = HelpWindow(&store);
    // The place the window takes when the stored one cannot be used.
    const QPoint defaultPlace = w->pos();
    CloseAndWait(w);

    // Saved coordinates far outside any screen must not be used, so the window falls back to its
    // default place.
    store.SetNumber("HelpWindow.Top", -30000);
    store.SetNumber("HelpWindow.Left", 90000);
    w = HelpWindow(&store);
    EXPECT_EQ(w->pos(), defaultPlace);
}

TEST_F(HelpWindowTest, WithoutPreferencesTheWindowStillWorks)
{
    WriteBook("<helpbook><topic title=\"A\" text=\"a\">");
    // A null store is accepted: the window still opens and shows its first topic.
    class HelpWindow* w = HelpWindow(nullptr);
    EXPECT_EQ(w->MainText->toPlainText(), "a");
    CloseAndWait(w);
}

}
