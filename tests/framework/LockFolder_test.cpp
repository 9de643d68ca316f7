// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/FileLock.h"
#include "framework/LockFolder.h"

#include "TestKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QFile::Permissions kPrivate = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

int modeOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Makes a private folder that belongs to another user; only root can give a folder away.
bool giveAway(const QString& path)
{
    return QDir().mkdir(path) && QFile::setPermissions(path, kPrivate)
        && ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

struct FolderCase {
    const char* name;
    const char* at; // the folder's path inside the test's folder
    // Puts whatever is found at the path before the folder is asked for; false when that failed.
    std::function<bool(const QString& path)> before;
    bool usable;
    const char* problem; // a part of the reason given when it is not usable
};

// Puts the case's folder in dir and checks whether it is made usable.
void checkFolder(const QTemporaryDir& dir, const FolderCase& c)
{
    const QString path = dir.filePath(QLatin1String(c.at));
    ASSERT_TRUE(c.before(path));
    const LockFolder::Place place = LockFolder::Make(path);
    if (c.usable) {
        EXPECT_EQ(place.path, path);
        EXPECT_TRUE(place.problem.isEmpty());
        EXPECT_EQ(modeOf(path), 0700);
    } else {
        EXPECT_TRUE(place.path.isEmpty());
        EXPECT_TRUE(place.problem.contains(path)) << place.problem;
        EXPECT_TRUE(place.problem.contains(QLatin1String(c.problem))) << place.problem;
    }
}

}

// The folder that holds the document locks and the one-Tavlin socket is private to the user:
// made so when it is missing, used when it is so, and refused (with the reason, for the user)
// when someone else could have put it there or could reach into it.
TEST(LockFolderTest, OnlyAFolderPrivateToTheUserIsUsed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const FolderCase cases[] = {
        {"missing: it is made", "missing", [](const QString&) { return true; }, true, ""},
        {"made before, private", "private",
         [](const QString& path) {
             return QDir().mkdir(path) && QFile::setPermissions(path, kPrivate);
         },
         true, ""},
        {"open to other users", "open",
         [](const QString& path) {
             return QDir().mkdir(path)
                 && QFile::setPermissions(path,
                                          kPrivate | QFile::ReadOther | QFile::ExeOther
                                              | QFile::ReadGroup | QFile::ExeGroup);
         },
         false, "is not private to you (its mode is 755, not 700)"},
        {"a link to a private folder", "link",
         [](const QString& path) {
             const QString target = path + QStringLiteral(".target");
             return QDir().mkdir(target) && QFile::setPermissions(target, kPrivate)
                 && QFile::link(target, path);
         },
         false, "is not a folder of its own"},
        {"a file", "file", [](const QString& path) { return TestKit::writeBytes(path, "x"); },
         false, "is not a folder of its own"},
        {"in a folder that does not exist", "gone/tavlin", [](const QString&) { return true; },
         false, "could not be made"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(checkFolder(dir, c));
    }
}

TEST(LockFolderTest, AFolderMadeByAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    checkFolder(dir,
                {"made by another user", "foreign", &giveAway, false, "belongs to another user"});
}

// A folder made under a file mode mask that takes the owner's rights is still made private
// and usable.
TEST(LockFolderTest, AFolderMadeUnderATightMaskIsStillUsable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tavlin-mask"));
    const mode_t saved = ::umask(0277);
    const LockFolder::Place place = LockFolder::Make(path);
    ::umask(saved);
    EXPECT_EQ(place.path, path);
    EXPECT_EQ(modeOf(path), 0700);
}

// When the lock folder cannot be used, no document lock is made: the lock says why, and the
// file is not claimed as if it were guarded.
TEST(LockFolderTest, NoLockIsMadeOutsideAPrivateFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray saved = qgetenv(LockFolder::kTestParentVariable);
    qputenv(LockFolder::kTestParentVariable, QFile::encodeName(dir.path()));
    const QString folder = dir.filePath(QStringLiteral("tavlin-%1").arg(::getuid()));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::setPermissions(
        folder, kPrivate | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    const QString file = dir.filePath(QStringLiteral("a.tavlin"));
    ASSERT_TRUE(TestKit::writeBytes(file, "x"));

    FileLock lock;
    EXPECT_EQ(lock.lock(file), FileLock::Unavailable);
    EXPECT_FALSE(lock.isLocked());
    EXPECT_EQ(lock.problem(), LockFolder::Get().problem);
    EXPECT_TRUE(lock.problem().contains(folder)) << lock.problem();
    EXPECT_TRUE(FileLock::LockPathFor(file).isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    qputenv(LockFolder::kTestParentVariable, saved);
}

namespace {

// No per-user runtime folder; an empty /tmp and home.
LockFolder::Roots rootsIn(const QTemporaryDir& dir)
{
    LockFolder::Roots roots;
    roots.runUser = dir.filePath(QStringLiteral("run/user"));
    roots.tmp = dir.filePath(QStringLiteral("tmp"));
    roots.home = dir.filePath(QStringLiteral("home"));
    QDir().mkpath(roots.tmp);
    return roots;
}

QString sharedFolder(const LockFolder::Roots& roots)
{
    return roots.tmp + QStringLiteral("/tavlin-%1").arg(::getuid());
}

QString ownFolder(const LockFolder::Roots& roots)
{
    return roots.home + QStringLiteral("/.cache/tavlin/run");
}

struct TakenCase {
    const char* name;
    // Puts something at the name in /tmp; false when that failed.
    std::function<bool(const QString& path)> take;
    const char* notice; // a part of what the user is told; empty: /tmp is used
};

// Takes the name in /tmp as the case says and checks which folder the user then gets.
void checkTakenName(const TakenCase& c)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const LockFolder::Roots roots = rootsIn(dir);
    const QString shared = sharedFolder(roots);
    const QString own = ownFolder(roots);
    ASSERT_TRUE(QDir().mkpath(roots.home));
    ASSERT_TRUE(c.take(shared));

    const LockFolder::Place place = LockFolder::Get(roots);
    if (QLatin1String(c.notice).isEmpty()) {
        EXPECT_EQ(place.path, shared);
        EXPECT_TRUE(place.notice.isEmpty()) << place.notice;
        return;
    }
    EXPECT_EQ(place.path, own) << place.problem;
    EXPECT_TRUE(place.problem.isEmpty()) << place.problem;
    EXPECT_TRUE(place.notice.contains(shared)) << place.notice;
    EXPECT_TRUE(place.notice.contains(QLatin1String(c.notice))) << place.notice;
    EXPECT_EQ(modeOf(own), 0700);
    // Later launches find it, also once the name in /tmp is free.
    EXPECT_EQ(LockFolder::Get(roots).path, own);
    ASSERT_TRUE(QFile::remove(shared) || QDir(shared).removeRecursively());
    EXPECT_EQ(LockFolder::Get(roots).path, own);
}

}

// Where there is no per-user runtime folder and another user has taken the name in /tmp (or
// put something else there), the user still works: the folder is then one in their own home,
// found the same way by every later launch, also once the name in /tmp is free again.
TEST(LockFolderTest, ANameTakenInTmpGivesAFolderInTheUsersHome)
{
    const TakenCase cases[] = {
        {"free", [](const QString&) { return true; }, ""},
        {"a link",
         [](const QString& path) {
             const QString target = path + QStringLiteral(".target");
             return QDir().mkdir(target) && QFile::setPermissions(target, kPrivate)
                 && QFile::link(target, path);
         },
         "is not a folder of its own"},
        {"a file", [](const QString& path) { return TestKit::writeBytes(path, "x"); },
         "is not a folder of its own"},
    };
    for (const TakenCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(checkTakenName(c));
    }
}

TEST(LockFolderTest, ANameInTmpMadeByAnotherUserGivesAFolderInTheUsersHome)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    checkTakenName({"made by another user", &giveAway, "belongs to another user"});
}

// The folder in the home is held to the same rules: one that is not private to the user is
// refused, and the user is told about both folders.
TEST(LockFolderTest, TheFolderInTheHomeIsCheckedToo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const LockFolder::Roots roots = rootsIn(dir);
    const QString shared = sharedFolder(roots);
    const QString own = ownFolder(roots);
    ASSERT_TRUE(TestKit::writeBytes(shared, "x"));
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_TRUE(QFile::setPermissions(own, kPrivate | QFile::ReadOther | QFile::ExeOther));

    const LockFolder::Place place = LockFolder::Get(roots);
    EXPECT_TRUE(place.path.isEmpty());
    EXPECT_TRUE(place.problem.contains(shared)) << place.problem;
    EXPECT_TRUE(place.problem.contains(own)) << place.problem;
    EXPECT_TRUE(place.problem.contains(QLatin1String("not private to you"))) << place.problem;
}
