// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestKit.h"
#include "framework/MemoryKit.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// One mebibyte in bytes; the cases write limits and usages as multiples of it, so each expected
// room reads as a whole number of MiB.
constexpr qint64 kMiB = qint64(1) << 20;
// A fake meminfo with MemTotal, MemFree and Buffers beside MemAvailable: the cases without a
// tighter cgroup expect the MemAvailable figure and not any of the others.
const QByteArray kMeminfo = "MemTotal:       16777216 kB\nMemFree:         1048576 kB\n"
                            "MemAvailable:    8388608 kB\nBuffers:           1024 kB\n";
// MemAvailable turned from kB into bytes: 8388608 × 1024 = 8 GiB.
constexpr qint64 kMemAvailable = qint64(8388608) * 1024;

// A byte count as the cgroup files hold it, in decimal digits ending in a newline, e.g. 262144000
// for 250 MiB.
QByteArray bytes(qint64 n)
{
    return QByteArray::number(n) + '\n';
}

}

// What a document may take: the smallest of what the system has available and the room under
// the memory limit of the process's cgroup and of every cgroup above it, for both versions of
// cgroups; a cgroup without a limit, or whose files are missing, limits nothing.
TEST(AvailableMemory, TheTightestOfTheSystemAndTheCgroupsCounts)
{
    using Files = std::vector<std::pair<const char*, QByteArray>>;
    // One scenario: the files to lay out under a temporary root and the exact room AvailableMemory
    // must report for them.
    struct Case {
        const char* name;
        // Relative paths starting with "proc/" or "sys/fs/cgroup/", matching the two folders the
        // loop hands to SystemFiles.
        Files files; // under the fake root
        // Bytes the document may take, or -1 when neither meminfo nor any cgroup file is present.
        qint64 expected;
    };
    // Worked examples. Page cache: a 250 MiB limit with 240 MiB used and 100 MiB inactive_file
    // gives 110 MiB. The v1 stat: 300 − 120 + 20 MiB of total_inactive_file, not the 1 of
    // inactive_file, gives 200 MiB. Nested v2: 64 − 60 = 4 MiB beats the 1024 − 100 above. Usage
    // over the limit gives 0, never a negative room. A v1 limit of 9223372036854771712 leaves the
    // figure above it or MemAvailable in force.
    const Case cases[] = {
        {"no cgroup said", {{"proc/meminfo", kMeminfo}}, kMemAvailable},
        {"nothing said", {}, -1},
        {"v2, at the root (no limit there)",
         {{"proc/meminfo", kMeminfo}, {"proc/self/cgroup", "0::/\n"}},
         kMemAvailable},
        {"v2, a limit on the process's cgroup",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/user.slice/app\n"},
          {"sys/fs/cgroup/user.slice/app/memory.max", bytes(250 * kMiB)},
          {"sys/fs/cgroup/user.slice/app/memory.current", bytes(100 * kMiB)}},
         150 * kMiB},
        {"v2, \"max\" here, a limit above",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/user.slice/app\n"},
          {"sys/fs/cgroup/user.slice/app/memory.max", "max\n"},
          {"sys/fs/cgroup/user.slice/app/memory.current", bytes(10 * kMiB)},
          {"sys/fs/cgroup/user.slice/memory.max", bytes(300 * kMiB)},
          {"sys/fs/cgroup/user.slice/memory.current", bytes(200 * kMiB)}},
         100 * kMiB},
        {"v2, the process's own limit tighter than the one above",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/a/b/c\n"},
          {"sys/fs/cgroup/a/b/c/memory.max", bytes(64 * kMiB)},
          {"sys/fs/cgroup/a/b/c/memory.current", bytes(60 * kMiB)},
          {"sys/fs/cgroup/a/memory.max", bytes(1024 * kMiB)},
          {"sys/fs/cgroup/a/memory.current", bytes(100 * kMiB)}},
         4 * kMiB},
        {"v2, page cache that can be dropped is room",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/app\n"},
          {"sys/fs/cgroup/app/memory.max", bytes(250 * kMiB)},
          {"sys/fs/cgroup/app/memory.current", bytes(240 * kMiB)},
          {"sys/fs/cgroup/app/memory.stat",
           "anon 10485760\nfile 230686720\nactive_file 10485760\ninactive_file "
               + QByteArray::number(100 * kMiB) + "\n"}},
         110 * kMiB},
        {"v2, more used than the limit",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/app\n"},
          {"sys/fs/cgroup/app/memory.max", bytes(100 * kMiB)},
          {"sys/fs/cgroup/app/memory.current", bytes(101 * kMiB)}},
         0},
        {"v2, a limit larger than the system has",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/app\n"},
          {"sys/fs/cgroup/app/memory.max", bytes(64 * 1024 * kMiB)},
          {"sys/fs/cgroup/app/memory.current", bytes(kMiB)}},
         kMemAvailable},
        {"v2 beside v1, mounted as \"unified\"",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "1:name=systemd:/app\n0::/app\n"},
          {"sys/fs/cgroup/unified/app/memory.max", bytes(50 * kMiB)},
          {"sys/fs/cgroup/unified/app/memory.current", bytes(20 * kMiB)}},
         30 * kMiB},
        {"v2, the usage file missing",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/app\n"},
          {"sys/fs/cgroup/app/memory.max", bytes(50 * kMiB)}},
         kMemAvailable},
        {"v2, the cgroup's folder missing",
         {{"proc/meminfo", kMeminfo}, {"proc/self/cgroup", "0::/gone/app\n"}},
         kMemAvailable},
        {"v1, a limit",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "5:cpu,cpuacct:/\n4:memory:/docker/abc\n0::/\n"},
          {"sys/fs/cgroup/memory/docker/abc/memory.limit_in_bytes", bytes(300 * kMiB)},
          {"sys/fs/cgroup/memory/docker/abc/memory.usage_in_bytes", bytes(120 * kMiB)},
          {"sys/fs/cgroup/memory/docker/abc/memory.stat",
           "cache 1048576\ninactive_file 1\ntotal_inactive_file " + QByteArray::number(20 * kMiB)
               + "\n"}},
         200 * kMiB},
        {"v1, a tighter limit above",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "4:memory:/docker/abc\n"},
          {"sys/fs/cgroup/memory/docker/abc/memory.limit_in_bytes", bytes(9223372036854771712)},
          {"sys/fs/cgroup/memory/docker/abc/memory.usage_in_bytes", bytes(120 * kMiB)},
          {"sys/fs/cgroup/memory/docker/memory.limit_in_bytes", bytes(200 * kMiB)},
          {"sys/fs/cgroup/memory/docker/memory.usage_in_bytes", bytes(150 * kMiB)}},
         50 * kMiB},
        {"v1, no limit",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "4:memory:/\n"},
          {"sys/fs/cgroup/memory/memory.limit_in_bytes", bytes(9223372036854771712)},
          {"sys/fs/cgroup/memory/memory.usage_in_bytes", bytes(7 * 1024 * kMiB)}},
         kMemAvailable},
        {"no MemAvailable, a cgroup limit",
         {{"proc/self/cgroup", "0::/app\n"},
          {"sys/fs/cgroup/app/memory.max", bytes(50 * kMiB)},
          {"sys/fs/cgroup/app/memory.current", bytes(20 * kMiB)}},
         30 * kMiB},
    };
    // The cases are independent. Each builds its own tree, and the expected value depends only on
    // that case's files.
    for (const Case& c : cases) {
        // Puts the case's name in every failure message from this iteration.
        SCOPED_TRACE(c.name);
        // A fresh temporary root per case, removed when it goes out of scope, so no file from one
        // case is seen by the next.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        for (const auto& [path, content] : c.files) {
            const QString file = root.filePath(QLatin1String(path));
            // The folders of a nested path such as sys/fs/cgroup/a/b/c must exist before the file
            // inside them is written.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
            ASSERT_TRUE(TestKit::writeBytes(file, content));
        }
        // Points the reader at the fake tree instead of the real system folders. The "unified" and
        // "memory" subfolders are not named here: the v2-beside-v1 and v1 cases rely on
        // AvailableMemory finding them under this cgroup root.
        MemoryKit::SystemFiles files;
        files.proc = root.filePath(QStringLiteral("proc"));
        files.cgroup = root.filePath(QStringLiteral("sys/fs/cgroup"));
        // An exact byte comparison, so any rounding or unit slip between kB, bytes and MiB fails
        // the case.
        EXPECT_EQ(MemoryKit::AvailableMemory(files), c.expected);
    }
}
