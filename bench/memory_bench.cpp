// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchKit.h"
#include "BenchServices.h"

#include "document/TavlinPortableFormat.h"
#include "framework/FileKit.h"
#include "listwindow/BasicListWindow.h"
#include "listwindow/ToDoListBox.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

// Memory a loaded document holds per record, for files of tiny records: the heap in use while
// the document lives, less what it was before, divided by the number of records. The file's
// own bytes count (the document keeps them); "beyond_file" leaves them out.
namespace {

// Heap bytes in use, small blocks and mapped ones.
double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

enum Kind { Foreign, ForeignAndClose, Items };

QByteArray recordsOf(Kind kind, int n)
{
    switch (kind) {
    case Foreign:
        return QByteArray("<x>").repeated(n);
    case ForeignAndClose:
        return QByteArray("<x></x>").repeated(n / 2);
    case Items:
        break;
    }
    QByteArray items;
    for (int i = 0; i < n; ++i)
        items += "<listitem refnum=\"" + QByteArray::number(1001 + i) + "\">";
    return items;
}

void BM_MemoryPerRecord(benchmark::State& state)
{
    const Kind kind = Kind(state.range(0));
    const int n = int(state.range(1));
    const QByteArray signature = "<tavlinportableformat version=\"1.0\">";
    const QByteArray body = "<document_properties label=\"0\"><list lastrefnum=\"1000\">"
        + recordsOf(kind, n) + "</list><labels lastrefnum=\"1000\">";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tiny.tavlin"));
    FileKit::WriteFileAtomically(path, signature + QByteArray(128 - signature.size(), ' ') + body,
                                 QString());
    double perRecord = 0;
    for (auto _ : state) {
        const double before = heapInUse();
        TavlinPortableFormat doc;
        doc.initWithFile(path);
        perRecord = (heapInUse() - before) / n;
        benchmark::DoNotOptimize(doc.AttributeCount());
    }
    state.counters["bytes_per_record"] = perRecord;
    state.counters["beyond_file"] = perRecord - double(body.size()) / n;
    state.counters["file_MB"] = double(body.size()) / (1 << 20);
}

// What a main window open on a document of n items holds beyond one open on an empty document,
// against the file's size: the heap in use once the list has been painted.
void BM_WindowMemory(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.tavlin"));
    const QString full = dir.filePath(QStringLiteral("full.tavlin"));
    FileKit::WriteFileAtomically(empty, BenchKit::DocumentBytes(0), QString());
    const QByteArray bytes = BenchKit::DocumentBytes(n);
    FileKit::WriteFileAtomically(full, bytes, QString());
    const auto heapWithWindow = [](const QString& path, double& peakRows) {
        const double before = heapInUse();
        auto* w = new BasicListWindow(BenchKit::NoWindowServices());
        w->resize(400, 600);
        w->OpenDocument(path);
        w->show();
        w->MainList->viewport()->repaint();
        const double held = heapInUse() - before;
        peakRows = w->MainList->ListCount() - 1;
        w->hide();
        delete w;
        return held;
    };
    double rows = 0;
    double baseline = 0;
    double held = 0;
    for (auto _ : state) {
        baseline = heapWithWindow(empty, rows);
        held = heapWithWindow(full, rows);
    }
    state.counters["rows"] = rows;
    state.counters["file_MB"] = double(bytes.size()) / (1 << 20);
    state.counters["above_empty_MB"] = (held - baseline) / (1 << 20);
    state.counters["x_file"] = (held - baseline) / double(bytes.size());
}

}

// Kinds: 0 foreign "<x>", 1 foreign "<x></x>" (the close tags count as records), 2 items.
BENCHMARK(BM_MemoryPerRecord)
    ->ArgsProduct({{0, 1, 2}, {1000000, 5000000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowMemory)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
