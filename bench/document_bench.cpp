#include "BenchKit.h"

#include "document/TavlinPortableFormat.h"
#include "framework/FileKit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// A temporary folder holding the document file of n items.
struct DocumentFile {
    explicit DocumentFile(int n) : bytes(BenchKit::DocumentBytes(n))
    {
        path = dir.filePath(QStringLiteral("bench.tavlin"));
        FileKit::WriteFileAtomically(path, bytes, QString());
    }
    std::shared_ptr<TavlinPortableFormat> load() const
    {
        auto doc = std::make_shared<TavlinPortableFormat>();
        doc->initWithFile(path);
        return doc;
    }
    QTemporaryDir dir;
    QByteArray bytes;
    QString path;
};

void BM_DocumentLoad(benchmark::State& state)
{
    const DocumentFile file(int(state.range(0)));
    for (auto _ : state) {
        auto doc = file.load();
        benchmark::DoNotOptimize(doc->getTavlinItemCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * file.bytes.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The first load in a fresh process: the heap grows and every page is touched for the first
// time, which the repeated loads above do not see. Each iteration runs this program again.
void BM_DocumentLoadCold(benchmark::State& state)
{
    const DocumentFile file(int(state.range(0)));
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(BenchKit::kColdLoadArg), file.path});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            state.SkipWithError("cold load failed");
            break;
        }
        state.SetIterationTime(child.readAllStandardOutput().trimmed().toDouble() / 1e9);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * file.bytes.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Destroying a loaded document on its own.
void BM_DocumentTeardown(benchmark::State& state)
{
    const DocumentFile file(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = file.load();
        state.ResumeTiming();
        doc.reset();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DocumentSave(benchmark::State& state)
{
    const DocumentFile file(int(state.range(0)));
    auto doc = file.load();
    for (auto _ : state) {
        if (!doc->saveToFile())
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * file.bytes.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ItemsForLabel(benchmark::State& state)
{
    const DocumentFile file(int(state.range(0)));
    auto doc = file.load();
    for (auto _ : state) {
        const auto items = doc->getTavlinItemsForLabel(1002, false);
        benchmark::DoNotOptimize(items.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A text that few items hold, so every attribute of nearly every item is looked at.
void BM_ItemsForSearch(benchmark::State& state)
{
    const DocumentFile file(int(state.range(0)));
    auto doc = file.load();
    const QString text = QStringLiteral("passport");
    for (auto _ : state) {
        const auto items = doc->getTavlinItemsForSearch(text, true);
        benchmark::DoNotOptimize(items.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Creating n items one after another in a new document: each takes the next reference
// number, which must not cost a walk over the items made before it.
void BM_CreateItems(benchmark::State& state)
{
    for (auto _ : state) {
        TavlinPortableFormat doc;
        doc.initWithDefaults();
        for (int i = 0; i < state.range(0); ++i)
            benchmark::DoNotOptimize(doc.createNewListItem(QStringLiteral("item")));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}

namespace BenchKit {

int ColdLoadChild(const char* path)
{
    QElapsedTimer timer;
    timer.start();
    TavlinPortableFormat doc;
    const bool loaded = doc.initWithFile(QString::fromLocal8Bit(path));
    const qint64 ns = timer.nsecsElapsed();
    if (!loaded || doc.getTavlinItemCount() < 0)
        return 1;
    std::printf("%lld\n", static_cast<long long>(ns));
    return 0;
}

}

BENCHMARK(BM_CreateItems)->Arg(1000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentLoadCold)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentTeardown)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentSave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsForLabel)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsForSearch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
