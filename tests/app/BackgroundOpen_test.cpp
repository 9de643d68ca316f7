// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "framework/FileStamp.h"
#include "listwindow/DocumentOpening.h"
#include "listwindow/OpenProgressWindow.h"

#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <array>
#include <atomic>
#include <cstdio>

using namespace AppTestKit;

// Documents read on a worker thread: the windows go on working meanwhile, a progress window
// with Cancel comes when the read takes long, and nothing is written unless it opened.
namespace {

QByteArray manyItems(int items, const QByteArray& rootValue = QByteArray())
{
    DocumentBuilder doc;
    doc.title(QStringLiteral("Big List"))
        .rootValue(QStringLiteral("note"), QString::fromUtf8(rootValue));
    for (int i = 0; i < items; ++i) {
        doc.item(DocumentItem(1001 + i, QStringLiteral("Item %1").arg(i))
                     .without(QStringLiteral("priority"))
                     .without(QStringLiteral("locpriority")));
    }
    return doc.body();
}

// Answers message boxes only (with OK), recording their texts; a progress window stays.
class MessageAnswerer {
public:
    MessageAnswerer()
        : mShown([this](QWidget* w) {
              if (auto* box = qobject_cast<QMessageBox*>(w)) {
                  mTexts.append(box->text());
                  box->accept();
              }
          })
    {
    }
    const QStringList& texts() const { return mTexts; }

private:
    QStringList mTexts;
    TestKit::WhenShown mShown;
};

class BackgroundOpenTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        App()->Opening.BackgroundFrom = 0;
        App()->Opening.ProgressDelay = 0;
        App()->Opening.Load.ChunkSize = 4096;
        // Each chunk waits until the test lets the read go on, or the open is cancelled.
        App()->Opening.Load.Progress = [this](qint64, qint64) {
            while (held.load() && !QThread::currentThread()->isInterruptionRequested())
                QThread::msleep(2);
        };
    }
    void TearDown() override
    {
        held = false;
        FileStamp::SetBytesComparedForTests(nullptr);
        AppTest::TearDown();
    }

    // A document file of many items; Event_OpenDocument begins to open it.
    QString writeLarge(const QString& name, const QByteArray& rootValue = QByteArray())
    {
        const QString file = path(name);
        EXPECT_TRUE(TestKit::writeBytes(file, Header() + manyItems(2000, rootValue)));
        return file;
    }

    std::atomic<bool> held{true};
};

}

// While the file is read, the event loop runs: the window is on screen and paints, and the
// progress window names the document and shows the bytes read; the document opens once read.
TEST_F(BackgroundOpenTest, TheWindowsGoOnWhileADocumentOpens)
{
    const QString file = writeLarge(QStringLiteral("Big.tavlin"));
    App()->Event_OpenDocument(file);
    BasicListWindow* window = App::WindowForFile(file);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->OpeningDocument());
    EXPECT_FALSE(window->HasLoadedDocument());
    ASSERT_TRUE(TestKit::waitUntil([] { return ProgressWindow() != nullptr; }));
    OpenProgressWindow* progress = ProgressWindow();
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("Opening \u201CBig.tavlin\u201D"));
    EXPECT_TRUE(progress->CancelButton->isDefault());

    held = false;
    ASSERT_TRUE(TestKit::waitUntil([&] { return window->HasLoadedDocument(); }, 20000));
    EXPECT_FALSE(window->OpeningDocument());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Big List"));
    EXPECT_EQ(window->MainList->ListCount(), 2001);
    EXPECT_EQ(window->MainList->Cell(0), QStringLiteral("Item 0"));
    EXPECT_TRUE(TestKit::waitUntil([] { return ProgressWindow() == nullptr; }));
}

// Cancel in the progress window, Escape in it, closing the window or all windows: the window
// closes, nothing is written, no message comes, and the file can be opened again at once.
TEST_F(BackgroundOpenTest, CancellingAnOpenWritesNothing)
{
    const char* ways[] = {"Cancel", "Escape", "close", "close all"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        held = true;
        const QString file = writeLarge(QStringLiteral("Big.tavlin"));
        const QByteArray before = TestKit::readBytes(file);
        MessageAnswerer answerer;
        App()->Event_OpenDocument(file);
        QPointer<BasicListWindow> window = App::WindowForFile(file);
        ASSERT_TRUE(window);
        ASSERT_TRUE(TestKit::waitUntil([] { return ProgressWindow() != nullptr; }));
        const std::string w = way;
        if (w == "Cancel")
            ProgressWindow()->CancelButton->click();
        else if (w == "Escape")
            QTest::keyClick(ProgressWindow(), Qt::Key_Escape);
        else if (w == "close")
            window->close();
        else
            // What a quit does to the windows (the quit itself would end later tests' loops).
            QApplication::closeAllWindows();
        ASSERT_TRUE(TestKit::waitUntil([&] { return !window || !window->isVisible(); }));
        Settle();
        EXPECT_FALSE(window);
        EXPECT_FALSE(ProgressWindow());
        EXPECT_TRUE(answerer.texts().isEmpty()) << answerer.texts().join(QStringLiteral("; "));
        EXPECT_EQ(TestKit::readBytes(file), before);

        held = false;
        App()->Opening.BackgroundFrom = -1;
        App()->Event_OpenDocument(file);
        App()->Opening.BackgroundFrom = 0;
        BasicListWindow* again = App::WindowForFile(file);
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->HasLoadedDocument());
        again->close();
        Settle();
    }
}

// The same file asked for again while it opens brings its window forward: no second window,
// no message about another copy.
TEST_F(BackgroundOpenTest, AFileAskedForAgainWhileItOpensHasOneWindow)
{
    const QString file = writeLarge(QStringLiteral("Big.tavlin"));
    MessageAnswerer answerer;
    App()->Event_OpenDocument(file);
    BasicListWindow* window = App::WindowForFile(file);
    ASSERT_TRUE(window);
    App()->OpenHandedOver({file});
    EXPECT_EQ(MainWindows().size(), 1);
    // Another document opens beside it and can be used while the first is still read.
    const QString other = path(QStringLiteral("Other.tavlin"));
    ASSERT_TRUE(TestKit::writeBytes(other, DefaultDocumentBytes()));
    App()->Opening.BackgroundFrom = -1;
    App()->Opening.Load.Progress = nullptr;
    App()->OpenHandedOver({other});
    BasicListWindow* second = App::WindowForFile(other);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->HasLoadedDocument());
    EXPECT_TRUE(window->OpeningDocument());
    held = false;
    ASSERT_TRUE(TestKit::waitUntil([&] { return window->HasLoadedDocument(); }, 20000));
    EXPECT_EQ(MainWindows().size(), 2);
    EXPECT_TRUE(answerer.texts().isEmpty()) << answerer.texts().join(QStringLiteral("; "));
}

// A value larger than the limit is refused with a message that says so, opened at once or on
// the worker; the file stays as it was and the window closes.
TEST_F(BackgroundOpenTest, ADocumentWithATooLargeValueIsRefusedWithAMessage)
{
    held = false;
    for (const qint64 from : {qint64(-1), qint64(0)}) {
        SCOPED_TRACE(from);
        App()->Opening.BackgroundFrom = from;
        App()->Opening.Load.LargestRecord = 64 * 1024;
        const QString file = writeLarge(QStringLiteral("Huge.tavlin"), QByteArray(100000, 'v'));
        const QByteArray before = TestKit::readBytes(file);
        MessageAnswerer answerer;
        App()->Event_OpenDocument(file);
        ASSERT_TRUE(TestKit::waitUntil([&] { return !answerer.texts().isEmpty(); }));
        EXPECT_EQ(answerer.texts().first(),
                  App::RecordTooLargeText(QStringLiteral("Huge.tavlin"), 64 * 1024));
        EXPECT_TRUE(answerer.texts().first().contains(QStringLiteral("larger than 64 KiB")))
            << answerer.texts().first();
        Settle();
        EXPECT_TRUE(MainWindows().isEmpty());
        EXPECT_EQ(TestKit::readBytes(file), before);
    }
}

// A large document is read from the start of a launch, before there is a window for it: the
// window that opens it goes on with that read (its document is the one the read built), for a
// file named at launch and for the default document alike.
TEST_F(BackgroundOpenTest, AWindowGoesOnWithTheReadBegunAtLaunch)
{
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "a file named at launch" : "the default document");
        held = true;
        const QString file = named ? path(QStringLiteral("Big.tavlin")) : defaultDocument();
        QDir().mkpath(QFileInfo(file).path());
        ASSERT_TRUE(TestKit::writeBytes(file, Header() + manyItems(2000)));
        const QStringList files = named ? QStringList{file} : QStringList{};
        App::BegunReads begun = App::BeginReads(files, App()->Opening);
        ASSERT_EQ(begun.size(), 1u);
        const std::shared_ptr<TavlinPortableFormat> built = begun.front()->Document();

        App()->OpenFiles(files, std::move(begun));
        BasicListWindow* window = App::WindowForFile(file);
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->OpeningDocument());
        held = false;
        ASSERT_TRUE(TestKit::waitUntil([&] { return window->HasLoadedDocument(); }, 20000));
        EXPECT_EQ(window->Document, built);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Big List"));
        EXPECT_EQ(window->MainList->ListCount(), 2001);
        window->close();
        Settle();
    }
}

// A read begun at launch, before the file was claimed, is not gone on with once the file has
// changed meanwhile (another program's save ended, or it wrote the file in place): the window
// reads the file as it is when it claims it.
TEST_F(BackgroundOpenTest, AReadBegunAtLaunchIsNotKeptWhenTheFileChangedMeanwhile)
{
    held = false;
    for (const bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "replaced by a rename" : "written in place");
        const QString file = writeLarge(QStringLiteral("Big.tavlin"));
        App::BegunReads begun = App::BeginReads({file}, App()->Opening);
        ASSERT_EQ(begun.size(), 1u);
        // The read has the old bytes whole before the file changes.
        ASSERT_TRUE(TestKit::waitUntil([&] { return begun.front()->Thread()->isFinished(); }));
        DocumentBuilder changed;
        changed.title(QStringLiteral("Changed List"));
        for (int i = 0; i < 1500; ++i)
            changed.item(DocumentItem(2001 + i, QStringLiteral("New %1").arg(i)));
        const QByteArray now = Header() + changed.body();
        if (replaced) {
            const QString written = file + QStringLiteral(".new");
            ASSERT_TRUE(TestKit::writeBytes(written, now));
            ASSERT_EQ(::rename(QFile::encodeName(written).constData(),
                               QFile::encodeName(file).constData()),
                      0);
        } else {
            QFile same(file);
            ASSERT_TRUE(same.open(QIODevice::ReadWrite | QIODevice::Truncate));
            ASSERT_EQ(same.write(now), now.size());
        }

        App()->OpenFiles({file}, std::move(begun));
        BasicListWindow* window = App::WindowForFile(file);
        ASSERT_TRUE(window);
        ASSERT_TRUE(TestKit::waitUntil([&] { return window->HasLoadedDocument(); }, 20000));
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Changed List"));
        EXPECT_EQ(window->MainList->ListCount(), 1501);
        EXPECT_EQ(window->MainList->Cell(0), QStringLiteral("New 0"));
        window->close();
        Settle();
    }
}

// Where the file system's times are too coarse to tell a rewrite (they are held still here),
// a same-size rewrite between the launch's read and the window's claim is told by the bytes:
// the window reads the file again, and a file nobody touched is taken over as it was read.
TEST_F(BackgroundOpenTest, AReadBegunAtLaunchComparesTheBytesWhereTheTimesCannotTell)
{
    held = false;
    const TestKit::CoarseFileTimes coarse;
    for (const bool rewritten : {true, false}) {
        SCOPED_TRACE(rewritten ? "rewritten at the same size" : "untouched");
        const QString file = writeLarge(QStringLiteral("Big.tavlin"));
        App::BegunReads begun = App::BeginReads({file}, App()->Opening);
        ASSERT_EQ(begun.size(), 1u);
        const std::shared_ptr<TavlinPortableFormat> built = begun.front()->Document();
        ASSERT_TRUE(TestKit::waitUntil([&] { return begun.front()->Thread()->isFinished(); }));
        if (rewritten) {
            const QByteArray now = TestKit::readBytes(file).replace("Big List", "New List");
            ASSERT_TRUE(TestKit::changeFile(file, TestKit::OutsideChange::SameSizeRewrite, now));
        }

        App()->OpenFiles({file}, std::move(begun));
        BasicListWindow* window = App::WindowForFile(file);
        ASSERT_TRUE(window);
        ASSERT_TRUE(TestKit::waitUntil([&] { return window->HasLoadedDocument(); }, 20000));
        EXPECT_EQ(window->windowTitle(),
                  rewritten ? QStringLiteral("New List") : QStringLiteral("Big List"));
        EXPECT_EQ(window->Document == built, !rewritten);
        window->close();
        Settle();
    }
}

// The bytes of a read begun at launch are compared with the file's off the window's thread: the
// window goes on painting however large the file.
TEST_F(BackgroundOpenTest, AReadBegunAtLaunchComparesTheBytesOffTheWindowsThread)
{
    held = false;
    const TestKit::CoarseFileTimes coarse;
    // Where each compare ran: on the window's thread, on another.
    const auto compares = std::make_shared<std::array<std::atomic<int>, 2>>();
    FileStamp::SetBytesComparedForTests(
        [compares] { ++(*compares)[QThread::currentThread() == qApp->thread() ? 0 : 1]; });
    const QString file = writeLarge(QStringLiteral("Big.tavlin"));
    App::BegunReads begun = App::BeginReads({file}, App()->Opening);
    ASSERT_EQ(begun.size(), 1u);
    const std::shared_ptr<TavlinPortableFormat> built = begun.front()->Document();
    ASSERT_TRUE(TestKit::waitUntil([&] { return begun.front()->Thread()->isFinished(); }));

    App()->OpenFiles({file}, std::move(begun));
    BasicListWindow* window = App::WindowForFile(file);
    ASSERT_TRUE(window);
    const bool loaded = TestKit::waitUntil([&] { return window->HasLoadedDocument(); }, 20000);
    FileStamp::SetBytesComparedForTests(nullptr);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(window->Document, built);
    EXPECT_EQ((*compares)[0].load(), 0) << "on the window's thread";
    EXPECT_EQ((*compares)[1].load(), 1) << "on a worker";
    window->close();
    Settle();
}

// Reads begun at launch that no window takes (the file is open already) are stopped: nothing
// keeps reading, and the open window stays as it is.
TEST_F(BackgroundOpenTest, AReadBegunAtLaunchThatNoWindowTakesIsStopped)
{
    held = false;
    const QString file = writeLarge(QStringLiteral("Big.tavlin"));
    App()->Event_OpenDocument(file);
    BasicListWindow* window = App::WindowForFile(file);
    ASSERT_TRUE(window);
    ASSERT_TRUE(TestKit::waitUntil([&] { return window->HasLoadedDocument(); }, 20000));
    const std::shared_ptr<TavlinPortableFormat> shown = window->Document;

    held = true;
    App::BegunReads begun = App::BeginReads({file}, App()->Opening);
    ASSERT_EQ(begun.size(), 1u);
    QPointer<QThread> worker = begun.front()->Thread();
    App()->OpenFiles({file}, std::move(begun));
    EXPECT_FALSE(worker);
    EXPECT_EQ(MainWindows().size(), 1);
    EXPECT_EQ(window->Document, shown);
}
