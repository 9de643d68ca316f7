// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchKit.h"

#include "document/StreamOut.h"
#include "document/TavlinPortableFormat.h"
#include "framework/FileKit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <functional>
#include <unistd.h>

namespace {

// Where a benchmark's files go: 0 the default temporary folder, 1 a folder on a disk
// (/var/tmp), 2 memory (/dev/shm, tmpfs). `stat -f -c %T` names the file system.
QString folderFor(int where)
{
    switch (where) {
    case 1:
        return QStringLiteral("/var/tmp/tavlin-bench-XXXXXX");
    case 2:
        return QStringLiteral("/dev/shm/tavlin-bench-XXXXXX");
    default:
        return QDir::tempPath() + QStringLiteral("/tavlin-bench-XXXXXX");
    }
}

// A temporary folder holding the document file of n items.
struct DocumentFile {
    explicit DocumentFile(int n, int where = 0)
        : dir(folderFor(where)), bytes(BenchKit::DocumentBytes(n))
    {
        path = dir.filePath(QStringLiteral("bench.tavlin"));
        FileKit::WriteFileAtomically(path, bytes, QString());
    }
    // The file as if written just now, where its times cannot tell a rewrite that follows
    // within their tick (a sync tool or the last quit wrote it): its bytes are compared.
    bool freshen() const
    {
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0) == 0;
    }
    // The file as if written an hour ago, so that its times tell any later write: its change
    // time cannot be set back, so this waits until that is older than the coarsest tick.
    bool age() const
    {
        const QByteArray name = QFile::encodeName(path);
        timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
        if (::utimensat(AT_FDCWD, name.constData(), times, 0) != 0)
            return false;
        struct stat info {};
        if (::stat(name.constData(), &info) != 0)
            return false;
        while (::time(nullptr) <= info.st_ctim.tv_sec + 3)
            ::usleep(100 * 1000);
        return true;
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

// Loading a file written just now (BM_DocumentLoad/n: what a user meets on quitting and
// starting again at once) and one written long ago (BM_DocumentLoad/aged/n): the first must
// cost next to nothing more.
void loadDocument(benchmark::State& state, bool aged)
{
    const DocumentFile file(int(state.range(0)));
    if (aged && !file.age()) {
        state.SkipWithError("could not age the file");
        return;
    }
    for (auto _ : state) {
        if (!aged) {
            state.PauseTiming();
            const bool fresh = file.freshen();
            state.ResumeTiming();
            if (!fresh) {
                state.SkipWithError("could not touch the file");
                break;
            }
        }
        auto doc = file.load();
        benchmark::DoNotOptimize(doc->getTavlinItemCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * file.bytes.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DocumentLoad(benchmark::State& state)
{
    loadDocument(state, false);
}

void BM_DocumentLoadAged(benchmark::State& state)
{
    loadDocument(state, true);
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

// Making the file's bytes from the records, without writing them.
void BM_DocumentBytes(benchmark::State& state)
{
    const DocumentFile file(int(state.range(0)));
    auto doc = file.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(doc->documentBytes().size());
    state.SetBytesProcessed(int64_t(state.iterations()) * file.bytes.size());
}

// The reference every save is measured against: the bytes written with write, fdatasync and
// rename, nothing more.
bool rawWrite(const QByteArray& bytes, const QByteArray& to)
{
    const QByteArray temporary = to + ".tmp";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    qsizetype done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    const bool written = fd >= 0 && done == bytes.size() && ::fdatasync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return written && ::rename(temporary.constData(), to.constData()) == 0;
}

// Runs step and then the raw write of the same bytes on each iteration; the step is the timed
// part. Reports the raw write's mean as raw_ms and the raw time over the step's under ratio.
void timeAgainstRawWrite(benchmark::State& state, const QByteArray& bytes, const QByteArray& raw,
                         const char* ratio, const std::function<bool()>& step)
{
    double stepNs = 0;
    double rawNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const bool done = step();
        const qint64 stepTime = timer.nsecsElapsed();
        timer.restart();
        if (!done || !rawWrite(bytes, raw)) {
            state.SkipWithError(done ? "raw write failed" : "save failed");
            break;
        }
        const qint64 rawTime = timer.nsecsElapsed();
        state.SetIterationTime(double(stepTime) / 1e9);
        stepNs += double(stepTime);
        rawNs += double(rawTime);
    }
    if (state.iterations() > 0 && stepNs > 0) {
        state.counters["raw_ms"] = rawNs / double(state.iterations()) / 1e6;
        state.counters[ratio] = rawNs / stepNs;
    }
}

// Saving against the disk's own speed, side by side: each iteration saves the document (bytes
// made from the records and written as they are made), then writes the same bytes with write,
// fdatasync and rename. Timed: the save; raw_ms: the raw write; save_vs_raw: raw time over save
// time (1 means the save is as fast as the raw write). Second argument: the folder (see
// folderFor: 1 a disk, 2 tmpfs).
void BM_DocumentSaveVsRawWrite(benchmark::State& state)
{
    const DocumentFile file(int(state.range(0)), int(state.range(1)));
    if (!file.dir.isValid()) {
        state.SkipWithError("no such folder");
        return;
    }
    auto doc = file.load();
    const QByteArray bytes = doc->documentBytes();
    const QByteArray raw = QFile::encodeName(file.dir.filePath(QStringLiteral("raw.tavlin")));
    timeAgainstRawWrite(state, bytes, raw, "save_vs_raw", [&] { return doc->saveToFile(); });
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

// The walk over the elements alone: the list's stream made in pieces that are dropped, so
// neither a copy of the bytes taken as they lie nor a write is timed.
void BM_DocumentWalk(benchmark::State& state)
{
    struct Drop : StreamOut::Target {
        bool take(QByteArray& buffer) override
        {
            bytes += buffer.size();
            return true;
        }
        bool takeStored(QByteArrayView stored) override
        {
            bytes += stored.size();
            return true;
        }
        qint64 bytes = 0;
    };
    const DocumentFile file(int(state.range(0)));
    auto doc = file.load();
    for (auto _ : state) {
        Drop drop;
        StreamOut out(drop, StreamWriteSteps().chunk);
        doc->getTavlinList()->WriteStream(out);
        out.finish();
        benchmark::DoNotOptimize(drop.bytes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The save's parts against the raw write, each iteration both side by side (see
// BM_DocumentSaveVsRawWrite). Third argument: 0 the same raw write again (the noise floor),
// 1 the bytes in one write through FileKit::AtomicFile, 2 the same in pieces of 1 MiB, 3 the
// document written on the calling thread alone, 4 the save as the close runs it, 5 the
// document made on the calling thread and written on a second one from the first byte.
void BM_SaveStepsVsRawWrite(benchmark::State& state)
{
    const DocumentFile file(int(state.range(0)), int(state.range(1)));
    if (!file.dir.isValid()) {
        state.SkipWithError("no such folder");
        return;
    }
    auto doc = file.load();
    const QByteArray bytes = doc->documentBytes();
    const QByteArray raw = QFile::encodeName(file.dir.filePath(QStringLiteral("raw.tavlin")));
    const int mode = int(state.range(2));
    timeAgainstRawWrite(state, bytes, raw, "vs_raw", [&] {
        switch (mode) {
        case 0:
            return rawWrite(bytes, QFile::encodeName(file.path));
        case 1:
        case 2: {
            FileKit::AtomicFile out(file.path, QString());
            const qsizetype piece = mode == 1 ? bytes.size() : qsizetype(1) << 20;
            bool done = true;
            for (qsizetype at = 0; done && at < bytes.size(); at += piece)
                done = out.write(
                    QByteArrayView(bytes.constData() + at, std::min(piece, bytes.size() - at)));
            return done && out.commit();
        }
        case 3:
        case 5: {
            StreamWriteSteps steps;
            steps.overlap = mode == 5;
            steps.directCopies = 0;
            return doc->writeToFile(file.path, steps) >= 0;
        }
        default:
            return doc->saveToFile();
        }
    });
}

// The close's look at the file, whether another program changed it since it was read, against
// the raw write of the same bytes (see BM_DocumentSaveVsRawWrite). Second argument: 0 the
// file was written just before it was read, so its bytes are compared; 1 it was written long
// before. Timed: the look; check_vs_raw: its time over the raw write's.
void BM_CloseCheckVsRawWrite(benchmark::State& state)
{
    const DocumentFile file(int(state.range(0)));
    const bool aged = state.range(1) != 0;
    if (aged && !file.age()) {
        state.SkipWithError("could not age the file");
        return;
    }
    auto doc = file.load();
    const QByteArray bytes = doc->documentBytes();
    const QByteArray raw = QFile::encodeName(file.dir.filePath(QStringLiteral("raw.tavlin")));
    timeAgainstRawWrite(state, bytes, raw, "raw_vs_check",
                        [&] { return doc->fileUnchangedOnDisk(); });
    if (state.counters.find("raw_vs_check") != state.counters.end())
        state.counters["check_vs_raw"] = 1.0 / state.counters["raw_vs_check"];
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
BENCHMARK(BM_DocumentLoadAged)
    ->Name("BM_DocumentLoad/aged")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentLoadCold)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentTeardown)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentSave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentBytes)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentSaveVsRawWrite)
    ->ArgsProduct({{10000, 100000}, {1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseCheckVsRawWrite)
    ->ArgsProduct({{100000}, {0, 1}})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentWalk)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveStepsVsRawWrite)
    ->ArgsProduct({{100000}, {1, 2}, {0, 1, 2, 3, 4, 5}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsForLabel)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsForSearch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
