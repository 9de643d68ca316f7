// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchKit.h"

#include "DocumentBuilder.h"

#include <QApplication>
#include <cstring>
#include <benchmark/benchmark.h>

namespace BenchKit {

QString ItemTitle(int i)
{
    // Eight sample strings, chosen by i % 8; the " #i" suffix keeps every title distinct, so i = 9
    // gives the second string followed by " #9".
    static const char16_t* words[] = {
        u"Buy milk",       u"Call \"Åsa\" about <Friday>", u"Pay rent",     u"Grüße an Jürgen",
        u"Fix the 3% bug", u"Renew passport → embassy",    u"日本語のメモ", u"Walk dog"};
    return QString::fromUtf16(words[i % 8]) + QStringLiteral(" #") + QString::number(i);
}

QString ItemMemo(int i)
{
    // Every third item (0, 3, 6, …) gets an empty memo, so records with and without a memo are
    // both present.
    if (i % 3 == 0)
        return QString();
    return QStringLiteral("Line one of the memo for item %1\rSecond line: \"quoted\" <b> and ≥ é")
        .arg(i);
}

namespace {
// The document of n items under three labels, 1001 to 1003.
DocumentBuilder Document(int n, int filter)
{
    DocumentBuilder doc;
    // The last item reference is the highest one the loop gives out: with n = 10 the items take
    // 1001 to 1010.
    doc.title(QStringLiteral("Bench")).filter(filter).lastItemRef(1000 + n);
    for (int i = 0; i < n; ++i) {
        // Items with i % 4 == 0 get label 0; the rest get 1001 to 1003. Creation days run from 1
        // to 28, every fifth item is completed, and locpriority rises by one every four items.
        doc.item(DocumentItem(1001 + i, ItemTitle(i))
                     .label(i % 4 == 0 ? 0 : 1000 + i % 4)
                     .memo(ItemMemo(i))
                     .created(QStringLiteral("2026-12-%1").arg(1 + i % 28))
                     .completed(i % 5 == 0 ? QStringLiteral("2026-12-14") : QString())
                     .priority(i)
                     .locpriority(i / 4));
    }
    return doc.label(QStringLiteral("Personal To-Do"), 1001, QStringLiteral("&h00BEBEFA"))
        .label(QStringLiteral("Shopping"), 1002, QStringLiteral("&h00BEFABE"))
        .label(QStringLiteral("Work"), 1003, QStringLiteral("&h00FABEBE"));
}
}

QString ItemStream(int n)
{
    return QString::fromUtf8(Document(n, 0).listBytes());
}

QByteArray DocumentBytes(int n, int filter)
{
    return Document(n, filter).bytes();
}

ListOverParsedItems::ListOverParsedItems(int n, const QString& firstTitle,
                                         const std::function<QByteArray(int)>& attributesOf)
{
    QByteArray bytes = "<list>";
    for (int i = 0; i < n; ++i) {
        const QString title = i == 0 ? firstTitle : QStringLiteral("Item %1").arg(i);
        // The title goes through encodeValue, but attributesOf(i) is inserted as it is, so it must
        // already be in stored form and begin with a blank.
        bytes += "<listitem title=\"" + HTMLTag::encodeValue(title).toUtf8() + '"' + attributesOf(i)
            + " priority=\"" + QByteArray::number(i) + "\">";
    }
    root.ParseDocumentBytes(bytes);
    items = root.Children();
    list.resize(500, 400);
    // The lambdas capture this and read items, so they stay valid only while this object lives at
    // its address.
    list.ObjectNumberOfObjects = [this] { return int32_t(items.size()); };
    list.ObjectAtIndex = [this](int32_t i, QString&, bool& completed) {
        // The title argument is left untouched; a row is ticked only when its completed value is
        // non-empty.
        completed = !items[i]->GetValue(QStringLiteral("completed"), QString()).isEmpty();
        return items[i];
    };
    list.ProvideSelectedLabel = [] { return int32_t(0); };
}

void ListOverParsedItems::Show()
{
    // Reload comes before show and before row 0 is selected, so the selection lands on filled
    // rows; processEvents then delivers the pending paint.
    list.reload();
    list.show();
    list.SetListIndex(0);
    QApplication::processEvents();
}
}

// Widgets need an application object; benchmarks run headless.
int main(int argc, char** argv)
{
    // A child process run by a benchmark that needs a fresh process (see BenchKit.h).
    if (argc == 3 && std::strcmp(argv[1], BenchKit::kColdLoadArg) == 0)
        return BenchKit::ColdLoadChild(argv[2]);
    // Both child modes return before any QApplication exists; here argv[2] is the path and argv[3]
    // the save mode.
    if (argc == 4 && std::strcmp(argv[1], BenchKit::kSaveMemoryArg) == 0)
        return BenchKit::SaveMemoryChild(argv[2], argv[3]);
    // The offscreen platform must be set before QApplication is constructed, which lets widgets
    // run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Initialize removes the flags it knows, so anything left in argv is reported as unrecognized
    // and ends the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
