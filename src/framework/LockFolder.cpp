// SPDX-License-Identifier: GPL-3.0-or-later
#include "LockFolder.h"

#include <QDir>
#include <QFile>
#include <QMutex>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LockFolder {

namespace {

QString userId()
{
    return QString::number(::getuid());
}

Place refused(const QString& problem)
{
    return {QString(), problem, QString()};
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The per-user runtime folder that the system (logind) makes as root: nobody else can have
// made it first, unlike a name in /tmp.
bool isSystemUserFolder(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::getuid() && (info.st_mode & 07777) == 0700;
}

// From the user database, not $HOME: every launch of the user must find the same folder.
QString userHome()
{
    const passwd* user = ::getpwuid(::getuid());
    return user && user->pw_dir ? QFile::decodeName(user->pw_dir) : QString();
}

bool isFolder(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}
}

Place Make(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const bool made = ::mkdir(name.constData(), 0700) == 0;
    if (!made && errno != EEXIST)
        return refused(
            QStringLiteral("the folder %1 could not be made (%2)").arg(path, systemError()));
    // Looked at before it is opened: a folder of another user's may not let this one in.
    struct stat found {};
    if (::lstat(name.constData(), &found) == 0 && S_ISDIR(found.st_mode)
        && found.st_uid != ::getuid())
        return refused(QStringLiteral("the folder %1 belongs to another user").arg(path));
    // Checked through the folder itself, never through a link someone put in its place.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const bool notAFolder = errno == ELOOP || errno == ENOTDIR;
        return refused(notAFolder ? QStringLiteral("%1 is not a folder of its own").arg(path)
                                  : QStringLiteral("the folder %1 could not be opened (%2)")
                                        .arg(path, systemError()));
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    // The process's file mode mask may have taken permissions from a folder made just now.
    if (ok && made && info.st_uid == ::getuid() && (info.st_mode & 07777) != 0700)
        ok = ::fchmod(fd, 0700) == 0 && ::fstat(fd, &info) == 0;
    ::close(fd);
    if (!ok)
        return refused(
            QStringLiteral("the folder %1 could not be read (%2)").arg(path, systemError()));
    if (info.st_uid != ::getuid())
        return refused(QStringLiteral("the folder %1 belongs to another user").arg(path));
    if ((info.st_mode & 07777) != 0700) {
        return refused(QStringLiteral("the folder %1 is not private to you (its mode is %2, "
                                      "not 700)")
                           .arg(path)
                           .arg(info.st_mode & 07777, 3, 8, QLatin1Char('0')));
    }
    return {path, QString(), QString()};
}

Place Get()
{
    Place place;
    const QString testParent = qEnvironmentVariable(kTestParentVariable);
    const QString testHome = qEnvironmentVariable(kTestHomeVariable);
    if (testParent.isEmpty()) {
        place = Get(Roots());
    } else if (testHome.isEmpty()) {
        place = Make(testParent + QStringLiteral("/tavlin-") + userId());
    } else {
        Roots roots;
        roots.runUser = testParent + QStringLiteral("/run");
        roots.tmp = testParent;
        roots.home = testHome;
        place = Get(roots);
    }
    // Only the look that makes the folder in the home knows why, and that may be a lock taken
    // for a named file before the launch tells the user: every later look of this process
    // keeps the notice.
    static QMutex mutex;
    static Place noticed;
    const QMutexLocker locker(&mutex);
    if (!place.notice.isEmpty())
        noticed = place;
    else if (!place.path.isEmpty() && place.path == noticed.path)
        place.notice = noticed.notice;
    return place;
}

Place Get(const Roots& roots)
{
    const QString uid = userId();
    // Not from XDG_RUNTIME_DIR or TMPDIR: a terminal without them beside the desktop session
    // must find the same folder.
    const QString systemFolder = roots.runUser + QLatin1Char('/') + uid;
    if (isSystemUserFolder(systemFolder)) {
        const Place place = Make(systemFolder + QStringLiteral("/tavlin"));
        if (!place.path.isEmpty())
            return place;
    }
    const QString home = roots.home.isEmpty() ? userHome() : roots.home;
    const QString cache = home + QStringLiteral("/.cache/tavlin");
    const QString ownFolder = cache + QStringLiteral("/run");
    // Made once /tmp was taken: from then on the folder of every launch, also when the name
    // in /tmp has been freed meanwhile.
    if (!home.isEmpty() && isFolder(ownFolder)) {
        const Place place = Make(ownFolder);
        if (!place.path.isEmpty())
            return place;
    }
    // /tmp lasts while the machine runs; a folder another user made there first is refused
    // by Make (its owner is checked), never used.
    const Place shared = Make(roots.tmp + QStringLiteral("/tavlin-") + uid);
    if (!shared.path.isEmpty() || home.isEmpty())
        return shared;
    // Only this user can make a folder in their home.
    if (!QDir().mkpath(cache))
        return refused(
            QStringLiteral("%1, and the folder %2 could not be made").arg(shared.problem, cache));
    Place own = Make(ownFolder);
    if (own.path.isEmpty())
        return refused(QStringLiteral("%1, and %2").arg(shared.problem, own.problem));
    own.notice = shared.problem;
    return own;
}
}
