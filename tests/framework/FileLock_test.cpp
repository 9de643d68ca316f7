#include "framework/FileLock.h"

#include "TestKit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A runtime folder of the test's own, so that its locks meet no others.
class FileLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        mSaved = qgetenv("XDG_RUNTIME_DIR");
        const QString run = mDir.filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(run));
        ASSERT_TRUE(QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
        ASSERT_TRUE(QDir().mkpath(mDir.filePath(QStringLiteral("docs"))));
    }
    void TearDown() override
    {
        if (mSaved.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", mSaved);
    }
    QString doc(const QString& name) const { return mDir.filePath(QStringLiteral("docs/") + name); }

    // The number of a process that has ended.
    static qint64 endedProcess()
    {
        QProcess p;
        p.start(QStringLiteral("true"), {});
        if (!p.waitForStarted())
            return 0;
        const qint64 pid = p.processId();
        p.waitForFinished();
        return pid;
    }

    QTemporaryDir mDir;
    QByteArray mSaved;
};

struct LockCase {
    const char* name;
    // Prepares what else claims the file; may keep a lock alive in holder.
    std::function<void(FileLockTest&, const QString& file, FileLock& holder)> before;
    // The path by which the file is then locked.
    std::function<QString(const QString& file)> path;
    FileLock::Result expected;
    bool heldByThisProcess;
};

}

TEST_F(FileLockTest, OneClaimPerFileAndEndedClaimsAreTakenOver)
{
    const auto same = [](const QString& file) { return file; };
    const LockCase cases[] = {
        {"nobody holds it", [](FileLockTest&, const QString&, FileLock&) {}, same, FileLock::Locked,
         false},
        {"held by a running program",
         [](FileLockTest&, const QString& file, FileLock& holder) {
             ASSERT_EQ(holder.lock(file), FileLock::Locked);
         },
         same, FileLock::HeldElsewhere, true},
        {"held, reached by another path",
         [](FileLockTest&, const QString& file, FileLock& holder) {
             ASSERT_EQ(holder.lock(file), FileLock::Locked);
             ASSERT_TRUE(QFile::link(file, file + QStringLiteral(".link")));
         },
         [](const QString& file) { return file + QStringLiteral(".link"); },
         FileLock::HeldElsewhere, true},
        {"held, reached through the folder's parent",
         [](FileLockTest&, const QString& file, FileLock& holder) {
             ASSERT_EQ(holder.lock(file), FileLock::Locked);
         },
         [](const QString& file) {
             const QFileInfo info(file);
             return info.absolutePath() + QStringLiteral("/../docs/") + info.fileName();
         },
         FileLock::HeldElsewhere, true},
        {"left behind by a program that ended",
         [](FileLockTest&, const QString& file, FileLock&) {
             const qint64 pid = endedProcess();
             ASSERT_GT(pid, 0);
             ASSERT_TRUE(TestKit::writeBytes(FileLock::LockPathFor(file),
                                             QByteArray::number(pid) + "\nTavlin\n"
                                                 + QSysInfo::machineHostName().toUtf8() + "\n"));
         },
         same, FileLock::Locked, false},
    };
    int n = 0;
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = doc(QStringLiteral("list%1.tavlin").arg(++n));
        ASSERT_TRUE(TestKit::writeBytes(file, "x"));
        FileLock holder;
        c.before(*this, file, holder);
        FileLock lock;
        EXPECT_EQ(lock.lock(c.path(file)), c.expected);
        EXPECT_EQ(lock.isLocked(), c.expected == FileLock::Locked);
        if (c.heldByThisProcess) {
            EXPECT_EQ(lock.holderProcess(), QCoreApplication::applicationPid());
        }
        // Nothing is left beside the file; the lock lives in the runtime folder.
        EXPECT_EQ(QDir(doc(QString())).entryList(QDir::Files).filter(QStringLiteral("lock")),
                  QStringList());
        if (c.expected == FileLock::Locked) {
            EXPECT_TRUE(QFileInfo::exists(FileLock::LockPathFor(file)));
            lock.unlock();
            EXPECT_FALSE(QFileInfo::exists(FileLock::LockPathFor(file)));
        }
    }
}

TEST_F(FileLockTest, AFileNotYetWrittenIsClaimedUnderTheNameItWillHave)
{
    const QString file = doc(QStringLiteral("new.tavlin"));
    FileLock before;
    ASSERT_EQ(before.lock(file), FileLock::Locked);
    ASSERT_TRUE(TestKit::writeBytes(file, "now it exists"));
    FileLock after;
    EXPECT_EQ(after.lock(file), FileLock::HeldElsewhere);
    before.unlock();
    EXPECT_EQ(after.lock(file), FileLock::Locked);
}
