#include "FileLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace {

// The path that names the file however it is reached: links resolved, also for a file that
// does not exist yet (through its folder).
QString canonicalName(const QString& file)
{
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : folder + QLatin1Char('/') + info.fileName();
}

}

FileLock::FileLock() = default;

FileLock::~FileLock() = default;

QString FileLock::LockPathFor(const QString& file)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || file.isEmpty())
        return QString();
    const QByteArray key =
        QCryptographicHash::hash(canonicalName(file).toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(folder).filePath(QStringLiteral("tavlin-") + QString::fromLatin1(key)
                                 + QStringLiteral(".lock"));
}

FileLock::Result FileLock::lock(const QString& file)
{
    unlock();
    mHolder = 0;
    const QString path = LockPathFor(file);
    if (path.isEmpty())
        return Unavailable;
    auto lock = std::make_unique<QLockFile>(path);
    // Only a lock whose process has ended is stale, however old it is.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        mLock = std::move(lock);
        return Locked;
    }
    if (lock->error() != QLockFile::LockFailedError)
        return Unavailable;
    QString host;
    QString application;
    (void)lock->getLockInfo(&mHolder, &host, &application);
    return HeldElsewhere;
}

void FileLock::unlock()
{
    if (mLock)
        mLock->unlock();
    mLock.reset();
}

bool FileLock::isLocked() const
{
    return mLock && mLock->isLocked();
}
