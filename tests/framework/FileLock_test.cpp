// SPDX-License-Identifier: GPL-3.0-or-later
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

// Sets an environment variable while it lives (a null value unsets it).
class ScopedVariable {
public:
    // Reads the old value before setting the new one; qgetenv gives a null QByteArray when the
    // variable is unset, so restoring that saved value unsets it again instead of leaving it set
    // to empty text.
    ScopedVariable(const char* name, const QByteArray& value) : mName(name), mSaved(qgetenv(name))
    {
        set(value);
    }
    // Puts back the value saved at construction, so a variable that was unset before is unset
    // again.
    ~ScopedVariable() { set(mSaved); }
    void set(const QByteArray& value)
    {
        // Only a null value unsets; an empty but non-null value sets the variable to empty text.
        if (value.isNull())
            qunsetenv(mName);
        else
            qputenv(mName, value);
    }

private:
    // Kept as a pointer, not copied, so the name must outlive the object; the fixture passes
    // string literals.
    const char* mName;
    QByteArray mSaved;
};

// A lock folder and a runtime folder of the test's own, so that its locks meet no others.
class FileLockTest : public ::testing::Test {
protected:
    // The folders are made before the variables point at them, so no lock is looked for in a
    // folder that does not exist yet.
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        ASSERT_TRUE(QDir().mkpath(mDir.filePath(QStringLiteral("locks"))));
        ASSERT_TRUE(QDir().mkpath(run()));
        // The runtime folder is given owner-only read, write and search permission.
        ASSERT_TRUE(
            QFile::setPermissions(run(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Both variables were unset at construction and point at the test's folders only from here
        // on; destroying the fixture restores the process's own values.
        mLocks.set(QFile::encodeName(mDir.filePath(QStringLiteral("locks"))));
        mRuntime.set(QFile::encodeName(run()));
        ASSERT_TRUE(QDir().mkpath(mDir.filePath(QStringLiteral("docs"))));
    }
    // With an empty name this gives the docs folder itself, which the cases list to check that no
    // lock file sits beside the documents.
    QString doc(const QString& name) const { return mDir.filePath(QStringLiteral("docs/") + name); }
    QString run() const { return mDir.filePath(QStringLiteral("run")); }

    // The number of a process that has ended.
    static qint64 endedProcess()
    {
        // Starts the program true and waits for it to finish, so the returned number names a
        // process that has ended; 0 when it cannot start, which the caller rejects.
        QProcess p;
        p.start(QStringLiteral("true"), {});
        if (!p.waitForStarted())
            return 0;
        const qint64 pid = p.processId();
        p.waitForFinished();
        return pid;
    }

    // Declared before the variables, so it is destroyed after them and the variables are restored
    // before the folder goes.
    QTemporaryDir mDir;
    ScopedVariable mLocks{"TAVLIN_TEST_LOCK_PARENT", QByteArray()};
    ScopedVariable mRuntime{"XDG_RUNTIME_DIR", QByteArray()};
};

struct LockCase {
    const char* name;
    // Prepares what else claims the file; may keep a lock alive in holder.
    std::function<void(FileLockTest&, const QString& file, FileLock& holder)> before;
    // The path by which the file is then locked.
    std::function<QString(const QString& file)> path;
    // Whether the claim was made by a FileLock of this same process, so holderProcess must report
    // the test's own process number.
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
             // The holder is another FileLock in the same process, so a second lock is refused
             // even though both claims share one process.
             ASSERT_EQ(holder.lock(file), FileLock::Locked);
         },
         same, FileLock::HeldElsewhere, true},
        {"held, reached by another path",
         [](FileLockTest&, const QString& file, FileLock& holder) {
             ASSERT_EQ(holder.lock(file), FileLock::Locked);
             // A symbolic link to the file; the lock taken through it must find the holder's claim
             // on the target.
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
             // The same file reached as docs/../docs/name, which must lead to the same claim.
             return info.absolutePath() + QStringLiteral("/../docs/") + info.fileName();
         },
         FileLock::HeldElsewhere, true},
        {"left behind by a program that ended",
         [](FileLockTest&, const QString& file, FileLock&) {
             // Writes a lock file as another program would leave it: a process number, a name and
             // the host name, one per line. Because that process has ended, the claim is taken
             // over and the result is Locked.
             const qint64 pid = endedProcess();
             ASSERT_GT(pid, 0);
             ASSERT_TRUE(TestKit::writeBytes(FileLock::LockPathFor(file),
                                             QByteArray::number(pid) + "\nTavlin\n"
                                                 + QSysInfo::machineHostName().toUtf8() + "\n"));
         },
         same, FileLock::Locked, false},
    };
    // Each case gets its own file, so a claim made in one case cannot affect the next.
    int n = 0;
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = doc(QStringLiteral("list%1.tavlin").arg(++n));
        ASSERT_TRUE(TestKit::writeBytes(file, "x"));
        // Declared before lock, so it is destroyed after it at the end of each pass, and its claim
        // ends with the pass.
        FileLock holder;
        c.before(*this, file, holder);
        FileLock lock;
        EXPECT_EQ(lock.lock(c.path(file)), c.expected);
        EXPECT_EQ(lock.isLocked(), c.expected == FileLock::Locked);
        if (c.heldByThisProcess) {
            EXPECT_EQ(lock.holderProcess(), QCoreApplication::applicationPid());
        }
        // Nothing is left beside the file; the lock lives in the lock folder.
        EXPECT_EQ(QDir(doc(QString())).entryList(QDir::Files).filter(QStringLiteral("lock")),
                  QStringList());
        // A lock file exists only for a claim that was taken, and unlock removes it.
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
    // The same FileLock can try again once the claim it was refused has ended.
    EXPECT_EQ(after.lock(file), FileLock::Locked);
}

// Every Tavlin of the user finds the lock of a document, whatever its environment says: a
// terminal without a runtime folder beside the desktop session, a runtime folder of its own,
// or one it cannot write.
TEST_F(FileLockTest, TheRuntimeFolderOfTheEnvironmentDoesNotMatter)
{
    const QString readOnly = mDir.filePath(QStringLiteral("read-only-run"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    // Read and search permission only, so the owner cannot write in this runtime folder.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    const QString other = mDir.filePath(QStringLiteral("other-run"));
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_TRUE(
        QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const struct {
        const char* name;
        QByteArray runtime; // null: not set
    } cases[] = {
        {"another runtime folder", QFile::encodeName(other)},
        {"no runtime folder", QByteArray()},
        {"a read-only runtime folder", QFile::encodeName(readOnly)},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = doc(QStringLiteral("shared%1.tavlin").arg(++n));
        ASSERT_TRUE(TestKit::writeBytes(file, "x"));
        // The desktop's lock is always taken under the fixture's runtime folder; only the
        // terminal's lock sees the case's environment.
        mRuntime.set(QFile::encodeName(run()));
        FileLock desktop;
        ASSERT_EQ(desktop.lock(file), FileLock::Locked);
        mRuntime.set(c.runtime);
        FileLock terminal;
        EXPECT_EQ(terminal.lock(file), FileLock::HeldElsewhere);
        EXPECT_EQ(terminal.holderProcess(), QCoreApplication::applicationPid());
        desktop.unlock();
        EXPECT_EQ(terminal.lock(file), FileLock::Locked);
    }
    // Gives the owner write permission on the read-only folder again before the temporary folder
    // is removed.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
