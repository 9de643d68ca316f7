// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchKit.h"
#include "BenchServices.h"

#include "framework/FileKit.h"
#include "listwindow/BasicListWindow.h"
#include "listwindow/SearchableComboBox.h"
#include "listwindow/ToDoListBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <malloc.h>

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
        auto* w = new BasicListWindow(BenchKit::NoWindowServices());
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
    auto* w = new BasicListWindow(BenchKit::NoWindowServices());
    if (!w->OpenDocument(file.path))
        state.SkipWithError("did not open");
    for (auto _ : state) {
        w->Commands().ViewRefresh_Action();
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
    auto* w = new BasicListWindow(BenchKit::NoWindowServices());
    if (!w->OpenDocument(file.path))
        state.SkipWithError("did not open");
    w->Filter().SelectLabel->setEditText(state.range(1) == 0 ? QStringLiteral("PASSPORT")
                                                             : QStringLiteral("#12346"));
    w->Filter().ReloadTimer->stop();
    for (auto _ : state) {
        w->Filter().ReloadTimer_Action();
        w->MainList->viewport()->repaint();
    }
    state.counters["rows"] = w->MainList->ListCount() - 1;
    state.SetItemsProcessed(state.iterations() * state.range(0));
    discard(w);
}

// --- edits at the list: each against the same edit on a short list -------------------------------

// A window open on n items, shown, with a viewport the rows can be clicked in. It waits for the
// window to be exposed: before that a repaint paints nothing, and the edits would be timed
// without the painting the user waits for.
BasicListWindow* openShown(const WindowDocument& file)
{
    auto* w = new BasicListWindow(BenchKit::NoWindowServices());
    if (!w->OpenDocument(file.path))
        return w;
    w->resize(400, 600);
    w->show();
    QElapsedTimer waited;
    waited.start();
    while (!(w->windowHandle() && w->windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::processEvents();
    w->MainList->viewport()->repaint();
    return w;
}

void sendMouse(QWidget* vp, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent ev(type, QPointF(pos), QPointF(vp->mapToGlobal(pos)),
                   type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                   Qt::NoModifier);
    QApplication::sendEvent(vp, &ev);
}

void sendKey(QWidget* to, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(to, &release);
}

// Heap bytes in use, small blocks and mapped ones.
double heapNow()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

// Ctrl+Delete on the top row (no question), to the repainted list. A window whose list has
// shrunk to half is opened afresh, untimed.
void BM_WindowDeleteTopItem(benchmark::State& state)
{
    const int n = int(state.range(0));
    const WindowDocument file(n, 0);
    BasicListWindow* w = openShown(file);
    for (auto _ : state) {
        if (w->MainList->ListCount() - 1 < std::max(1, n / 2)) {
            state.PauseTiming();
            discard(w);
            w = openShown(file);
            state.ResumeTiming();
        }
        w->MainList->SetListIndex(0);
        sendKey(w->MainList, Qt::Key_Delete, Qt::ControlModifier);
        w->MainList->viewport()->repaint();
    }
    state.counters["rows"] = w->MainList->ListCount() - 1;
    discard(w);
}

// A row dragged from one row to another with the mouse and dropped, to the repainted list.
void dragRow(BasicListWindow* w, int from, int to)
{
    QWidget* vp = w->MainList->viewport();
    const auto textPoint = [&](int row) {
        const QRect r = w->MainList->visualRect(w->MainList->model()->index(row, 0));
        return QPoint(r.left() + r.width() / 2, r.center().y());
    };
    const QPoint a = textPoint(from);
    const QPoint b = textPoint(to);
    sendMouse(vp, QEvent::MouseButtonPress, a, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        sendMouse(vp, QEvent::MouseMove, a + (b - a) * i / 4, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, b, Qt::NoButton);
    vp->repaint();
}

// A row dragged two rows down and the next drag moving it back, over and over.
// heap_per_drag: what the heap grew by per drag.
void BM_WindowDragRow(benchmark::State& state)
{
    const WindowDocument file(int(state.range(0)), 0);
    BasicListWindow* w = openShown(file);
    bool down = true;
    const double before = heapNow();
    for (auto _ : state) {
        dragRow(w, down ? 1 : 3, down ? 3 : 1);
        down = !down;
    }
    state.counters["heap_per_drag"] = (heapNow() - before) / double(state.iterations());
    discard(w);
}

// The first drag after opening, each on a window opened afresh (untimed). Completed items are
// hidden, so no row's number is its place. heap_per_drag: what the heap kept per drag.
void BM_WindowFirstDragRow(benchmark::State& state)
{
    const WindowDocument file(int(state.range(0)), 0);
    double kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BasicListWindow* w = openShown(file);
        malloc_trim(0);
        const double before = heapNow();
        state.ResumeTiming();
        dragRow(w, 1, 3);
        state.PauseTiming();
        kept += heapNow() - before;
        discard(w);
        state.ResumeTiming();
    }
    state.counters["heap_per_drag"] = kept / double(state.iterations());
}

// Space on a selected row ticks it, and again unticks it, to the repainted list.
void BM_WindowTickItem(benchmark::State& state)
{
    const WindowDocument file(int(state.range(0)), 0);
    BasicListWindow* w = openShown(file);
    w->MainList->SetListIndex(1);
    for (auto _ : state) {
        sendKey(w->MainList, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        w->MainList->viewport()->repaint();
    }
    discard(w);
}

// An item typed into the new-item row and committed with Return, to the repainted list.
void BM_WindowAddItem(benchmark::State& state)
{
    const WindowDocument file(int(state.range(0)), 0);
    BasicListWindow* w = openShown(file);
    for (auto _ : state) {
        w->MainList->EditCell(w->MainList->ListCount() - 1);
        if (QLineEdit* line = w->MainList->ActiveCell()) {
            line->setText(QStringLiteral("New thing"));
            sendKey(line, Qt::Key_Return, Qt::NoModifier);
        }
        w->MainList->viewport()->repaint();
    }
    state.counters["rows"] = w->MainList->ListCount() - 1;
    discard(w);
}

// A label chosen in "Show:", to the repainted list; turns go between two labels.
void BM_WindowChooseLabel(benchmark::State& state)
{
    const WindowDocument file(int(state.range(0)), 0);
    BasicListWindow* w = openShown(file);
    int turn = 0;
    for (auto _ : state) {
        w->Filter().SelectLabel->setCurrentIndex(1 + (turn++ & 1));
        w->MainList->viewport()->repaint();
    }
    state.counters["rows"] = w->MainList->ListCount() - 1;
    discard(w);
}

}

BENCHMARK(BM_WindowDeleteTopItem)
    ->Arg(10)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_WindowDragRow)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_WindowFirstDragRow)
    ->Arg(10)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_WindowTickItem)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_WindowAddItem)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_WindowChooseLabel)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_WindowOpenDocument)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1002})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_WindowReload)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1002})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowSearch)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
