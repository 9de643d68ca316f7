// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchKit.h"

#include "document/HTMLTag.h"
#include "framework/FileKit.h"

#include <QApplication>
#include <cstring>
#include <benchmark/benchmark.h>

namespace BenchKit {

QString ItemTitle(int i)
{
    static const char16_t* words[] = {u"Buy milk", u"Call \"Åsa\" about <Friday>",
                                       u"Pay rent", u"Grüße an Jürgen", u"Fix the 3% bug",
                                       u"Renew passport → embassy", u"日本語のメモ", u"Walk dog"};
    return QString::fromUtf16(words[i % 8]) + QStringLiteral(" #") + QString::number(i);
}

QString ItemMemo(int i)
{
    if (i % 3 == 0)
        return QString();
    return QStringLiteral("Line one of the memo for item %1\rSecond line: \"quoted\" <b> and ≥ é")
        .arg(i);
}

QString ItemStream(int n)
{
    HTMLTag list;
    list.SetTagName(QStringLiteral("list"));
    list.SetValue(QStringLiteral("lastrefnum"), QString::number(1000 + n));
    for (int i = 0; i < n; ++i) {
        auto item = std::make_shared<HTMLTag>();
        item->SetTagName(QStringLiteral("listitem"));
        item->SetValue(QStringLiteral("refnum"), QString::number(1001 + i));
        item->SetValue(QStringLiteral("title"), ItemTitle(i));
        item->SetValue(QStringLiteral("label"), QString::number(i % 4 == 0 ? 0 : 1000 + i % 4));
        item->SetValue(QStringLiteral("memo"), ItemMemo(i));
        item->SetValue(QStringLiteral("created"), QStringLiteral("2026-12-%1").arg(1 + i % 28));
        item->SetValue(QStringLiteral("completed"),
                       i % 5 == 0 ? QStringLiteral("2026-12-14") : QString());
        item->SetValue(QStringLiteral("priority"), QString::number(i));
        item->SetValue(QStringLiteral("locpriority"), QString::number(i / 4));
        list.AddTag(item);
    }
    return list.GetStream();
}

QByteArray DocumentBytes(int n, int filter)
{
    const QByteArray signature = "<tavlinportableformat version=\"1.0\">";
    QString text = QStringLiteral("<document_properties label=\"%1\" title=\"Bench\">").arg(filter);
    text += ItemStream(n);
    text += QStringLiteral("<labels lastrefnum=\"1003\">"
                           "<labelitem title=\"Personal To-Do\" refnum=\"1001\" color=\"&h00BEBEFA\">"
                           "<labelitem title=\"Shopping\" refnum=\"1002\" color=\"&h00BEFABE\">"
                           "<labelitem title=\"Work\" refnum=\"1003\" color=\"&h00FABEBE\">"
                           "</labels>");
    return signature + QByteArray(128 - signature.size(), ' ') + FileKit::EncodeFileText(text);
}

}

// Widgets need an application object; benchmarks run headless.
int main(int argc, char** argv)
{
    // A child process run by a benchmark that needs a fresh process (see BenchKit.h).
    if (argc == 3 && std::strcmp(argv[1], BenchKit::kColdLoadArg) == 0)
        return BenchKit::ColdLoadChild(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], BenchKit::kSaveMemoryArg) == 0)
        return BenchKit::SaveMemoryChild(argv[2], argv[3]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
