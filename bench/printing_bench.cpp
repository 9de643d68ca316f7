// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchKit.h"

#include "document/TavlinPortableFormat.h"
#include "controls/QZListBox.h"
#include "printing/PrintComposition.h"
#include "printing/PrintWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <functional>

namespace {

// The rows and labels of a document of n items, as the main window hands them over.
struct PrintSource {
    explicit PrintSource(int n)
    {
        doc->ParseDocument(QString::fromUtf8(BenchKit::DocumentBytes(n).mid(128)));
        const auto items = doc->getTavlinItemsForLabel(0, true);
        for (int i = 0; i < items.size(); ++i)
            rows.insert(i, items.at(i));
        labels = doc->getLabelList();
    }
    std::shared_ptr<TavlinPortableFormat> doc = std::make_shared<TavlinPortableFormat>();
    PrintComposition::RowStore rows;
    PrintComposition::LabelList labels;
};

// Building the blocks and laying every page out from nothing, as opening the print window
// does. Arguments: items, folded.
void BM_PrintLayout(benchmark::State& state)
{
    const PrintSource source(int(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        auto composition = std::make_unique<PrintComposition>();
        composition->buildBlocks(source.rows, source.labels, true, QStringLiteral("Bench"),
                                 QStringLiteral("Monday, 1 March 2010"), QString());
        composition->changeFont(QStringLiteral("System"), 0);
        composition->layOut(state.range(1) != 0, false);
        pages = composition->pageCount();
        state.PauseTiming();
        composition.reset();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Laying the same blocks out again after a setting changed (layout or font size).
// Arguments: items, 0 = toggle folded, 1 = change the size offset, 2 = a new page title (the
// items' heights are reused).
void BM_PrintRelayout(benchmark::State& state)
{
    const PrintSource source(int(state.range(0)));
    PrintComposition composition;
    composition.buildBlocks(source.rows, source.labels, true, QStringLiteral("Bench"),
                            QStringLiteral("Monday, 1 March 2010"), QString());
    composition.changeFont(QStringLiteral("System"), 0);
    composition.layOut(false, false);
    bool folded = false;
    int32_t offset = 0;
    for (auto _ : state) {
        if (state.range(1) == 0)
            folded = !folded;
        else if (state.range(1) == 1)
            composition.changeFont(QStringLiteral("System"), offset = (offset + 1) % 3);
        else
            composition.setHeaderTexts(QStringLiteral("Title %1").arg(++offset), QString(),
                                       QString());
        composition.layOut(folded, false);
    }
    state.counters["pages"] = composition.pageCount();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One page picture for the preview.
void BM_PrintRenderPage(benchmark::State& state)
{
    const PrintSource source(1000);
    PrintComposition composition;
    composition.buildBlocks(source.rows, source.labels, true, QStringLiteral("Bench"),
                            QStringLiteral("Monday, 1 March 2010"), QString());
    composition.changeFont(QStringLiteral("System"), 0);
    composition.layOut(state.range(0) != 0, true);
    int page = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(composition.renderPage(page));
        page = (page + 1) % composition.pageCount();
    }
}

// Opening the print window: blocks, the first layout, the window and its first preview row.
void BM_PrintWindowOpen(benchmark::State& state)
{
    const PrintSource source(int(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        auto* window = new PrintWindow();
        window->Document = source.doc;
        window->setup(source.rows, source.labels);
        window->PreviewBox->viewport()->repaint();
        pages = int(window->Pages().size());
        state.PauseTiming();
        window->hide();
        delete window;
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
}

// This thread's CPU time in nanoseconds: on a busy machine the wall time between two turns of
// the event loop also counts the time the thread waited for a processor.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The longest gaps between two turns of the event loop: wall time and this thread's CPU time.
struct Gaps {
    double wallMs = 0;
    double cpuMs = 0;
    void take(const Gaps& o)
    {
        wallMs = std::max(wallMs, o.wallMs);
        cpuMs = std::max(cpuMs, o.cpuMs);
    }
};

// Runs the event loop until done() holds, with a heartbeat that fires on every turn of the
// loop; answers the longest gaps between two beats (the longest the window could not answer
// input), counted from the moments given.
Gaps runUntil(const std::function<bool()>& done, QElapsedTimer& clock, qint64 since,
              qint64 sinceCpu, int limitMs)
{
    qint64 last = since;
    qint64 lastCpu = sinceCpu;
    Gaps longest;
    QEventLoop loop;
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        longest.take({double(now - last) / 1e6, double(cpu - lastCpu) / 1e6});
        last = now;
        lastCpu = cpu;
        if (done() || clock.elapsed() > limitMs)
            loop.quit();
    });
    beat.start();
    loop.exec();
    return longest;
}

// A setting changed in an open print window: how long the window stops answering at most
// (max_block_ms; max_block_cpu_ms counts only the main thread's own work) until the new
// preview is complete (the iteration's time). Arguments: items,
// 0 = toggle full page / folded, 1 = size offset up or down (every block measured again).
void BM_PrintWindowSettingChange(benchmark::State& state)
{
    const PrintSource source(int(state.range(0)));
    PrintWindow window;
    window.Document = source.doc;
    window.setup(source.rows, source.labels);
    QElapsedTimer clock;
    clock.start();
    runUntil([&] { return !window.isLayingOut(); }, clock, clock.nsecsElapsed(), threadCpuNs(),
             600000);
    Gaps longest;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        const qint64 since = clock.nsecsElapsed();
        const qint64 sinceCpu = threadCpuNs();
        if (state.range(1) == 0)
            (flip ? window.FoldedPageBtn : window.FullPageBtn)->click();
        else if (flip)
            window.LittleArrows1_Up();
        else
            window.LittleArrows1_Down();
        longest.take(
            runUntil([&] { return !window.isLayingOut(); }, clock, since, sinceCpu, 600000));
    }
    state.counters["max_block_ms"] = longest.wallMs;
    state.counters["max_block_cpu_ms"] = longest.cpuMs;
    state.counters["pages"] = double(window.Pages().size());
    window.hide();
}

// Opening the print window until its first page is drawn in the preview (the iteration's
// time), and the longest the application stops answering meanwhile (max_block_ms, counted
// from the print request). Argument: items.
void BM_PrintWindowFirstPage(benchmark::State& state)
{
    const PrintSource source(int(state.range(0)));
    Gaps longest;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        const qint64 start = clock.nsecsElapsed();
        const qint64 startCpu = threadCpuNs();
        auto* window = new PrintWindow();
        window->Document = source.doc;
        window->setup(source.rows, source.labels);
        longest.take(runUntil(
            [&] {
                return window->PreviewBox->ListCount() > 0 && window->PreviewPicturesHeld() > 0;
            },
            clock, start, startCpu, 60000));
        state.PauseTiming();
        runUntil([&] { return !window->isLayingOut(); }, clock, clock.nsecsElapsed(), threadCpuNs(),
                 600000);
        window->hide();
        delete window;
        state.ResumeTiming();
    }
    state.counters["max_block_ms"] = longest.wallMs;
    state.counters["max_block_cpu_ms"] = longest.cpuMs;
}

}

BENCHMARK(BM_PrintLayout)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintRelayout)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintRenderPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintWindowOpen)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintWindowSettingChange)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Iterations(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintWindowFirstPage)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
