// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchKit.h"

#include "document/HTMLTag.h"
#include "listwindow/ToDoListBox.h"

#include <benchmark/benchmark.h>

namespace {

// The to-do list rebuilt from n items through its owner events, the way a window answers them,
// with the items in scrambled order so the sort has work to do.
void BM_ToDoListReload(benchmark::State& state)
{
    const int n = int(state.range(0));
    HTMLTag root(BenchKit::ItemStream(n));
    const QList<HTMLTag::Ptr> listTags = root.TagList(QStringLiteral("list"));
    const QList<HTMLTag::Ptr> items = listTags.isEmpty()
        ? root.TagList(QStringLiteral("listitem"))
        : listTags.first()->TagList(QStringLiteral("listitem"));
    for (int i = 0; i < items.size(); ++i)
        items[i]->SetValue(QStringLiteral("priority"), QString::number((int64_t(i) * 7919) % n));

    ToDoListBox list;
    list.resize(400, 600);
    list.show();
    list.ObjectNumberOfObjects = [&] { return int32_t(items.size()); };
    list.ObjectAtIndex = [&](int32_t i, QString& title, bool& completed) {
        const HTMLTag::Ptr& t = items[i];
        title = t->GetValue(QStringLiteral("title"), QString());
        completed = !t->GetValue(QStringLiteral("completed"), QString()).isEmpty();
        return t;
    };
    list.ProvideSelectedLabel = [] { return int32_t(0); };

    for (auto _ : state) {
        list.reload();
        benchmark::DoNotOptimize(list.ListCount());
    }
    if (list.ListCount() != n + 1)
        state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * n);
}

}

BENCHMARK(BM_ToDoListReload)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
