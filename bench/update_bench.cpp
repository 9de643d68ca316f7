// SPDX-License-Identifier: GPL-3.0-or-later
// The update check against a server that sends an answer without end, as fast as it can:
// the memory it costs and how long until "No Update Found." shows.
#include "BenchKit.h"
#include "ResidentMemory.h"
#include "LocalHttpServer.h"

#include "appkit/MakerSite.h"
#include "help/Check4UpdateThread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

// Runs the event loop until done() holds or ms have passed; whether it holds.
template <class Done>
bool waitFor(Done done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Runs one check and answers its message; the message's text, empty when none came.
QString checkOnce()
{
    Check4UpdateThread::Start(AppVersion{1, 2, 3});
    QMessageBox* box = nullptr;
    waitFor([&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); },
            60000);
    const QString text = box ? box->text() : QString();
    if (box)
        box->close();
    waitFor([] { return Check4UpdateThread::Running() == nullptr; }, 60000);
    return text;
}

void BM_UpdateCheckEndlessAnswer(benchmark::State& state)
{
    LocalHttpServer server;
    MakerSite::SetHome(server.site());
    // What any message costs (fonts, style) is paid before the measure.
    server.setBody(QByteArray());
    checkOnce();
    server.setMode(LocalHttpServer::Mode(state.range(0)));
    double grown = 0;
    for (auto _ : state) {
        const double before = ResidentMemory::StatusKB("VmRSS") / 1024.0;
        // Without a fresh peak the figure would be the whole process's.
        if (!ResidentMemory::RestartPeak()) {
            state.SkipWithError("the peak of resident memory cannot be restarted here");
            break;
        }
        QElapsedTimer timer;
        timer.start();
        if (checkOnce() != Check4UpdateThread::NoUpdateText()) {
            state.SkipWithError("the check did not end with its message");
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        grown = ResidentMemory::StatusKB("VmHWM") / 1024.0 - before;
    }
    state.counters["peak_growth_MB"] = grown;
    state.counters["server_sent_MB"] = double(server.bytesSent()) / (1 << 20);
    MakerSite::SetHome(QUrl());
}

}

// Modes: the answer without a length, and chunked.
BENCHMARK(BM_UpdateCheckEndlessAnswer)
    ->Arg(LocalHttpServer::Endless)
    ->Arg(LocalHttpServer::EndlessChunked)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
