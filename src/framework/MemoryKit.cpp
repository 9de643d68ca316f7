// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryKit.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace MemoryKit {

void PrepareLargeBuffer(void* data, qsizetype size)
{
    if (!data || size < kLargeBuffer)
        return;
    // Only whole pages inside the buffer: its first and last pages may hold other data.
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(size)) & ~(page - 1);
    if (end <= begin)
        return;
    void* start = reinterpret_cast<void*>(begin);
    const size_t length = end - begin;
    // Memory given back to the heap and taken again (a second document read) is mapped
    // already: walking its pages would cost more than it saves.
    unsigned char resident[2] = {0, 0};
    if (::mincore(start, page, &resident[0]) == 0
        && ::mincore(reinterpret_cast<void*>(end - page), page, &resident[1]) == 0
        && (resident[0] & resident[1] & 1))
        return;
#ifdef MADV_HUGEPAGE
    (void)::madvise(start, length, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    // Older kernels answer EINVAL; the pages then come as they are written.
    (void)::madvise(start, length, MADV_POPULATE_WRITE);
#endif
}

namespace {

// A small file of the system as text; empty when it cannot be read.
QByteArray systemFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // These files say how large they are only once read.
    return file.read(qint64(1) << 20);
}

// The number after "key" (and blanks) at the start of a line of the text; -1 when none.
qint64 keyedNumber(const QByteArray& text, const QByteArray& key)
{
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith(key))
            continue;
        bool ok = false;
        const qint64 value = line.mid(key.size()).trimmed().split(' ').value(0).toLongLong(&ok);
        if (ok && value >= 0)
            return value;
    }
    return -1;
}

qint64 wholeNumber(const QByteArray& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value >= 0 ? value : -1;
}

// The room under the limit of one cgroup folder; -1 when it sets none ("max") or says nothing.
qint64 cgroupRoom(const QString& folder, const char* limitFile, const char* usageFile,
                  const QByteArray& droppableKey)
{
    const qint64 limit = wholeNumber(systemFile(folder + QLatin1String(limitFile)));
    const qint64 usage = wholeNumber(systemFile(folder + QLatin1String(usageFile)));
    if (limit < 0 || usage < 0)
        return -1;
    // Page cache the kernel drops before it ends a process is room too.
    const qint64 droppable =
        keyedNumber(systemFile(folder + QLatin1String("/memory.stat")), droppableKey);
    const qint64 used = usage - std::clamp<qint64>(droppable, 0, usage);
    return std::max<qint64>(0, limit - used);
}

// The smallest room of the cgroup at the path (below the hierarchy's mount) and its ancestors.
qint64 tightestRoom(const QString& mount, QString path, const char* limitFile,
                    const char* usageFile, const QByteArray& droppableKey)
{
    qint64 room = -1;
    for (;;) {
        const qint64 here = cgroupRoom(mount + path, limitFile, usageFile, droppableKey);
        if (here >= 0 && (room < 0 || here < room))
            room = here;
        if (path.isEmpty() || path == QLatin1String("/"))
            return room;
        path.truncate(std::max<qsizetype>(0, path.lastIndexOf(QLatin1Char('/'))));
    }
}

qint64 smaller(qint64 a, qint64 b)
{
    return a < 0 ? b : b < 0 ? a : std::min(a, b);
}

}

qint64 AvailableMemory()
{
    SystemFiles files;
    const QString testRoot = qEnvironmentVariable(kTestRootVariable);
    if (!testRoot.isEmpty()) {
        files.proc = testRoot + QStringLiteral("/proc");
        files.cgroup = testRoot + QStringLiteral("/sys/fs/cgroup");
    }
    return AvailableMemory(files);
}

qint64 AvailableMemory(const SystemFiles& files)
{
    const qint64 kib = keyedNumber(systemFile(files.proc + QStringLiteral("/meminfo")),
                                   QByteArrayLiteral("MemAvailable:"));
    qint64 available = kib < 0 ? -1 : kib * 1024;
    // Each line: hierarchy id, its controllers, the process's cgroup in it. Version 2 has the
    // id 0 and no controllers; it is mounted at the root, or beside version 1 as "unified".
    for (const QByteArray& line :
         systemFile(files.proc + QStringLiteral("/self/cgroup")).split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 3)
            continue;
        const QString path = QString::fromUtf8(line.mid(fields[0].size() + fields[1].size() + 2));
        if (!path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("/..")))
            continue;
        if (fields[0] == "0" && fields[1].isEmpty()) {
            for (const char* mount : {"", "/unified"})
                available =
                    smaller(available,
                            tightestRoom(files.cgroup + QLatin1String(mount), path, "/memory.max",
                                         "/memory.current", QByteArrayLiteral("inactive_file")));
        } else if (fields[1].split(',').contains("memory")) {
            available = smaller(available,
                                tightestRoom(files.cgroup + QStringLiteral("/memory"), path,
                                             "/memory.limit_in_bytes", "/memory.usage_in_bytes",
                                             QByteArrayLiteral("total_inactive_file")));
        }
    }
    return available;
}
}
