// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <QtGlobal>

// Large buffers that are filled at once (a file read whole, the rows of a long list). Faulting
// their pages in one by one costs more than filling them, above all in a virtual machine.
namespace MemoryKit {

// Below this size a buffer is left to the ordinary page faults.
constexpr qsizetype kLargeBuffer = qsizetype(1) << 21;

// Asks for huge pages behind the buffer (where the system gives them on request) and maps its
// pages in one step before they are written. Only advice: nothing changes where the system
// offers neither, and the buffer's contents are never touched.
void PrepareLargeBuffer(void* data, qsizetype size);

// Where the system describes itself: the process file system and the cgroup file systems.
struct SystemFiles {
    QString proc = QStringLiteral("/proc");
    QString cgroup = QStringLiteral("/sys/fs/cgroup");
};

// The memory the system can give this process now without swapping (MemAvailable) and without
// going past the memory limit of its cgroup or of any cgroup above it (the limit less what is
// used there, page cache that can be dropped not counted), in bytes: the smallest of these;
// -1 when none is said.
qint64 AvailableMemory();
qint64 AvailableMemory(const SystemFiles& files);

// Tests of the whole program put the system's files under a folder of their own by naming it
// here (<value>/proc, <value>/sys/fs/cgroup); no user environment sets it.
inline constexpr char kTestRootVariable[] = "TAVLIN_TEST_SYSTEM_ROOT";
}
