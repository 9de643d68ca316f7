// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <ctime>
#include <functional>
#include <memory>
#include <sys/types.h>

struct stat;

// Which file a path named when it was read or written, and when that file last changed, so
// that a later look tells whether another program has replaced or written it since.
class FileStamp {
public:
    // The hash of a file's bytes, fed in order while they are read anyway: XXH3, which keeps
    // up with memory, so that noting the bytes costs the read next to nothing.
    class Hash {
    public:
        Hash();
        ~Hash();
        Hash(const Hash&) = delete;
        Hash& operator=(const Hash&) = delete;
        void Add(QByteArrayView bytes);

    private:
        friend class FileStamp;
        struct State;
        std::unique_ptr<State> mState;
    };

    // Of the file the path names now, or of an open file; invalid when there is none.
    static FileStamp Of(const QString& path);
    static FileStamp OfOpenFile(int descriptor);
    // Of the file the path names now, with its bytes where the times cannot tell.
    static FileStamp WithBytesOf(const QString& path);

    bool IsValid() const { return mValid; }
    // Whether a later write shows in the times: both are older than the coarsest file system
    // tick (2 s on FAT) before the stamp was taken. A rewrite within the tick keeps them.
    bool TimesCanTell() const;
    // Whether the bytes read under this stamp are to be noted: where the times cannot tell.
    bool NeedsBytes() const { return mValid && !TimesCanTell(); }
    // Notes the hash of the bytes read under this stamp, all of them in order.
    void NoteBytes(const Hash& hash);
    // Same file, size and times as the other stamp (both valid).
    bool SameFileAs(const FileStamp& now) const;
    // Whether the path still names the very file with the same bytes: a look at the file, and
    // where the times cannot tell, its bytes compared with those noted and a second look, which
    // sees a replacement or a write that came while they were read.
    bool StillMatches(const QString& path) const;

    // Tests stand in for a file system whose times never change: every stamp then has the same
    // times and only the bytes tell.
    static void SetCoarseTimesForTests(bool coarse);
    // Tests learn of every read of a file's bytes to compare them, on the thread that reads.
    static void SetBytesComparedForTests(std::function<void()> compared);
    // Tests set the moment a stamp is taken (the real clock again when empty), so that a file's
    // times stand where they choose before it, without waiting for the clock.
    static void SetClockForTests(std::function<timespec()> clock);

private:
    struct Digest {
        quint64 low = 0;
        quint64 high = 0;
        bool operator==(const Digest&) const = default;
    };
    static FileStamp fromStat(const struct stat& info, const timespec& taken);
    // False when the file could not be read or has not that size.
    static bool hashOfFile(const QString& path, qint64 size, Digest& digest);

    bool mValid = false;
    dev_t mDevice = 0;
    ino_t mInode = 0;
    off_t mSize = 0;
    timespec mModified{};
    timespec mChanged{};
    // When the stamp was taken, before the file was looked at.
    timespec mTaken{};
    // Hash of the bytes noted, when they were.
    bool mHashed = false;
    Digest mHash;
};
