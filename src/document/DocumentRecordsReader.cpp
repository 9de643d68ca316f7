// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentRecordsReader.h"

#include "framework/MemoryKit.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <limits>

namespace DocumentRecordsReader {

namespace {

// Bytes a hash is fed while they are still in the processor's cache.
constexpr qsizetype kHashedPiece = qsizetype(256) << 10;

// Where the last "<" of the bytes stands; -1 when there is none.
qsizetype lastTagStart(const char* data, qsizetype size)
{
    const void* at = ::memrchr(data, '<', size_t(size));
    return at ? static_cast<const char*>(at) - data : -1;
}

}

Outcome ReadRest(QFile& file, const DocumentLoadControl& control, QByteArray& out,
                 FileStamp::Hash* hash)
{
    out.clear();
    const qint64 start = file.pos();
    const qint64 expected = std::max<qint64>(0, file.size() - start);
    const qint64 total = start + expected;
    qint64 available = control.MemoryAvailable;
    if (available < 0)
        available = MemoryKit::AvailableMemory();
    if (available >= 0 && MemoryNeeded(expected) > available)
        return Outcome::NotEnoughMemory;
    if (expected >= qint64(std::numeric_limits<qsizetype>::max() / 2))
        return Outcome::NotEnoughMemory;
    const qsizetype chunk = qsizetype(std::max<qint64>(control.ChunkSize, 4096));
    // Sized once for the whole file; its pages are taken chunk by chunk as they are filled,
    // so that a refused file never holds more memory than was read of it.
    out = QByteArray(qsizetype(expected), Qt::Uninitialized);
    qsizetype got = 0;
    // Bytes since the last "<": the record being read.
    qint64 record = 0;
    for (;;) {
        if (control.Cancelled && control.Cancelled()) {
            out = QByteArray();
            return Outcome::Cancelled;
        }
        // A file that grew since its size was taken is read to its end all the same.
        if (got == out.size())
            out.resize(got + chunk);
        const qsizetype want = std::min<qsizetype>(chunk, out.size() - got);
        MemoryKit::PrepareLargeBuffer(out.data() + got, want);
        // With a hash, in pieces, each hashed as soon as it is read.
        qint64 n = 0;
        while (n < want) {
            const qsizetype piece = hash ? std::min(kHashedPiece, want - qsizetype(n)) : want;
            char* at = out.data() + got + n;
            const qint64 r = file.read(at, piece);
            if (r < 0) {
                out = QByteArray();
                return Outcome::Failed;
            }
            if (hash)
                hash->Add(QByteArrayView(at, qsizetype(r)));
            n += r;
            if (r < piece)
                break;
        }
        const qsizetype tagAt = lastTagStart(out.constData() + got, qsizetype(n));
        record = tagAt < 0 ? record + n : n - tagAt;
        got += qsizetype(n);
        if (record > control.LargestRecord) {
            out = QByteArray();
            return Outcome::RecordTooLarge;
        }
        if (control.Progress)
            control.Progress(start + got, std::max<qint64>(total, start + got));
        if (n == 0 || (got >= qsizetype(expected) && file.atEnd()))
            break;
    }
    out.resize(got);
    return Outcome::Read;
}

}
