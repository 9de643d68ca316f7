// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchKit.h"
#include "document/HTMLTag.h"
#include "listwindow/InfoWindow.h"
#include "listwindow/ToDoListBox.h"
#include "printing/PrintComposition.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <climits>
#include <benchmark/benchmark.h>

namespace {

// A title of mb megabytes of text (0: a short one).
QString titleOf(int64_t mb)
{
    if (mb == 0)
        return QStringLiteral("Call the plumber about the kitchen tap");
    const QString words = QStringLiteral("A very long title that goes on and on ");
    return words.repeated(qsizetype(mb * 1000 * 1000 / words.size()));
}

// What the user waits for while the list shows a title of mb megabytes at its top: the list
// painted, then scrolled down a row and back, each step painted at once. The records are read
// from a file's bytes and each row reads its title from its record, as in a document window;
// a screen reader's name of the row is asked for once per step too. Argument: mb.
void BM_LongTitlePaintAndScroll(benchmark::State& state)
{
    BenchKit::ListOverParsedItems fixture(60, titleOf(state.range(0)), [](int i) {
        return QByteArray(" label=\"") + (i == 0 ? "1001" : "0") + '"';
    });
    ToDoListBox& list = fixture.list;
    list.ObjectColorForText = [](const HTMLTag::Ptr& item, bool& useColor) {
        useColor =
            item->GetValue(QStringLiteral("label"), QStringLiteral("0")) != QStringLiteral("0");
        return QColor(190, 250, 190);
    };
    fixture.Show();

    qsizetype named = 0;
    for (auto _ : state) {
        list.viewport()->repaint();
        named += list.AccessibleText(0).size();
        list.SetScrollPosition(1);
        list.viewport()->repaint();
        list.SetScrollPosition(0);
        list.viewport()->repaint();
    }
    benchmark::DoNotOptimize(named);
    state.counters["title_MB"] = double(state.range(0));
}

// Laying out and drawing the pages of a list whose first item has a title of mb megabytes,
// as the print preview does. Argument: mb.
void BM_LongTitlePrintLayout(benchmark::State& state)
{
    PrintComposition::RowStore rows;
    for (int i = 0; i < 20; ++i) {
        auto t = std::make_shared<HTMLTag>();
        t->SetTagName(QStringLiteral("listitem"));
        t->SetValue(QStringLiteral("title"),
                    i == 0 ? titleOf(state.range(0)) : QStringLiteral("Item %1").arg(i));
        t->SetValue(QStringLiteral("label"), QStringLiteral("0"));
        rows.insert(i, t);
    }
    int pages = 0;
    for (auto _ : state) {
        PrintComposition composition;
        composition.buildBlocks(rows, {}, true, QStringLiteral("Bench"),
                                QStringLiteral("Monday, 1 March 2010"), QString());
        composition.changeFont(QStringLiteral("System"), 0);
        composition.layOut(false, false);
        pages = composition.pageCount();
        for (int p = 0; p < pages; ++p)
            benchmark::DoNotOptimize(composition.renderPage(p));
    }
    state.counters["pages"] = pages;
}

// A one-line text field given a title of mb megabytes without a length limit, then painted:
// what a title field costs that holds the whole title. Argument: mb.
void BM_LongTitleInLineEdit(benchmark::State& state)
{
    const QString title = titleOf(state.range(0));
    QLineEdit field;
    field.setMaxLength(INT_MAX);
    field.resize(250, 22);
    field.show();
    QApplication::processEvents();
    for (auto _ : state) {
        field.setText(title);
        field.setCursorPosition(0);
        field.repaint();
        field.clear();
    }
}

// What Get Info costs on an item with a title of mb megabytes: the window set up and painted.
void BM_LongTitleInInfoWindow(benchmark::State& state)
{
    auto item = std::make_shared<HTMLTag>();
    item->SetValue(QStringLiteral("title"), titleOf(state.range(0)));
    auto other = std::make_shared<HTMLTag>();
    other->SetValue(QStringLiteral("title"), titleOf(0));
    QPointer<class InfoWindow> info = InfoWindow();
    info->show();
    QApplication::processEvents();
    for (auto _ : state) {
        info->setup(item, nullptr);
        info->repaint();
        info->setup(other, nullptr);
    }
    info->close();
}

}

BENCHMARK(BM_LongTitleInInfoWindow)
    ->Arg(0)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongTitleInLineEdit)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongTitlePaintAndScroll)
    ->Arg(0)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongTitlePrintLayout)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);
