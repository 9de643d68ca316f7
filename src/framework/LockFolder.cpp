// SPDX-License-Identifier: GPL-3.0-or-later
#include "LockFolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LockFolder {

namespace {

QString userId()
{
    return QString::number(::getuid());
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

}

Place Make(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const bool made = ::mkdir(name.constData(), 0700) == 0;
    if (!made && errno != EEXIST)
        return {QString(),
                QStringLiteral("the folder %1 could not be made (%2)").arg(path, systemError())};
    // Checked through the folder itself, never through a link someone put in its place.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const bool notAFolder = errno == ELOOP || errno == ENOTDIR;
        return {QString(),
                notAFolder ? QStringLiteral("%1 is not a folder of its own").arg(path)
                           : QStringLiteral("the folder %1 could not be opened (%2)")
                                 .arg(path, systemError())};
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    // The process's file mode mask may have taken permissions from a folder made just now.
    if (ok && made && info.st_uid == ::getuid() && (info.st_mode & 07777) != 0700)
        ok = ::fchmod(fd, 0700) == 0 && ::fstat(fd, &info) == 0;
    ::close(fd);
    if (!ok)
        return {QString(),
                QStringLiteral("the folder %1 could not be read (%2)").arg(path, systemError())};
    if (info.st_uid != ::getuid())
        return {QString(), QStringLiteral("the folder %1 belongs to another user").arg(path)};
    if ((info.st_mode & 07777) != 0700) {
        return {QString(),
                QStringLiteral("the folder %1 is not private to you (its mode is %2, "
                               "not 700)")
                    .arg(path)
                    .arg(info.st_mode & 07777, 3, 8, QLatin1Char('0'))};
    }
    return {path, QString()};
}

Place Get()
{
    const QString uid = userId();
    const QString testParent = qEnvironmentVariable(kTestParentVariable);
    if (!testParent.isEmpty())
        return Make(testParent + QStringLiteral("/tavlin-") + uid);
    // Not from XDG_RUNTIME_DIR or TMPDIR: a terminal without them beside the desktop session
    // must find the same folder.
    const QString systemFolder = QStringLiteral("/run/user/") + uid;
    if (isSystemUserFolder(systemFolder)) {
        const Place place = Make(systemFolder + QStringLiteral("/tavlin"));
        if (!place.path.isEmpty())
            return place;
    }
    // /tmp lasts while the machine runs; a folder another user made there first is refused
    // by Make (its owner is checked), never used.
    return Make(QStringLiteral("/tmp/tavlin-") + uid);
}

}
