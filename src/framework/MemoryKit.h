// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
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

// The memory the system can give this process now without swapping (MemAvailable), in bytes;
// -1 when it does not say.
qint64 AvailableMemory();

}
