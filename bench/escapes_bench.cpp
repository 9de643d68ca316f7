// SPDX-License-Identifier: GPL-3.0-or-later
// A value of megabytes full of the characters that are stored escaped: the escaping both ways,
// and a tick of its item while the info window shows it. Each must grow with the value's
// length alone; the tick must cost about what it costs with a short title.
#include "document/HTMLTag.h"
#include "listwindow/InfoWindow.h"
#include "listwindow/ToDoListBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <benchmark/benchmark.h>

namespace {

// A title of mb megabytes (0: a short one) with a quote, a "<", a ">" and a line break in
// every few words.
QString escapedTitleOf(int64_t mb)
{
    const QString words = QStringLiteral("Say \"when\" <now> or\rlater ");
    if (mb == 0)
        return words;
    return words.repeated(qsizetype(mb * 1000 * 1000 / words.size()));
}

void BM_ValueEncode(benchmark::State& state)
{
    const QString value = escapedTitleOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(HTMLTag::encodeValue(value).size());
    state.SetBytesProcessed(int64_t(state.iterations()) * value.size() * 2);
}

void BM_ValueDecode(benchmark::State& state)
{
    const QString stored = HTMLTag::encodeValue(escapedTitleOf(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(HTMLTag::decodeValue(stored).size());
    state.SetBytesProcessed(int64_t(state.iterations()) * stored.size() * 2);
}

void sendKey(QWidget* to, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &release);
}

// Space on the selected item while the info window shows it: the item is ticked (or unticked),
// the window shows its new state, and both are painted. The records are read from a file's
// bytes, as in a document window. Argument: the first item's title in MB (0: short).
void BM_TickWithInfoWindowOpen(benchmark::State& state)
{
    QByteArray bytes = "<list>";
    for (int i = 0; i < 20; ++i) {
        const QString title =
            i == 0 ? escapedTitleOf(state.range(0)) : QStringLiteral("Item %1").arg(i);
        bytes += "<listitem title=\"" + HTMLTag::encodeValue(title).toUtf8()
            + "\" created=\"2026-12-1\" completed=\"\" priority=\"" + QByteArray::number(i) + "\">";
    }
    HTMLTag root;
    root.ParseDocumentBytes(bytes);
    bytes.clear();
    const QList<HTMLTag::Ptr> items = root.Children();
    ToDoListBox list;
    list.resize(500, 400);
    list.ObjectNumberOfObjects = [&] { return int32_t(items.size()); };
    list.ObjectAtIndex = [&](int32_t i, QString&, bool& completed) {
        completed = !items[i]->GetValue(QStringLiteral("completed"), QString()).isEmpty();
        return items[i];
    };
    list.ObjectChangedToCheckedValue = [](const HTMLTag::Ptr& item, bool checked) {
        item->SetValue(QStringLiteral("completed"),
                       checked ? QStringLiteral("2026-12-15") : QString());
    };
    list.ProvideSelectedLabel = [] { return int32_t(0); };
    list.reload();
    list.show();
    list.SetListIndex(0);
    QPointer<class InfoWindow> info = InfoWindow();
    info->show();
    info->setup(items[0], &list);
    QApplication::processEvents();
    for (auto _ : state) {
        sendKey(&list, Qt::Key_Space, QStringLiteral(" "));
        list.viewport()->repaint();
        info->repaint();
    }
    info->close();
    state.counters["title_MB"] = double(state.range(0));
}

}

BENCHMARK(BM_ValueEncode)->Arg(0)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueDecode)->Arg(0)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickWithInfoWindowOpen)->Arg(0)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
