// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <ctime>
#include <sys/types.h>

struct stat;

// Which file a path named when it was read or written, and when that file last changed, so
// that a later look tells whether another program has replaced or written it since.
class FileStamp {
public:
    // Of the file the path names now, or of an open file; invalid when there is none.
    static FileStamp Of(const QString& path);
    static FileStamp OfOpenFile(int descriptor);
    // Of the file the path names now, with its bytes where the times cannot tell.
    static FileStamp WithBytesOf(const QString& path);

    bool IsValid() const { return mValid; }
    // Whether a later write shows in the times: both are older than the coarsest file system
    // tick (2 s on FAT) before the stamp was taken. A rewrite within the tick keeps them.
    bool TimesCanTell() const;
    // The bytes read under this stamp, in order, noted where the times cannot tell.
    void NoteBytes(QByteArrayView head, QByteArrayView rest);
    // Same file, size and times as the other stamp (both valid).
    bool SameFileAs(const FileStamp& now) const;
    // Whether the path still names the very file with the same bytes: where the times cannot
    // tell, the file is read and its bytes compared with those noted.
    bool StillMatches(const QString& path) const;

    // Tests stand in for a file system whose times never change: every stamp then has the same
    // times and only the bytes tell.
    static void SetCoarseTimesForTests(bool coarse);

private:
    static FileStamp fromStat(const struct stat& info, const timespec& taken);
    static QByteArray hashOfFile(const QString& path, qint64 size);

    bool mValid = false;
    dev_t mDevice = 0;
    ino_t mInode = 0;
    off_t mSize = 0;
    timespec mModified{};
    timespec mChanged{};
    // When the stamp was taken, before the file was looked at.
    timespec mTaken{};
    // Hash of the bytes noted; empty when none were.
    QByteArray mHash;
};
