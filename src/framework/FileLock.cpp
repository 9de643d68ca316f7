// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileLock.h"

#include "LockFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace {

// The path that names the file however it is reached: links resolved, also for a file that
// does not exist yet (through its folder).
QString canonicalName(const QString& file)
{
    const QFileInfo info(file);
    // canonicalFilePath is empty when the file does not exist yet, so the folder is resolved
    // instead and the bare file name is put back on it.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = info.absoluteDir().canonicalPath();
    // When the folder is missing too, links cannot be resolved, and the cleaned absolute path is
    // the best name left.
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : folder + QLatin1Char('/') + info.fileName();
}

}

FileLock::FileLock() = default;

FileLock::~FileLock() = default;

namespace {

QString lockName(const QString& folder, const QString& file)
{
    // The SHA-1 of the canonical path, as 40 hex digits, gives every path a lock name of the same
    // length, and two paths that reach the same file give the same name.
    const QByteArray key =
        QCryptographicHash::hash(canonicalName(file).toUtf8(), QCryptographicHash::Sha1).toHex();
    return folder + QStringLiteral("/document-") + QString::fromLatin1(key)
        + QStringLiteral(".lock");
}

}

QString FileLock::LockPathFor(const QString& file)
{
    if (file.isEmpty())
        return QString();
    const QString folder = LockFolder::Get().path;
    return folder.isEmpty() ? QString() : lockName(folder, file);
}

FileLock::Result FileLock::lock(const QString& file)
{
    // Any lock held before is given up first, so one object holds at most one lock; holder and
    // problem are cleared so that nothing from an earlier call is reported.
    unlock();
    mHolder = 0;
    mProblem.clear();
    if (file.isEmpty()) {
        mProblem = QStringLiteral("the document has no file");
        return Unavailable;
    }
    const LockFolder::Place folder = LockFolder::Get();
    if (folder.path.isEmpty()) {
        mProblem = folder.problem;
        return Unavailable;
    }
    const QString path = lockName(folder.path, file);
    auto lock = std::make_unique<QLockFile>(path);
    // Only a lock whose process has ended is stale, however old it is.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        mLock = std::move(lock);
        return Locked;
    }
    // Any other error means the lock file itself could not be made, for example when the folder
    // cannot be written, and then the file goes unguarded.
    if (lock->error() != QLockFile::LockFailedError) {
        mProblem = QStringLiteral("the lock %1 could not be made").arg(path);
        return Unavailable;
    }
    QString host;
    QString application;
    (void)lock->getLockInfo(&mHolder, &host, &application);
    return HeldElsewhere;
}

void FileLock::unlock()
{
    if (mLock)
        mLock->unlock();
    // Destroying the QLockFile after unlocking leaves isLocked false, since it needs both a lock
    // object and a held lock.
    mLock.reset();
}

bool FileLock::isLocked() const
{
    return mLock && mLock->isLocked();
}
