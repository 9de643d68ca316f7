// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchKit.h"
#include "ResidentMemory.h"

#include "document/FileTypes.h"
#include "document/TavlinPortableFormat.h"
#include "framework/FileKit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <thread>

// Memory during the save at close against the memory while the document is open: each run is
// a fresh process (the heap of an earlier run would hide the peak) that loads the document,
// notes its resident memory, resets the kernel's peak and saves. Modes: 0 the save as the
// close runs it (on a worker thread, written while made), 1 all bytes made into one buffer
// first, then written (as saves were made before).
namespace {

void BM_SaveMemoryAtClose(benchmark::State& state)
{
    QTemporaryDir dir(QStringLiteral("/var/tmp/tavlin-bench-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("bench.tavlin"));
    const QByteArray bytes = BenchKit::DocumentBytes(int(state.range(0)));
    FileKit::WriteFileAtomically(path, bytes, QString());
    QList<QByteArray> said;
    for (auto _ : state) {
        QProcess child;
        child.start(
            QCoreApplication::applicationFilePath(),
            {QString::fromLatin1(BenchKit::kSaveMemoryArg), path, QString::number(state.range(1))});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            state.SkipWithError("save failed");
            return;
        }
        said = child.readAllStandardOutput().trimmed().split(' ');
        state.SetIterationTime(said.value(2).toDouble() / 1e3);
    }
    const double open = said.value(0).toDouble();
    const double peak = said.value(1).toDouble();
    state.counters["file_MB"] = double(bytes.size()) / (1 << 20);
    state.counters["open_MB"] = open;
    state.counters["save_peak_MB"] = peak;
    state.counters["peak_over_open"] = open > 0 ? peak / open : 0;
}

}

namespace BenchKit {

int SaveMemoryChild(const char* path, const char* mode)
{
    TavlinPortableFormat doc;
    if (!doc.initWithFile(QString::fromLocal8Bit(path)))
        return 1;
    const QString out = QString::fromLocal8Bit(path) + QStringLiteral(".saved");
    const double open = ResidentMemory::StatusKB("VmRSS") / 1024.0;
    // From here on VmHWM is the peak of the save.
    if (!ResidentMemory::RestartPeak())
        return 1;
    QElapsedTimer timer;
    timer.start();
    bool saved = false;
    if (std::strcmp(mode, "1") == 0) {
        saved = FileKit::WriteFileAtomically(out, doc.documentBytes(),
                                             FileTypes::kTavlinDocumentMacType,
                                             FileTypes::kTavlinDocumentMacCreator);
    } else {
        std::thread worker([&] { saved = doc.writeToFile(out) >= 0; });
        worker.join();
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%.1f %.1f %.3f\n", open, ResidentMemory::StatusKB("VmHWM") / 1024.0, ms);
    return saved ? 0 : 1;
}

}

BENCHMARK(BM_SaveMemoryAtClose)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
