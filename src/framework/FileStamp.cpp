// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileStamp.h"

#include <QCryptographicHash>
#include <QFile>
#include <atomic>
#include <sys/stat.h>

namespace {

// The coarsest times of a file system a document may live on (FAT keeps even seconds).
constexpr time_t kCoarsestTick = 2;
constexpr auto kHash = QCryptographicHash::Blake2b_256;

std::atomic<bool> gCoarseForTests{false};

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether a is at least a tick before b.
bool tickBefore(const timespec& a, const timespec& b)
{
    return a.tv_sec + kCoarsestTick < b.tv_sec
        || (a.tv_sec + kCoarsestTick == b.tv_sec && a.tv_nsec <= b.tv_nsec);
}

timespec now()
{
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return t;
}

}

FileStamp FileStamp::Of(const QString& path)
{
    const timespec taken = now();
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || ::stat(name.constData(), &info) != 0)
        return FileStamp();
    return fromStat(info, taken);
}

FileStamp FileStamp::OfOpenFile(int descriptor)
{
    const timespec taken = now();
    struct stat info {};
    if (::fstat(descriptor, &info) != 0)
        return FileStamp();
    return fromStat(info, taken);
}

FileStamp FileStamp::fromStat(const struct stat& info, const timespec& taken)
{
    FileStamp stamp;
    stamp.mValid = true;
    stamp.mDevice = info.st_dev;
    stamp.mInode = info.st_ino;
    stamp.mSize = info.st_size;
    stamp.mTaken = taken;
    if (!gCoarseForTests) {
        stamp.mModified = info.st_mtim;
        stamp.mChanged = info.st_ctim;
    }
    return stamp;
}

FileStamp FileStamp::WithBytesOf(const QString& path)
{
    FileStamp stamp = Of(path);
    if (stamp.mValid && !stamp.TimesCanTell())
        stamp.mHash = hashOfFile(path, stamp.mSize);
    return stamp;
}

bool FileStamp::TimesCanTell() const
{
    if (gCoarseForTests)
        return false;
    return tickBefore(mModified, mTaken) && tickBefore(mChanged, mTaken);
}

void FileStamp::NoteBytes(QByteArrayView head, QByteArrayView rest)
{
    if (!mValid || TimesCanTell())
        return;
    QCryptographicHash hash(kHash);
    hash.addData(head);
    hash.addData(rest);
    mHash = hash.result();
}

bool FileStamp::SameFileAs(const FileStamp& now) const
{
    return mValid && now.mValid && mDevice == now.mDevice && mInode == now.mInode
        && mSize == now.mSize && sameTime(mModified, now.mModified)
        && sameTime(mChanged, now.mChanged);
}

bool FileStamp::StillMatches(const QString& path) const
{
    const FileStamp now = Of(path);
    if (!SameFileAs(now))
        return false;
    if (TimesCanTell())
        return true;
    // Nothing noted to compare with: the file cannot be told apart from a rewrite.
    return !mHash.isEmpty() && hashOfFile(path, mSize) == mHash;
}

void FileStamp::SetCoarseTimesForTests(bool coarse)
{
    gCoarseForTests = coarse;
}

QByteArray FileStamp::hashOfFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(kHash);
    QByteArray chunk(qsizetype(1) << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            return QByteArray();
        if (n == 0)
            break;
        total += n;
        // Grown since it was looked at: not the bytes noted.
        if (total > size)
            return QByteArray();
        hash.addData(QByteArrayView(chunk.constData(), qsizetype(n)));
    }
    return total == size ? hash.result() : QByteArray();
}
