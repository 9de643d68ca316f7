// SPDX-License-Identifier: GPL-3.0-or-later
// A value of megabytes full of the characters that are stored escaped: the escaping both ways,
// and a tick of its item while the info window shows it. Each must grow with the value's
// length alone; the tick must cost about what it costs with a short title.
#include "BenchKit.h"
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
    BenchKit::ListOverParsedItems fixture(20, escapedTitleOf(state.range(0)), [](int) {
        return QByteArray(" created=\"2026-12-1\" completed=\"\"");
    });
    ToDoListBox& list = fixture.list;
    list.ObjectChangedToCheckedValue = [](const HTMLTag::Ptr& item, bool checked) {
        item->SetValue(QStringLiteral("completed"),
                       checked ? QStringLiteral("2026-12-15") : QString());
    };
    fixture.Show();
    QPointer<class InfoWindow> info = InfoWindow();
    info->show();
    info->setup(fixture.items[0], &list);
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
