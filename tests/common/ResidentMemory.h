// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QFile>
#include <QList>

// The process's resident memory as the kernel counts it, for tests and benchmarks that measure
// what an operation costs.
namespace ResidentMemory {

// A field of /proc/self/status ("VmRSS", "VmHWM") in kB; -1 when it cannot be read.
inline qint64 StatusKB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Starts a new peak (VmHWM) at the present size; false when the system does not allow it.
inline bool RestartPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

}
