// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "framework/FileStamp.h"

#include <QByteArray>
#include <QtGlobal>
#include <functional>

class QFile;

// What a document load is told and asked while it reads, and what it refuses. The functions
// are called on the thread that loads.
struct DocumentLoadControl {
    // After each chunk: the bytes of the file read so far, and the file's size.
    std::function<void(qint64 read, qint64 total)> Progress;
    // Asked between chunks and while the records are built: true stops the load.
    std::function<bool()> Cancelled;
    // The largest record (a tag with its values) a load accepts: a larger one is refused as
    // soon as that much of it has been read, never read whole.
    qint64 LargestRecord = qint64(1) << 30;
    // The memory the load may count on; negative: what the system has available when it starts.
    qint64 MemoryAvailable = -1;
    qint64 ChunkSize = qint64(8) << 20;
};

// Reads the records of a document file in chunks, so that a load on another thread can be
// watched and stopped, and a file that would not fit is refused before it is read whole.
namespace DocumentRecordsReader {

enum class Outcome { Read, Failed, Cancelled, NotEnoughMemory, RecordTooLarge };

// The memory a document takes for each byte of its file: the bytes themselves, kept, and the
// elements read from them.
constexpr qint64 kMemoryPerFileByte = 2;

// The memory a file's records of that size would need.
inline qint64 MemoryNeeded(qint64 fileSize)
{
    return fileSize * kMemoryPerFileByte;
}

// Reads the file from its position to its end into out (emptied on every outcome but Read).
// The bytes go to hash, when given, piece by piece as they are read.
Outcome ReadRest(QFile& file, const DocumentLoadControl& control, QByteArray& out,
                 FileStamp::Hash* hash = nullptr);

}
