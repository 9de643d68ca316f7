// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryKit.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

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

qint64 AvailableMemory()
{
    std::FILE* f = std::fopen("/proc/meminfo", "re");
    if (!f)
        return -1;
    char line[256];
    qint64 kib = -1;
    while (std::fgets(line, sizeof line, f)) {
        long long value = 0;
        if (std::strncmp(line, "MemAvailable:", 13) == 0
            && std::sscanf(line + 13, "%lld", &value) == 1) {
            kib = value;
            break;
        }
    }
    std::fclose(f);
    return kib < 0 ? -1 : kib * 1024;
}

}
