// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "app/SingleInstance.h"
#include "framework/FileLock.h"
#include "framework/LockFolder.h"

#include <QEventLoop>
#include <QHash>
#include <QProcess>
#include <QSemaphore>
#include <QSysInfo>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace AppTestKit;

// Two launches of the real program: one document never has two writers. Each test gives the
// programs a home, a runtime folder and a lock folder of their own.
namespace {

constexpr char kLockParent[] = "TAVLIN_TEST_LOCK_PARENT";

QByteArray sharedDocument()
{
    return DocumentBuilder()
        .title(QStringLiteral("Shared"))
        .item(DocumentItem(1001, QStringLiteral("Milk"))
                  .without(QStringLiteral("priority"))
                  .without(QStringLiteral("locpriority")))
        .body();
}

// The process that holds a lock file, from its first line; 0 when there is none.
qint64 holderOf(const QString& lockFile)
{
    const QByteArray bytes = TestKit::readBytes(lockFile);
    return bytes.left(bytes.indexOf('\n')).toLongLong();
}

class Launches {
public:
    explicit Launches(const QString& root) : mRoot(root)
    {
        QDir().mkpath(home());
        for (const QString& folder : {run(), otherRun(), readOnlyRun()}) {
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QFile::setPermissions(readOnlyRun(), QFile::ReadOwner | QFile::ExeOwner);
        QDir().mkpath(locks());
        QDir().mkpath(docs());
        // This process names the locks as the programs do.
        mSavedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run()));
        mSavedLocks = qgetenv(kLockParent);
        qputenv(kLockParent, QFile::encodeName(locks()));
    }
    ~Launches()
    {
        for (const auto& p : mProcesses) {
            if (p->state() != QProcess::NotRunning) {
                ::kill(pid_t(p->processId()), SIGCONT);
                p->kill();
                p->waitForFinished();
            }
        }
        const auto restore = [](const char* name, const QByteArray& value) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        restore("XDG_RUNTIME_DIR", mSavedRuntime);
        restore(kLockParent, mSavedLocks);
        QFile::setPermissions(readOnlyRun(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString home() const { return mRoot + QStringLiteral("/home"); }
    // The runtime folder of the desktop session, another one (a terminal's), and one that
    // cannot be written.
    QString run() const { return mRoot + QStringLiteral("/run"); }
    QString otherRun() const { return mRoot + QStringLiteral("/run2"); }
    QString readOnlyRun() const { return mRoot + QStringLiteral("/run-ro"); }
    QString locks() const { return mRoot + QStringLiteral("/locks"); }
    QString docs() const { return mRoot + QStringLiteral("/docs"); }
    QString doc(const char* name) const { return docs() + QLatin1Char('/') + QLatin1String(name); }
    QString defaultDocument() const
    {
        return home() + QStringLiteral("/Documents/Tavlin Data.tavlin");
    }

    // Starts the program with the files, headless, in the test's folders; runtime names its
    // runtime folder (empty: none is set).
    QProcess* start(const QStringList& files, const QString& runtime)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QString::fromLatin1(kLockParent), locks());
        if (runtime.isEmpty())
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        else
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR", "DISPLAY",
                                 "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        for (auto it = mEnvironment.cbegin(); it != mEnvironment.cend(); ++it)
            env.insert(it.key(), it.value());
        p->setProcessEnvironment(env);
        if (mChildSetup)
            p->setChildProcessModifier(mChildSetup);
        p->setWorkingDirectory(mRoot);
        p->start(QStringLiteral(TAVLIN_PROGRAM), files);
        p->waitForStarted();
        mProcesses.push_back(std::move(p));
        return mProcesses.back().get();
    }
    QProcess* start(const QStringList& files) { return start(files, run()); }
    // For the launches from now on: a variable of their environment, and what each does in
    // its own process before the program starts (a limit it runs under).
    void setEnvironment(const QString& name, const QString& value) { mEnvironment[name] = value; }
    void setChildSetup(std::function<void()> setup) { mChildSetup = std::move(setup); }

private:
    QString mRoot;
    QHash<QString, QString> mEnvironment;
    std::function<void()> mChildSetup;
    QByteArray mSavedRuntime;
    QByteArray mSavedLocks;
    std::vector<std::unique_ptr<QProcess>> mProcesses;
};

class TwoLaunchesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mDir.isValid()); }
    QTemporaryDir mDir;
};

// Ends the program as the system would at shutdown: every window closes and is written.
void endGently(QProcess* p)
{
    p->terminate();
    ASSERT_TRUE(p->waitForFinished(60000)) << "the program did not end on SIGTERM";
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
}

}

// Given Tavlin running with a document, when it is launched again (on that document, on
// another, or without a file), then the second launch hands its files to the first and ends:
// the first holds every document and writes each once when it ends.
TEST_F(TwoLaunchesTest, ASecondLaunchHandsItsFilesToTheRunningProgram)
{
    Launches launches(mDir.path());
    const QString a = launches.doc("a.tavlin");
    const QString b = launches.doc("b.tavlin");
    for (const QString& file : {a, b})
        ASSERT_TRUE(TestKit::writeBytes(file, Header() + sharedDocument()));

    QProcess* first = launches.start({a});
    ASSERT_EQ(first->state(), QProcess::Running);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return holderOf(FileLock::LockPathFor(a)) == first->processId(); }, 60000));

    struct Case {
        const char* name;
        QStringList arguments;
        QString file; // the document the first program then holds
    };
    const Case cases[] = {
        {"the same document", {a}, a},
        {"another document", {b}, b},
        {"no document (the default one)", {}, launches.defaultDocument()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess* second = launches.start(c.arguments);
        ASSERT_TRUE(second->waitForFinished(60000));
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return holderOf(FileLock::LockPathFor(c.file)) == first->processId(); }, 60000));
        EXPECT_EQ(first->state(), QProcess::Running);
    }

    endGently(first);
    // Each document was written by its one window as it closed (the rectangle is stored then).
    for (const QString& file : {a, b, launches.defaultDocument()})
        EXPECT_TRUE(TestKit::readBytes(file).contains("BasicListWindow=\"")) << file.toStdString();
    EXPECT_EQ(TestKit::readBytes(a).count("title=\"Milk\""), 1);
}

// Given the name in /tmp taken by a file (as by another user), when Tavlin is launched, with
// files or without, then standard error says why, and where the locks went instead.
TEST_F(TwoLaunchesTest, WhereTheLocksWentIsToldWithFilesOrWithout)
{
    const struct {
        const char* name;
        bool withFile;
    } cases[] = {{"without files", false}, {"with a file", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Launches launches(mDir.filePath(QLatin1String(c.withFile ? "file" : "none")));
        const QString taken = launches.locks() + QStringLiteral("/tavlin-%1").arg(::getuid());
        ASSERT_TRUE(TestKit::writeBytes(taken, "x"));
        const QString own = launches.home() + QStringLiteral("/.cache/tavlin/run");
        launches.setEnvironment(QString::fromLatin1(LockFolder::kTestHomeVariable),
                                launches.home());
        QStringList files;
        if (c.withFile) {
            files.append(launches.doc("a.tavlin"));
            ASSERT_TRUE(TestKit::writeBytes(files[0], Header() + sharedDocument()));
        }

        QProcess* program = launches.start(files);
        // The document's lock beside the launch's own two files: its window is open.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return QDir(own).entryList(QDir::Files | QDir::Hidden | QDir::System).size() > 2;
            },
            60000));
        endGently(program);
        const QString said = QString::fromLocal8Bit(program->readAllStandardError());
        EXPECT_TRUE(said.contains(taken + QStringLiteral(" is not a folder of its own")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Tavlin keeps its locks in %1 instead.").arg(own)))
            << said.toStdString();
    }
}

// Locks and a socket left by a program that ended (a crash, a power cut) block nothing.
TEST_F(TwoLaunchesTest, WhatAnEndedProgramLeftBehindDoesNotBlockOpening)
{
    Launches launches(mDir.path());
    const QString a = launches.doc("a.tavlin");
    ASSERT_TRUE(TestKit::writeBytes(a, Header() + sharedDocument()));

    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const QByteArray stale =
        QByteArray::number(gone) + "\nTavlin\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    ASSERT_TRUE(TestKit::writeBytes(FileLock::LockPathFor(a), stale));
    ASSERT_TRUE(TestKit::writeBytes(SingleInstance::LockPath(), stale));
    ASSERT_TRUE(TestKit::writeBytes(SingleInstance::ServerName(), "left over"));

    QProcess* program = launches.start({a});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return holderOf(FileLock::LockPathFor(a)) == program->processId(); }, 60000));
    // And it is the running one: a later launch hands over to it.
    QProcess* later = launches.start({a});
    ASSERT_TRUE(later->waitForFinished(60000));
    EXPECT_EQ(later->exitCode(), 0);
    EXPECT_EQ(program->state(), QProcess::Running);
    endGently(program);
    EXPECT_TRUE(TestKit::readBytes(a).contains("BasicListWindow=\""));
}

// Given the program launched with a damaged document and showing the message about it, when
// it is sent a termination signal, then it writes the document and ends with status 0, as
// for any end by signal.
TEST_F(TwoLaunchesTest, ATerminationSignalWhileTheDamagedDocumentMessageIsUpEndsWithSuccess)
{
    Launches launches(mDir.path());
    const QString a = launches.doc("a.tavlin");
    const QByteArray whole = Header()
        + DocumentBuilder()
              .title(QStringLiteral("Cut"))
              .item(DocumentItem(1001, QStringLiteral("Milk")))
              .item(DocumentItem(1002, QStringLiteral("Bread")))
              .body();
    ASSERT_TRUE(TestKit::writeBytes(a, whole.left(whole.lastIndexOf("<listitem ") + 20)));

    QProcess* program = launches.start({a});
    // The lock is taken as the document opens; the message follows before the event loop
    // runs, so the signal is heard of while it is up.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return holderOf(FileLock::LockPathFor(a)) == program->processId(); }, 60000));
    endGently(program);
    const QByteArray saved = TestKit::readBytes(a);
    EXPECT_TRUE(saved.contains("title=\"Milk\"") && saved.contains("BasicListWindow=\""))
        << saved.toStdString();
}

namespace {

// This process runs as the application (in-process windows) beside a real program.
class BesideARunningProgramTest : public AppTest {};

}

// Given a document that another running Tavlin holds (started with this one's runtime folder
// or another), when this one opens it, then it says so and opens no window; the file stays as
// the other program has it.
TEST_F(BesideARunningProgramTest, ADocumentHeldByAnotherRunningProgramIsNotOpenedTwice)
{
    Launches launches(mDir.filePath(QStringLiteral("beside")));
    const struct {
        const char* name;
        QString runtime;
    } cases[] = {
        {"the same runtime folder", launches.run()},
        {"another runtime folder", launches.otherRun()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString a = launches.doc("a.tavlin");
        ASSERT_TRUE(TestKit::writeBytes(a, Header() + sharedDocument()));
        QProcess* other = launches.start({a}, c.runtime);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return holderOf(FileLock::LockPathFor(a)) == other->processId(); }, 60000));

        ModalAnswerer answerer;
        App()->Event_OpenDocument(a);
        Settle();
        ASSERT_EQ(answerer.texts().size(), 1);
        EXPECT_EQ(answerer.texts()[0],
                  App::DocumentInUseText(QStringLiteral("a.tavlin"), other->processId()));
        EXPECT_EQ(App::WindowForFile(a), nullptr);
        EXPECT_TRUE(MainWindows().isEmpty());
        EXPECT_EQ(TestKit::readBytes(a), Header() + sharedDocument());
        endGently(other);
    }
}

// Given a lock folder that is not private to the user (another user could have made it, or
// could reach into it), when a document is opened, or the default document made, then it is
// not: the user is told why, and no file is written.
TEST_F(BesideARunningProgramTest, WithoutALockADocumentIsNotOpened)
{
    Launches launches(mDir.filePath(QStringLiteral("unguarded")));
    const QString folder = launches.locks() + QStringLiteral("/tavlin-%1").arg(::getuid());
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadOther | QFile::WriteOther
                                          | QFile::ExeOther));
    const QString problem = QStringLiteral("the folder %1 is not private to you (its mode is 707, "
                                           "not 700)")
                                .arg(folder);
    const QString a = launches.doc("a.tavlin");
    ASSERT_TRUE(TestKit::writeBytes(a, Header() + sharedDocument()));

    const struct {
        const char* name;
        std::function<void()> open;
        QString file;
    } cases[] = {
        {"a document", [&] { App()->Event_OpenDocument(a); }, a},
        {"the default document", [] { App()->Event_NewDocument(); }, defaultDocument()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = TestKit::readBytes(c.file);
        ModalAnswerer answerer;
        c.open();
        Settle();
        ASSERT_EQ(answerer.texts().size(), 1);
        EXPECT_EQ(answerer.texts()[0],
                  App::LockUnavailableText(QFileInfo(c.file).fileName(), problem));
        EXPECT_TRUE(MainWindows().isEmpty());
        EXPECT_EQ(TestKit::readBytes(c.file), before);
    }
}

namespace {

// Two runtime folders for one user, or one that cannot be written: every launch still finds
// the running Tavlin.
struct RuntimeCase {
    const char* name;
    QString (Launches::*first)() const;
    QString (Launches::*second)() const; // null: the second launch has no runtime folder
};

void PrintTo(const RuntimeCase& c, std::ostream* os)
{
    *os << c.name;
}

class RuntimeFoldersTest : public TwoLaunchesTest,
                           public ::testing::WithParamInterface<RuntimeCase> {};

}

// Given Tavlin running with a document, when it is launched again on that document from an
// environment whose runtime folder differs (or cannot be written), then that launch hands it
// over and ends, and the document keeps its one writer.
TEST_P(RuntimeFoldersTest, EveryLaunchOfTheUserFindsTheRunningProgram)
{
    Launches launches(mDir.path());
    const RuntimeCase& c = GetParam();
    const QString a = launches.doc("a.tavlin");
    ASSERT_TRUE(TestKit::writeBytes(a, Header() + sharedDocument()));
    QProcess* first = launches.start({a}, (launches.*c.first)());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return holderOf(FileLock::LockPathFor(a)) == first->processId(); }, 60000));

    QProcess* second = launches.start({a}, c.second ? (launches.*c.second)() : QString());
    ASSERT_TRUE(second->waitForFinished(60000)) << "the second launch runs on its own";
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(holderOf(FileLock::LockPathFor(a)), first->processId());
    endGently(first);
    EXPECT_TRUE(TestKit::readBytes(a).contains("BasicListWindow=\""));
    EXPECT_EQ(TestKit::readBytes(a).count("title=\"Milk\""), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, RuntimeFoldersTest,
    ::testing::Values(RuntimeCase{"TwoRuntimeFolders", &Launches::run, &Launches::otherRun},
                      RuntimeCase{"NoRuntimeFolderInTheTerminal", &Launches::run, nullptr},
                      RuntimeCase{"ReadOnlyRuntimeFolder", &Launches::readOnlyRun,
                                  &Launches::readOnlyRun}),
    [](const ::testing::TestParamInfo<RuntimeCase>& test) { return std::string(test.param.name); });

namespace {

// Standard error of a launch, as far as it has come.
class ErrorOutput {
public:
    explicit ErrorOutput(QProcess* process) : mProcess(process) {}
    QString text()
    {
        mText += QString::fromLocal8Bit(mProcess->readAllStandardError());
        return mText;
    }

private:
    QProcess* mProcess;
    QString mText;
};

QString waitingText(qint64 process, const char* what)
{
    return QStringLiteral("Tavlin: waiting for the running Tavlin (process %1) to %2.")
        .arg(process)
        .arg(QLatin1String(what));
}

// Tavlin running on a.tavlin and stopped (as if it were busy), then launched again with b.tavlin.
struct StoppedAndLaunched {
    QString b;
    QProcess* first = nullptr;
    QProcess* second = nullptr;
};

void startThenStop(Launches& launches, StoppedAndLaunched& run)
{
    const QString a = launches.doc("a.tavlin");
    run.b = launches.doc("b.tavlin");
    for (const QString& file : {a, run.b})
        ASSERT_TRUE(TestKit::writeBytes(file, Header() + sharedDocument()));
    run.first = launches.start({a});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return holderOf(FileLock::LockPathFor(a)) == run.first->processId(); }, 60000));
    ASSERT_EQ(::kill(pid_t(run.first->processId()), SIGSTOP), 0);
}

void stopRunningThenLaunch(Launches& launches, StoppedAndLaunched& run)
{
    ASSERT_NO_FATAL_FAILURE(startThenStop(launches, run));
    run.second = launches.start({run.b});
}

}

// Given Tavlin running and stopped (it is busy), when it is launched again with a file, then
// the launch waits for it as long as it takes, says so once, and opens nothing itself; when the
// running one goes on, it opens the file once, and the launch ends.
TEST_F(TwoLaunchesTest, ALaunchWaitsForARunningProgramThatIsSlowToAnswer)
{
    Launches launches(mDir.path());
    StoppedAndLaunched run;
    ASSERT_NO_FATAL_FAILURE(stopRunningThenLaunch(launches, run));
    const auto& [b, first, second] = run;
    ErrorOutput said(second);
    const QString waiting = waitingText(first->processId(), "answer");
    // Past the time the launch used to give up after.
    (void)QTest::qWaitFor(
        [&] {
            return said.text().contains(waiting) || second->state() != QProcess::Running
                || QFileInfo::exists(FileLock::LockPathFor(b));
        },
        60000);
    EXPECT_EQ(said.text().count(waiting), 1) << said.text();
    EXPECT_EQ(second->state(), QProcess::Running);
    EXPECT_FALSE(QFileInfo::exists(FileLock::LockPathFor(b))) << "b opened in the second launch";

    ASSERT_EQ(::kill(pid_t(first->processId()), SIGCONT), 0);
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitCode(), 0) << said.text();
    EXPECT_EQ(said.text().count(waiting), 1) << said.text();
    EXPECT_EQ(holderOf(FileLock::LockPathFor(b)), first->processId());
    endGently(first);
    // Opened in the first one, as a document it loaded: its window wrote it as it closed.
    EXPECT_TRUE(TestKit::readBytes(b).contains("BasicListWindow=\""));
}

// Given a launch waiting for a running Tavlin that does not answer, when that one ends without
// answering (it is killed), then the launch runs on its own and opens its file.
TEST_F(TwoLaunchesTest, ALaunchTakesOverOnceTheRunningProgramHasEnded)
{
    Launches launches(mDir.path());
    StoppedAndLaunched run;
    ASSERT_NO_FATAL_FAILURE(stopRunningThenLaunch(launches, run));
    const auto& [b, first, second] = run;
    ErrorOutput said(second);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return said.text().contains(waitingText(first->processId(), "answer"))
                || second->state() != QProcess::Running;
        },
        60000))
        << said.text().toStdString();
    ASSERT_EQ(second->state(), QProcess::Running) << said.text().toStdString();

    first->kill();
    ASSERT_TRUE(first->waitForFinished(60000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return holderOf(FileLock::LockPathFor(b)) == second->processId(); }, 60000))
        << said.text().toStdString();
    EXPECT_EQ(second->state(), QProcess::Running);
    endGently(second);
    EXPECT_TRUE(TestKit::readBytes(b).contains("BasicListWindow=\""));
}

namespace {

// This process is the running Tavlin, as the program's main makes it, beside real launches.
class RunningHereTest : public AppTest {
protected:
    // Runs the event loop until done() answers true (false: the safety limit stopped it).
    static bool runLoopUntil(const std::function<bool()>& done)
    {
        return runLoop([] {}, done);
    }
};

// Holds the worker's write of a window being closed until the test lets it go.
class HeldWrite {
public:
    explicit HeldWrite(BasicListWindow* window) : mWindow(window)
    {
        window->Saving()->BackgroundWriteStarting = [this](const QByteArray&) {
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
    bool started()
    {
        mSeen = mSeen || mStarted.tryAcquire();
        return mSeen;
    }
    void release() { mGo.release(); }

private:
    QPointer<BasicListWindow> mWindow;
    QSemaphore mStarted;
    QSemaphore mGo;
    bool mSeen = false;
};

}

// Given the running Tavlin, when a launch hands a file over, then the launch hears only once
// the file is open: while it opens, the launch is still there, waiting.
TEST_F(RunningHereTest, AHandOverIsConfirmedOnlyOnceItsFilesAreOpen)
{
    Launches launches(mDir.filePath(QStringLiteral("here")));
    const QString b = launches.doc("b.tavlin");
    ASSERT_TRUE(TestKit::writeBytes(b, Header() + sharedDocument()));
    SingleInstance instance;
    ASSERT_EQ(instance.Start({}), SingleInstance::Running);

    QProcess* launch = launches.start({b});
    ErrorOutput said(launch);
    bool endedBeforeOpening = false;
    int handedOver = 0;
    instance.FilesArrived = [&](const QStringList& files) {
        ++handedOver;
        // The launch may not end before its files are open; it says it waits instead.
        endedBeforeOpening = !QTest::qWaitFor(
            [&] {
                return said.text().contains(
                    waitingText(QCoreApplication::applicationPid(), "answer"));
            },
            60000);
        return App()->OpenHandedOver(files);
    };
    ASSERT_TRUE(runLoopUntil([&] { return launch->state() == QProcess::NotRunning; }));
    EXPECT_EQ(handedOver, 1);
    EXPECT_FALSE(endedBeforeOpening) << said.text();
    EXPECT_EQ(launch->exitCode(), 0) << said.text();
    EXPECT_NE(App::WindowForFile(b), nullptr);
    EXPECT_EQ(holderOf(FileLock::LockPathFor(b)), QCoreApplication::applicationPid());
}

// Given the running Tavlin quitting while it writes a document, when a launch hands a file
// over, then the quitting program refuses it (it would close it, or end before it opens it):
// the launch waits until that program has ended, then runs on its own with its file.
TEST_F(RunningHereTest, ALaunchDuringAQuitRunsOnceTheQuittingProgramHasEnded)
{
    Launches launches(mDir.filePath(QStringLiteral("here")));
    const QString b = launches.doc("b.tavlin");
    ASSERT_TRUE(TestKit::writeBytes(b, Header() + sharedDocument()));
    auto instance = std::make_unique<SingleInstance>();
    ASSERT_EQ(instance->Start({}), SingleInstance::Running);
    QList<bool> answers;
    instance->FilesArrived = [&](const QStringList& files) {
        answers.append(App()->OpenHandedOver(files));
        return answers.last();
    };
    QPointer<BasicListWindow> a = openDocument(QStringLiteral("a.tavlin"), sharedDocument());
    ASSERT_TRUE(a);

    HeldWrite write(a);
    QProcess* launch = nullptr;
    bool openedHere = false;
    QTimer::singleShot(0, [] { MainMenu()->Dispatch(QStringLiteral("FileQuit")); });
    // The launch comes while the quit writes the document.
    ASSERT_TRUE(runLoopUntil([&] {
        openedHere = openedHere || App::WindowForFile(b);
        if (!launch && write.started())
            launch = launches.start({b});
        return !answers.isEmpty();
    }));
    write.release();
    ASSERT_TRUE(runLoopUntil([&] {
        openedHere = openedHere || App::WindowForFile(b);
        return !a && MainWindows().isEmpty();
    }));
    EXPECT_FALSE(answers.contains(true));
    EXPECT_FALSE(openedHere);
    EXPECT_EQ(launch->state(), QProcess::Running) << "the launch ended while this one quits";

    // This program has ended: the launch runs on its own.
    instance.reset();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return holderOf(FileLock::LockPathFor(b)) == launch->processId(); }, 60000))
        << launch->readAllStandardError().toStdString();
    EXPECT_FALSE(answers.contains(true));
    endGently(launch);
    EXPECT_TRUE(TestKit::readBytes(b).contains("BasicListWindow=\""));
}

// A launch that finds no Tavlin running takes the lock before it has its application object,
// and listens once started: a launch meanwhile finds the lock held, waits, and hands its file
// over as soon as the first one listens.
TEST_F(RunningHereTest, ALockTakenAtTheStartOfALaunchMakesItTheRunningProgram)
{
    Launches launches(mDir.filePath(QStringLiteral("here")));
    const QString b = launches.doc("b.tavlin");
    ASSERT_TRUE(TestKit::writeBytes(b, Header() + sharedDocument()));
    std::unique_ptr<QLockFile> taken = SingleInstance::LockIfFree();
    ASSERT_TRUE(taken);
    EXPECT_FALSE(SingleInstance::LockIfFree());

    QProcess* launch = launches.start({b});
    ErrorOutput said(launch);
    SingleInstance instance;
    ASSERT_EQ(instance.Start({}, std::move(taken)), SingleInstance::Running);
    instance.FilesArrived = [](const QStringList& files) { return App()->OpenHandedOver(files); };
    ASSERT_TRUE(runLoopUntil([&] { return launch->state() == QProcess::NotRunning; }));
    EXPECT_EQ(launch->exitCode(), 0) << said.text().toStdString();
    EXPECT_NE(App::WindowForFile(b), nullptr);
    EXPECT_EQ(holderOf(SingleInstance::LockPath()), QCoreApplication::applicationPid());
}

// Given Tavlin run under a file size limit (ulimit -f) with a document larger than the limit
// and a small one, when the system ends it, then the large document's write fails (its file
// stays as it was, no temporary file is left) instead of the limit's signal ending the program:
// the small document is still written and the program ends as it should.
TEST_F(TwoLaunchesTest, AFileSizeLimitFailsTheWriteInsteadOfEndingTheProgram)
{
    Launches launches(mDir.path());
    const QString big = launches.doc("big.tavlin");
    const QString small = launches.doc("small.tavlin");
    constexpr rlim_t kLimit = 64 * 1024;
    const QByteArray bigBytes = Header()
        + DocumentBuilder()
              .title(QStringLiteral("Big"))
              .item(DocumentItem(1001, QStringLiteral("Long")).memo(QString(4 * kLimit, u'x')))
              .body();
    ASSERT_TRUE(TestKit::writeBytes(big, bigBytes));
    ASSERT_TRUE(TestKit::writeBytes(small, Header() + sharedDocument()));
    launches.setChildSetup([] {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = kLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });

    QProcess* program = launches.start({big, small});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return program->state() != QProcess::Running
                || (holderOf(FileLock::LockPathFor(big)) == program->processId()
                    && holderOf(FileLock::LockPathFor(small)) == program->processId());
        },
        60000));
    ASSERT_EQ(program->state(), QProcess::Running);
    program->terminate();
    ASSERT_TRUE(program->waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(program->readAllStandardError());
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << said;
    EXPECT_TRUE(said.contains(QStringLiteral("could not be saved"))) << said;
    EXPECT_EQ(TestKit::readBytes(big), bigBytes);
    EXPECT_TRUE(TestKit::readBytes(small).contains("BasicListWindow=\""));
    EXPECT_EQ(QDir(launches.docs()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("big.tavlin"), QStringLiteral("small.tavlin")}));
}

// Given Tavlin run in a memory cgroup with little room left (the system's files given through
// a fake tree) and a document open, when it opens a document too large for that room, then it
// refuses it with the usual message instead of reading it and being killed: the program and
// the other document's window go on.
TEST_F(TwoLaunchesTest, ADocumentLargerThanTheCgroupsRoomIsRefused)
{
    Launches launches(mDir.path());
    const QString system = mDir.filePath(QStringLiteral("system"));
    const std::pair<const char*, QByteArray> files[] = {
        {"proc/meminfo", "MemAvailable:   16777216 kB\n"},
        {"proc/self/cgroup", "0::/session/tavlin\n"},
        {"sys/fs/cgroup/session/memory.max", "262144000\n"},
        {"sys/fs/cgroup/session/memory.current", "261144000\n"},
        {"sys/fs/cgroup/session/tavlin/memory.max", "max\n"},
        {"sys/fs/cgroup/session/tavlin/memory.current", "1000\n"},
    };
    for (const auto& [path, content] : files) {
        const QString file = system + QLatin1Char('/') + QLatin1String(path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        ASSERT_TRUE(TestKit::writeBytes(file, content));
    }
    launches.setEnvironment(QStringLiteral("TAVLIN_TEST_SYSTEM_ROOT"), system);
    const QString small = launches.doc("small.tavlin");
    const QString big = launches.doc("big.tavlin");
    ASSERT_TRUE(TestKit::writeBytes(small, Header() + sharedDocument()));
    // Twice its size does not fit in the 1,000,000 bytes left.
    const QByteArray bigBytes = Header()
        + DocumentBuilder()
              .title(QStringLiteral("Big"))
              .item(DocumentItem(1001, QStringLiteral("Long")).memo(QString(600000, u'x')))
              .body();
    ASSERT_TRUE(TestKit::writeBytes(big, bigBytes));

    QProcess* program = launches.start({small, big});
    ErrorOutput said(program);
    const QString refused = App::NotEnoughMemoryText(QStringLiteral("big.tavlin"));
    // Read whole, it opens without a word.
    (void)QTest::qWaitFor(
        [&] { return said.text().contains(refused) || program->state() != QProcess::Running; },
        60000);
    EXPECT_TRUE(said.text().contains(refused)) << said.text();
    ASSERT_EQ(program->state(), QProcess::Running) << said.text();
    EXPECT_EQ(holderOf(FileLock::LockPathFor(small)), program->processId());
    EXPECT_EQ(TestKit::readBytes(big), bigBytes);
}

// Given Tavlin running and stopped (hung), when it is launched again, then after a while a
// window says that the running Tavlin does not answer: Wait waits on and asks again later,
// Cancel ends the launch, which never opens the document itself.
TEST_F(TwoLaunchesTest, ALaunchAsksWhetherToWaitForARunningProgramThatDoesNotAnswer)
{
    Launches launches(mDir.path());
    StoppedAndLaunched run;
    ASSERT_NO_FATAL_FAILURE(startThenStop(launches, run));
    const QString& b = run.b;
    QProcess* first = run.first;

    QStringList asked;
    TestKit::WhenShown answer([&](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (!box)
            return;
        asked.append(box->text());
        const QString wanted =
            asked.size() == 1 ? QStringLiteral("Wait") : QStringLiteral("Cancel");
        for (QAbstractButton* button : box->buttons()) {
            if (button->text().remove(QLatin1Char('&')) == wanted) {
                button->click();
                return;
            }
        }
    });
    SingleInstance launch;
    launch.setAnswerWait(200);
    EXPECT_EQ(launch.Start({b}), SingleInstance::Cancelled);
    const QString text = SingleInstance::NotAnsweringText(first->processId());
    EXPECT_EQ(asked, (QStringList{text, text}));
    EXPECT_TRUE(text.contains(QStringLiteral("process %1").arg(first->processId()))) << text;
    EXPECT_FALSE(QFileInfo::exists(FileLock::LockPathFor(b))) << "b opened by the launch";
    EXPECT_EQ(holderOf(SingleInstance::LockPath()), first->processId());

    // The running one goes on as the only one.
    ASSERT_EQ(::kill(pid_t(first->processId()), SIGCONT), 0);
    endGently(first);
}
