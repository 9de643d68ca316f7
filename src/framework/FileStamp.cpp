// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileStamp.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
// Compiled into the program: nothing of libxxhash is needed when it runs.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

// The coarsest times of a file system a document may live on (FAT keeps even seconds).
constexpr time_t kCoarsestTick = 2;
// Read in pieces that stay in the processor's cache while they are hashed.
constexpr size_t kComparePiece = size_t(256) << 10;

// gClockSetForTests is atomic so that now() can skip the mutex in normal runs; only a test clock
// that has been set costs a lock.
std::atomic<bool> gCoarseForTests{false};
std::mutex gComparedMutex;
std::function<void()> gComparedForTests;
std::atomic<bool> gClockSetForTests{false};
std::mutex gClockMutex;
std::function<timespec()> gClockForTests;

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether a is at least a tick before b.
bool tickBefore(const timespec& a, const timespec& b)
{
    // For example, with a at 10 s plus 500 ms and b at 12 s plus 400 ms, the seconds meet at 12
    // but 500 ms exceeds 400 ms, so a is not a tick before b.
    return a.tv_sec + kCoarsestTick < b.tv_sec
        || (a.tv_sec + kCoarsestTick == b.tv_sec && a.tv_nsec <= b.tv_nsec);
}

timespec now()
{
    // The wall clock, because it is compared with the file's modification and change times, which
    // are wall-clock times too.
    if (gClockSetForTests) {
        const std::lock_guard lock(gClockMutex);
        if (gClockForTests)
            return gClockForTests();
    }
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return t;
}

}

struct FileStamp::Hash::State {
    XXH3_state_t xxh;
};

// The state is made with nothrow new, so a failed allocation or a failed reset leaves mState null,
// and a null state means no usable hash.
FileStamp::Hash::Hash() : mState(new (std::nothrow) State)
{
    if (!mState || XXH3_128bits_reset(&mState->xxh) != XXH_OK)
        mState.reset();
}

FileStamp::Hash::~Hash() = default;

void FileStamp::Hash::Add(QByteArrayView bytes)
{
    if (mState && XXH3_128bits_update(&mState->xxh, bytes.data(), size_t(bytes.size())) != XXH_OK)
        mState.reset();
}

FileStamp FileStamp::Of(const QString& path)
{
    // The time is taken before the stat, so a write that comes between the two gives times no
    // earlier than taken, and TimesCanTell then declines to vouch for the file.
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
    // With coarse times set, both times keep their default values, and TimesCanTell answers false
    // anyway.
    if (!gCoarseForTests) {
        stamp.mModified = info.st_mtim;
        stamp.mChanged = info.st_ctim;
    }
    return stamp;
}

FileStamp FileStamp::WithBytesOf(const QString& path)
{
    FileStamp stamp = Of(path);
    if (stamp.NeedsBytes())
        stamp.mHashed = hashOfFile(path, stamp.mSize, stamp.mHash);
    return stamp;
}

bool FileStamp::TimesCanTell() const
{
    if (gCoarseForTests)
        return false;
    // Times can tell only when both times were at least a tick old when the stamp was taken; a
    // write later within the same tick could leave them unchanged.
    return tickBefore(mModified, mTaken) && tickBefore(mChanged, mTaken);
}

void FileStamp::NoteBytes(const Hash& hash)
{
    // This is cleared first so that an earlier digest never counts when the hash is not needed or
    // its state failed.
    mHashed = false;
    if (!NeedsBytes() || !hash.mState)
        return;
    const XXH128_hash_t digest = XXH3_128bits_digest(&hash.mState->xxh);
    mHash = Digest{digest.low64, digest.high64};
    mHashed = true;
}

bool FileStamp::SameFileAs(const FileStamp& now) const
{
    // Device and inode catch a file replaced by a rename, while size and both times catch writes
    // in place.
    return mValid && now.mValid && mDevice == now.mDevice && mInode == now.mInode
        && mSize == now.mSize && sameTime(mModified, now.mModified)
        && sameTime(mChanged, now.mChanged);
}

bool FileStamp::StillMatches(const QString& path) const
{
    if (!SameFileAs(Of(path)))
        return false;
    if (TimesCanTell())
        return true;
    // Nothing noted to compare with: the file cannot be told apart from a rewrite.
    Digest digest;
    if (!mHashed || !hashOfFile(path, mSize, digest) || !(digest == mHash))
        return false;
    // Replaced, or written in a part already compared, while it was read.
    return SameFileAs(Of(path));
}

void FileStamp::SetCoarseTimesForTests(bool coarse)
{
    gCoarseForTests = coarse;
}

void FileStamp::SetClockForTests(std::function<timespec()> clock)
{
    const std::lock_guard lock(gClockMutex);
    // The flag and the clock change together under the lock, and now() reads the flag without
    // taking it.
    gClockSetForTests = bool(clock);
    gClockForTests = std::move(clock);
}

void FileStamp::SetBytesComparedForTests(std::function<void()> compared)
{
    const std::lock_guard lock(gComparedMutex);
    gComparedForTests = std::move(compared);
}

bool FileStamp::hashOfFile(const QString& path, qint64 size, Digest& digest)
{
    {
        const std::lock_guard lock(gComparedMutex);
        if (gComparedForTests)
            gComparedForTests();
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    Hash hash;
    const std::unique_ptr<char[]> piece(new char[kComparePiece]);
    qint64 total = 0;
    bool read = true;
    for (;;) {
        const ssize_t n = ::read(fd, piece.get(), kComparePiece);
        // A read interrupted by a signal is simply tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            read = n == 0;
            break;
        }
        total += n;
        // Grown since it was looked at: not the bytes noted.
        if (total > size) {
            read = false;
            break;
        }
        hash.Add(QByteArrayView(piece.get(), qsizetype(n)));
    }
    ::close(fd);
    // A file that shrank is caught by the total falling short of the size, and a failed hash state
    // fails the comparison as well.
    if (!read || total != size || !hash.mState)
        return false;
    const XXH128_hash_t result = XXH3_128bits_digest(&hash.mState->xxh);
    // Low then high, in the same order as NoteBytes, so that the two digests compare field by
    // field.
    digest = Digest{result.low64, result.high64};
    return true;
}
