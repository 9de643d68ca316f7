// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/TavlinPortableFormat.h"
#include "framework/FileKit.h"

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

}

// Kinds: 0 foreign "<x>", 1 foreign "<x></x>" (the close tags count as records), 2 items.
BENCHMARK(BM_MemoryPerRecord)
    ->ArgsProduct({{0, 1, 2}, {1000000, 5000000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
