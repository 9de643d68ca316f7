// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchKit.h"

#include "document/HTMLTag.h"

#include <benchmark/benchmark.h>

namespace {

// Parses a stream of n items from scratch on each iteration. The tag count goes to DoNotOptimize
// so the parse is not dropped, and throughput is reported in the text's UTF-8 bytes and in items.
void BM_TagTreeRead(benchmark::State& state)
{
    const QString text = BenchKit::ItemStream(int(state.range(0)));
    for (auto _ : state) {
        HTMLTag root(text);
        benchmark::DoNotOptimize(root.TagCount(QString()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.toUtf8().size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TagTreeWrite(benchmark::State& state)
{
    // The tree is built once before the loop, so only turning it back into text is timed.
    HTMLTag root(BenchKit::ItemStream(int(state.range(0))));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QString out = root.GetStream();
        bytes = out.size();
        benchmark::DoNotOptimize(out.constData());
    }
    // QString size counts UTF-16 code units of two bytes each, hence the doubling.
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes * 2);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One tag with very many attributes: reading must stay linear in the tag's length.
void BM_TagTreeReadWideTag(benchmark::State& state)
{
    // For an argument of 2 the text is <x a0="0" a1="1">, and every attribute name is distinct.
    QString text = QStringLiteral("<x");
    for (int i = 0; i < state.range(0); ++i)
        text += QStringLiteral(" a%1=\"%1\"").arg(i);
    text += u'>';
    for (auto _ : state) {
        HTMLTag tag(text);
        benchmark::DoNotOptimize(tag.AttributeCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}

// Sizes ten times apart make any growth in time per byte visible.
BENCHMARK(BM_TagTreeReadWideTag)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagTreeRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagTreeWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
