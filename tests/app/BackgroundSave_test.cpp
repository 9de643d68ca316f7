// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "document/TavlinPortableFormat.h"
#include "framework/DateKit.h"
#include "framework/FileLock.h"
#include "listwindow/InfoWindow.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QSemaphore>
#include <functional>

using namespace AppTestKit;

namespace {

QByteArray manyItems(int count)
{
    DocumentBuilder doc;
    doc.title(QStringLiteral("Many")).lastItemRef(9000);
    for (int i = 0; i < count; ++i) {
        doc.item(DocumentItem(1001 + i, QStringLiteral("Item %1").arg(i))
                     .memo(QStringLiteral("Line\rtwo"))
                     .priority(i));
    }
    return doc.label(QStringLiteral("Shopping"), 1001, QStringLiteral("&h00BEFABE")).body();
}

// Holds the worker's write of the window until the test lets it go, and keeps the bytes it
// was given.
class HeldWrite {
public:
    explicit HeldWrite(BasicListWindow* window) : mWindow(window)
    {
        window->Saving()->BackgroundWriteStarting = [this](const QByteArray& bytes) {
            mBytes = bytes;
            mStarted.release();
            mGo.acquire();
        };
    }
    ~HeldWrite()
    {
        if (mWindow)
            mWindow->Saving()->BackgroundWriteStarting = nullptr;
        mGo.release(100);
    }
    bool started() { return mStarted.tryAcquire(); }
    void release() { mGo.release(); }
    QByteArray bytes() const { return mBytes; }

private:
    QPointer<BasicListWindow> mWindow;
    QSemaphore mStarted;
    QSemaphore mGo;
    QByteArray mBytes;
};

class BackgroundSaveTest : public AppTest {};

}

// Given a window with a long list, when the user closes it, then the file is written on
// another thread: the event loop goes on (timers fire, the window is still shown and takes no
// input) until the write has finished, the lock is given up only after it, and the file holds
// exactly the bytes that were written, which read back as the same document.
TEST_F(BackgroundSaveTest, ClosingWritesOnAWorkerWhileTheEventLoopRuns)
{
    const QByteArray before = Header() + manyItems(3000);
    const QString file = path(QStringLiteral("many.tavlin"));
    ASSERT_TRUE(TestKit::writeBytes(file, before));
    App()->Event_OpenDocument(file);
    QPointer<BasicListWindow> w = App::WindowForFile(file);
    ASSERT_TRUE(w);
    w->Document->createNewListItem(QStringLiteral("Typed before closing"));

    HeldWrite write(w);
    int turnsWhileWriting = 0;
    bool seenWhileWriting = false;
    const bool ended = runLoop(
        [&] { w->close(); },
        [&] {
            if (!seenWhileWriting && write.started()) {
                seenWhileWriting = true;
                EXPECT_TRUE(w && w->isVisible() && w->SaveInProgress());
                EXPECT_FALSE(w->centralWidget()->isEnabled()) << "no edits while it is written";
                EXPECT_TRUE(QFileInfo::exists(FileLock::LockPathFor(file))) << "still locked";
                EXPECT_EQ(TestKit::readBytes(file), before) << "nothing written yet";
                write.release();
            }
            if (seenWhileWriting && w)
                ++turnsWhileWriting;
            return seenWhileWriting && !w;
        });
    ASSERT_TRUE(ended);
    EXPECT_TRUE(seenWhileWriting);
    EXPECT_GE(turnsWhileWriting, 1);
    EXPECT_TRUE(MainWindows().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(FileLock::LockPathFor(file)));

    const QByteArray saved = TestKit::readBytes(file);
    EXPECT_EQ(saved, write.bytes());
    EXPECT_EQ(saved.count("<listitem "), 3001);
    EXPECT_TRUE(saved.contains("title=\"Typed before closing\""));
    TavlinPortableFormat again;
    ASSERT_TRUE(again.initWithFile(file));
    EXPECT_EQ(again.documentBytes(), saved);
}

// Given two windows, when the user quits, then each is written and closed in turn and the
// quit goes on after each write.
TEST_F(BackgroundSaveTest, QuitWritesEveryWindowInTurn)
{
    BasicListWindow* a = openDocument(QStringLiteral("a.tavlin"), manyItems(10));
    BasicListWindow* b = openDocument(QStringLiteral("b.tavlin"), manyItems(20));
    ASSERT_TRUE(a && b);
    a->Document->createNewListItem(QStringLiteral("Into a"));
    b->Document->createNewListItem(QStringLiteral("Into b"));
    const bool ended = runLoop([] { MainMenu()->Dispatch(QStringLiteral("FileQuit")); },
                               [] { return MainWindows().isEmpty(); });
    ASSERT_TRUE(ended);
    EXPECT_TRUE(TestKit::readBytes(path(QStringLiteral("a.tavlin"))).contains("title=\"Into a\""));
    EXPECT_TRUE(TestKit::readBytes(path(QStringLiteral("b.tavlin"))).contains("title=\"Into b\""));
}

// Given a window whose folder has gone, when the user closes it with the event loop running,
// then the write fails on the worker, the message tells so, the window stays open with its
// edits and takes input again, and the old file is untouched; once the folder is back, the
// next close writes the edits.
TEST_F(BackgroundSaveTest, AFailedWriteOnTheWorkerCancelsTheClose)
{
    const QString folder = path(QStringLiteral("docs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/a.tavlin");
    const QByteArray before = Header() + manyItems(50);
    ASSERT_TRUE(TestKit::writeBytes(file, before));
    App()->Event_OpenDocument(file);
    QPointer<BasicListWindow> w = App::WindowForFile(file);
    ASSERT_TRUE(w);
    w->Document->createNewListItem(QStringLiteral("Kept"));

    ModalAnswerer answerer;
    HeldWrite write(w);
    bool failed = false;
    bool ended =
        runLoop([&] { w->close(); },
                [&] {
                    // The folder goes while the write waits on the worker.
                    if (!failed && write.started()) {
                        failed = true;
                        QDir().rename(folder, folder + QStringLiteral(".away"));
                        TestKit::writeBytes(folder, "not a folder");
                        write.release();
                    }
                    return failed && w && !w->SaveInProgress() && answerer.texts().size() == 1;
                });
    QFile::remove(folder);
    QDir().rename(folder + QStringLiteral(".away"), folder);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(answerer.texts()[0].contains(QStringLiteral("could not be saved")));
    ASSERT_EQ(MainWindows(), QList<BasicListWindow*>{w.data()}) << "the window stays open";
    EXPECT_TRUE(w->centralWidget()->isEnabled());
    EXPECT_EQ(TestKit::readBytes(file), before) << "the old file stays";

    w->Saving()->BackgroundWriteStarting = nullptr;
    ended = runLoop([&] { w->close(); }, [&] { return !w; });
    ASSERT_TRUE(ended);
    EXPECT_EQ(answerer.texts().size(), 1);
    EXPECT_TRUE(TestKit::readBytes(file).contains("title=\"Kept\""));
}

// Given a window whose file another program rewrites while the close's write waits on the
// worker, when the worker finds the file changed, then it writes nothing, the question names
// the document on the event loop, and "Save a Copy" writes the window's document beside the
// file, which stays as the other program left it, and the window closes.
TEST_F(BackgroundSaveTest, AFileChangedBeforeTheWorkerWritesIsAskedAbout)
{
    const QString file = path(QStringLiteral("Errands.tavlin"));
    QPointer<BasicListWindow> w = openDocument(QStringLiteral("Errands.tavlin"), manyItems(50));
    ASSERT_TRUE(w);
    w->Document->createNewListItem(QStringLiteral("Kept"));
    const QByteArray other = Header() + manyItems(3);

    ModalAnswerer answerer(QStringLiteral("Save a Copy"));
    HeldWrite write(w);
    bool changed = false;
    const bool ended = runLoop([&] { w->close(); },
                               [&] {
                                   // The first write finds the file changed; the copy is
                                   // written on the worker too.
                                   if (write.started()) {
                                       if (!changed)
                                           changed = TestKit::changeFile(
                                               file, TestKit::OutsideChange::RenameReplace, other);
                                       write.release();
                                   }
                                   return changed && !w;
                               });
    ASSERT_TRUE(ended);
    ASSERT_EQ(answerer.texts().size(), 1);
    EXPECT_TRUE(answerer.texts()[0].contains(QStringLiteral("“Many”"))) << answerer.texts()[0];
    EXPECT_EQ(TestKit::readBytes(file), other);
    const QString copy = path(
        QStringLiteral("Errands (conflict %1).tavlin").arg(DateKit::Today().toString(Qt::ISODate)));
    EXPECT_TRUE(TestKit::readBytes(copy).contains("title=\"Kept\""));
}

// Given a window being written on the worker, when the event loop has ended (the program
// ends), then closing it waits for the write in place and the file is complete.
TEST_F(BackgroundSaveTest, AWriteUnderWayIsWaitedForWhenTheLoopHasEnded)
{
    BasicListWindow* a = openDocument(QStringLiteral("a.tavlin"), manyItems(100));
    ASSERT_NE(a, nullptr);
    a->Document->createNewListItem(QStringLiteral("Finished at the end"));
    QPointer<BasicListWindow> w = a;
    HeldWrite write(w);
    // The loop ends as soon as the write has started; the write is still held then.
    ASSERT_TRUE(runLoop([&] { w->close(); }, [&] { return write.started(); }));
    ASSERT_TRUE(w && w->SaveInProgress());
    write.release();
    w->close();
    Settle();
    EXPECT_TRUE(MainWindows().isEmpty());
    EXPECT_EQ(TestKit::readBytes(path(QStringLiteral("a.tavlin"))), write.bytes());
    EXPECT_TRUE(write.bytes().contains("title=\"Finished at the end\""));
}

// Given the info window open on an item of a document whose file was removed behind the
// program's back, when the user closes the main window, then the info window is closed before
// the document's bytes are made, so that no edit can be typed into it while they are written,
// and the file is written again with what was typed before.
TEST_F(BackgroundSaveTest, TheInfoWindowIsClosedBeforeTheBytesAreMadeAlsoWhenTheFileIsGone)
{
    for (bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "file removed" : "file there");
        const QString name =
            removed ? QStringLiteral("gone.tavlin") : QStringLiteral("kept.tavlin");
        BasicListWindow* opened = openDocument(name, manyItems(5));
        ASSERT_NE(opened, nullptr);
        QPointer<BasicListWindow> w = opened;
        activate(w);
        w->MainList->SetListIndex(0);
        ASSERT_TRUE(trigger("FileGetInfo"));
        QPointer<class InfoWindow> info = OpenInfoWindow();
        ASSERT_TRUE(info);
        info->EditTitle->end(false);
        QTest::keyClicks(info->EditTitle, QStringLiteral(" typed"));
        if (removed) {
            ASSERT_TRUE(QFile::remove(path(name)));
        }

        HeldWrite write(w);
        bool held = false;
        const bool ended = runLoop([&] { w->close(); },
                                   [&] {
                                       if (!held && write.started()) {
                                           held = true;
                                           EXPECT_TRUE(w && w->SaveInProgress());
                                           EXPECT_FALSE(info && info->isVisible())
                                               << "the info window takes no edits now";
                                           EXPECT_EQ(OpenInfoWindow(), nullptr);
                                           write.release();
                                       }
                                       return held && !w;
                                   });
        ASSERT_TRUE(ended);
        EXPECT_TRUE(write.bytes().contains("title=\"Item 0 typed\""));
        EXPECT_EQ(TestKit::readBytes(path(name)), write.bytes());
    }
}

// Given a search typed into "Show:" and still to run, when the user closes the window before
// it runs, then nothing reads the document while the worker writes it: the search is stopped
// with the edits, and its timer fired all the same (or the document asking for a reload)
// reloads nothing; the window takes no input or command meanwhile.
TEST_F(BackgroundSaveTest, APendingSearchDoesNotRunWhileTheDocumentIsWritten)
{
    BasicListWindow* opened = openDocument(QStringLiteral("search.tavlin"), manyItems(50));
    ASSERT_NE(opened, nullptr);
    QPointer<BasicListWindow> w = opened;
    activate(w);
    int reloads = 0;
    auto count = w->MainList->ObjectNumberOfObjects;
    w->MainList->ObjectNumberOfObjects = [&reloads, count] {
        ++reloads;
        return count();
    };
    // However slow the machine, the search is still to run when the window closes.
    w->Filter().ReloadTimer->setInterval(60000);
    w->Filter().SelectLabel->setFocus();
    w->Filter().SelectLabel->lineEdit()->selectAll();
    QTest::keyClicks(w->Filter().SelectLabel->lineEdit(), QStringLiteral("Item 1"));
    ASSERT_TRUE(w->Filter().ReloadTimer->isActive());
    const QStringList before = Rows(w->MainList);
    ASSERT_EQ(before.size(), 51);
    reloads = 0;

    HeldWrite write(w);
    bool held = false;
    QStringList during;
    const bool ended =
        runLoop([&] { w->close(); },
                [&] {
                    if (!held && write.started()) {
                        held = true;
                        EXPECT_FALSE(w->Filter().ReloadTimer->isActive());
                        EXPECT_TRUE(QMetaObject::invokeMethod(w->Filter().ReloadTimer, "timeout"));
                        w->reloadMainList();
                        EXPECT_FALSE(MainMenu()->Dispatch(QStringLiteral("ViewRefresh")));
                        EXPECT_FALSE(w->centralWidget()->isEnabled());
                        during = Rows(w->MainList);
                        write.release();
                    }
                    return held && !w;
                });
    ASSERT_TRUE(ended);
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(during, before);
    EXPECT_EQ(TestKit::readBytes(path(QStringLiteral("search.tavlin"))), write.bytes());
}

// Given a window the user closed whose document is still being written, when the user quits,
// then the quit goes on once that write has ended: every other window is closed and written
// as in any quit, and the quit ends.
TEST_F(BackgroundSaveTest, AQuitWhileAClosedWindowIsWrittenGoesOnOnceTheWriteHasEnded)
{
    QPointer<BasicListWindow> a = openDocument(QStringLiteral("a.tavlin"), manyItems(10));
    QPointer<BasicListWindow> b = openDocument(QStringLiteral("b.tavlin"), manyItems(20));
    QPointer<BasicListWindow> c = openDocument(QStringLiteral("c.tavlin"), manyItems(30));
    ASSERT_TRUE(a && b && c);
    a->Document->createNewListItem(QStringLiteral("Into a"));
    b->Document->createNewListItem(QStringLiteral("Into b"));
    c->Document->createNewListItem(QStringLiteral("Into c"));

    HeldWrite write(a);
    bool quit = false;
    const bool ended =
        runLoop([&] { a->close(); },
                [&] {
                    if (!quit && write.started()) {
                        quit = true;
                        MainMenu()->Dispatch(QStringLiteral("FileQuit"));
                        EXPECT_EQ(App()->Quitting().state(), AppQuit::State::WaitingForWrite);
                        EXPECT_TRUE(App()->QuitUnderWay());
                        write.release();
                    }
                    return quit && App()->Quitting().state() == AppQuit::State::Ended;
                });
    ASSERT_TRUE(ended);
    EXPECT_TRUE(MainWindows().isEmpty());
    for (const QString& name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        const QByteArray saved = TestKit::readBytes(path(name + QStringLiteral(".tavlin")));
        EXPECT_TRUE(saved.contains("title=\"Into " + name.toUtf8() + '"')) << name.toStdString();
    }
}
