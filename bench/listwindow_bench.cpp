// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchKit.h"

#include "framework/FileKit.h"
#include "listwindow/BasicListWindow.h"
#include "listwindow/SearchableComboBox.h"
#include "listwindow/ToDoListBox.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

// A document file of n items under three labels, with the given stored filter.
struct WindowDocument {
    WindowDocument(int n, int filter)
    {
        path = dir.filePath(QStringLiteral("bench.tavlin"));
        FileKit::WriteFileAtomically(path, BenchKit::DocumentBytes(n, filter), QString());
    }
    QTemporaryDir dir;
    QString path;
};

// Drops a window without its close steps (nothing is written back).
void discard(BasicListWindow* w)
{
    w->hide();
    delete w;
}

// Opening a document in a new window: load, filter rows, reloads, first paint.
// Arguments: items, stored filter (0 all labels, 1002 one label).
void BM_WindowOpenDocument(benchmark::State& state)
{
    const WindowDocument file(int(state.range(0)), int(state.range(1)));
    int rows = 0;
    for (auto _ : state) {
        auto* w = new BasicListWindow();
        if (!w->OpenDocument(file.path))
            state.SkipWithError("did not open");
        w->MainList->viewport()->repaint();
        rows = w->MainList->ListCount() - 1;
        state.PauseTiming();
        discard(w);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// View > Refresh of an open document: the view's query, the rows, the sort and the repaint.
void BM_WindowReload(benchmark::State& state)
{
    const WindowDocument file(int(state.range(0)), int(state.range(1)));
    auto* w = new BasicListWindow();
    if (!w->OpenDocument(file.path))
        state.SkipWithError("did not open");
    for (auto _ : state) {
        w->ViewRefresh_Action();
        w->MainList->viewport()->repaint();
    }
    state.counters["rows"] = w->MainList->ListCount() - 1;
    state.SetItemsProcessed(state.iterations() * state.range(0));
    discard(w);
}

// A search, from the search timer firing to the repainted list. Argument 1 picks the text:
// 0 a text one item in eight holds, 1 a text only one item holds.
void BM_WindowSearch(benchmark::State& state)
{
    const WindowDocument file(int(state.range(0)), 0);
    auto* w = new BasicListWindow();
    if (!w->OpenDocument(file.path))
        state.SkipWithError("did not open");
    w->SelectLabel->setEditText(state.range(1) == 0 ? QStringLiteral("PASSPORT")
                                                    : QStringLiteral("#12346"));
    w->ReloadTimer->stop();
    for (auto _ : state) {
        w->ReloadTimer_Action();
        w->MainList->viewport()->repaint();
    }
    state.counters["rows"] = w->MainList->ListCount() - 1;
    state.SetItemsProcessed(state.iterations() * state.range(0));
    discard(w);
}

}

BENCHMARK(BM_WindowOpenDocument)
    ->Args({10000, 0})->Args({100000, 0})->Args({100000, 1002})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WindowReload)
    ->Args({10000, 0})->Args({100000, 0})->Args({100000, 1002})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowSearch)
    ->Args({10000, 0})->Args({100000, 0})->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
