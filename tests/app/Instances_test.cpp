#include "AppTestKit.h"

#include "framework/FileLock.h"

#include <QProcess>
#include <QSysInfo>

#include <csignal>
#include <memory>
#include <unistd.h>

using namespace AppTestKit;

// Two launches of the real program: one document never has two writers. Each test gives the
// programs a home and a runtime folder of their own.
namespace {

const QByteArray kBody = "<document_properties label=\"0\" title=\"Shared\">"
                         "<list lastrefnum=\"1001\">"
                         "<listitem refnum=\"1001\" title=\"Milk\" label=\"0\" memo=\"\" "
                         "created=\"2010-3-7\" completed=\"\">"
                         "</list><labels lastrefnum=\"1000\">";

// The process that holds a lock file, from its first line; 0 when there is none.
qint64 holderOf(const QString& lockFile)
{
    const QByteArray bytes = TestKit::readBytes(lockFile);
    return bytes.left(bytes.indexOf('\n')).toLongLong();
}

class Launches {
public:
    explicit Launches(const QString& root)
        : mRoot(root)
    {
        QDir().mkpath(home());
        QDir().mkpath(run());
        QFile::setPermissions(run(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(docs());
        // This process names the locks as the programs do: the same runtime folder.
        mSavedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run()));
    }
    ~Launches()
    {
        for (const auto& p : mProcesses) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        }
        if (mSavedRuntime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", mSavedRuntime);
    }

    QString home() const { return mRoot + QStringLiteral("/home"); }
    QString run() const { return mRoot + QStringLiteral("/run"); }
    QString docs() const { return mRoot + QStringLiteral("/docs"); }
    QString doc(const char* name) const { return docs() + QLatin1Char('/') + QLatin1String(name); }
    QString defaultDocument() const
    {
        return home() + QStringLiteral("/Documents/Tavlin Data.tavlin");
    }

    // Starts the program with the files, headless, in the test's folders.
    QProcess* start(const QStringList& files)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR",
                                 "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(mRoot);
        p->start(QCoreApplication::applicationDirPath() + QStringLiteral("/Tavlin"), files);
        p->waitForStarted();
        mProcesses.push_back(std::move(p));
        return mProcesses.back().get();
    }

private:
    QString mRoot;
    QByteArray mSavedRuntime;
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
        ASSERT_TRUE(TestKit::writeBytes(file, Header() + kBody));

    QProcess* first = launches.start({a});
    ASSERT_EQ(first->state(), QProcess::Running);
    ASSERT_TRUE(QTest::qWaitFor([&] { return holderOf(FileLock::LockPathFor(a)) == first->processId(); }, 60000));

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
        ASSERT_TRUE(QTest::qWaitFor([&] { return holderOf(FileLock::LockPathFor(c.file)) == first->processId(); }, 60000));
        EXPECT_EQ(first->state(), QProcess::Running);
    }

    endGently(first);
    // Each document was written by its one window as it closed (the rectangle is stored then).
    for (const QString& file : {a, b, launches.defaultDocument()})
        EXPECT_TRUE(TestKit::readBytes(file).contains("BasicListWindow=\"")) << file.toStdString();
    EXPECT_EQ(TestKit::readBytes(a).count("title=\"Milk\""), 1);
}

// Locks and a socket left by a program that ended (a crash, a power cut) block nothing.
TEST_F(TwoLaunchesTest, WhatAnEndedProgramLeftBehindDoesNotBlockOpening)
{
    Launches launches(mDir.path());
    const QString a = launches.doc("a.tavlin");
    ASSERT_TRUE(TestKit::writeBytes(a, Header() + kBody));

    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const QByteArray stale =
        QByteArray::number(gone) + "\nTavlin\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    const QString uid = QString::number(::getuid());
    ASSERT_TRUE(TestKit::writeBytes(FileLock::LockPathFor(a), stale));
    ASSERT_TRUE(TestKit::writeBytes(launches.run() + "/tavlin-" + uid + ".lock", stale));
    ASSERT_TRUE(TestKit::writeBytes(launches.run() + "/tavlin-" + uid + ".socket", "left over"));

    QProcess* program = launches.start({a});
    ASSERT_TRUE(QTest::qWaitFor([&] { return holderOf(FileLock::LockPathFor(a)) == program->processId(); }, 60000));
    // And it is the running one: a later launch hands over to it.
    QProcess* later = launches.start({a});
    ASSERT_TRUE(later->waitForFinished(60000));
    EXPECT_EQ(later->exitCode(), 0);
    EXPECT_EQ(program->state(), QProcess::Running);
    endGently(program);
    EXPECT_TRUE(TestKit::readBytes(a).contains("BasicListWindow=\""));
}

namespace {

// This process runs as the application (in-process windows) beside a real program.
class BesideARunningProgramTest : public AppTest {};

}

// Given a document that another running Tavlin holds, when this one opens it, then it says so
// and opens no window; the file stays as the other program has it.
TEST_F(BesideARunningProgramTest, ADocumentHeldByAnotherRunningProgramIsNotOpenedTwice)
{
    Launches launches(mDir.filePath(QStringLiteral("beside")));
    const QString a = launches.doc("a.tavlin");
    ASSERT_TRUE(TestKit::writeBytes(a, Header() + kBody));
    QProcess* other = launches.start({a});
    ASSERT_TRUE(QTest::qWaitFor([&] { return holderOf(FileLock::LockPathFor(a)) == other->processId(); }, 60000));

    ModalAnswerer answerer;
    App()->Event_OpenDocument(a);
    Settle();
    ASSERT_EQ(answerer.texts().size(), 1);
    EXPECT_EQ(answerer.texts()[0], App::DocumentInUseText(QStringLiteral("a.tavlin"), other->processId()));
    EXPECT_EQ(App::WindowForFile(a), nullptr);
    EXPECT_TRUE(MainWindows().isEmpty());
    EXPECT_EQ(TestKit::readBytes(a), Header() + kBody);
    endGently(other);
}
