// SPDX-License-Identifier: GPL-3.0-or-later
// Reading outside input of up to 1 MiB: an update answer and a preferences file. The time per
// byte must stay the same from 100 kB to 1 MiB, whatever the text's shape.
#include "document/RPreferences.h"
#include "framework/FileKit.h"
#include "help/Check4UpdateThread.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Repeats piece after head until the text is size bytes long, then adds tail.
QByteArray filled(const QByteArray& head, const QByteArray& piece, const QByteArray& tail,
                  qsizetype size)
{
    QByteArray text = head;
    text.reserve(size + tail.size());
    while (text.size() + piece.size() + tail.size() <= size)
        text += piece;
    return text + tail;
}

// Bytes rich in the characters that make tags, as a damaged or hostile file holds them.
QByteArray noise(qsizetype size)
{
    QRandomGenerator random(20261215);
    const char kSome[] = "<<>>\"= ak";
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes) {
        const quint32 r = random.generate();
        c = (r & 1) ? kSome[(r >> 1) % (sizeof(kSome) - 1)] : char(r >> 8);
    }
    return bytes;
}

enum Shape { Plain, WideTag, Deep, Noise };

QByteArray answer(Shape shape, qsizetype size)
{
    switch (shape) {
    case Plain:
        // Many versions of the product, the running stage's last.
        return filled("<?xml version=\"1.0\"?><products><product><identifier>tavlin</identifier>",
                      "<version><stage>beta</stage><major>9</major><minor>0</minor><revision>0"
                      "</revision><urls><info>https://www.morvanta.com/x.html</info></urls>"
                      "</version>",
                      "</product></products>", size);
    case WideTag: {
        // Names of their own: a name given twice would end the reading at once.
        QByteArray text = "<products";
        for (int i = 0; text.size() < size; ++i)
            text += " a" + QByteArray::number(i) + "=\"1\"";
        return text + "/>";
    }
    case Deep:
        return filled("", "<a>", "", size / 2) + filled("", "</a>", "", size / 2);
    case Noise:
        return noise(size);
    }
    return {};
}

void BM_ReadUpdateAnswer(benchmark::State& state)
{
    const QByteArray text = answer(Shape(state.range(1)), state.range(0) * 1024);
    const Check4UpdateThread check(AppVersion{1, 2, 3});
    for (auto _ : state)
        benchmark::DoNotOptimize(check.InfoPageFromAnswer(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

QByteArray preferences(Shape shape, qsizetype size)
{
    switch (shape) {
    case Plain:
        return filled("",
                      "<RPReferenceData0100 key=\"InfoWindow.window\" type=\"String\" "
                      "value=\"120,80,420,360\">",
                      "", size);
    case WideTag:
        return filled("<RPReferenceData0100", " =\"x\" a=\"<\"", ">", size);
    case Deep:
        return filled("", "<a ", "", size / 2) + filled("", ">", "", size / 2);
    case Noise:
        return noise(size);
    }
    return {};
}

void BM_ReadPreferences(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tavlin Preferences"));
    const QByteArray bytes = preferences(Shape(state.range(1)), state.range(0) * 1024);
    FileKit::WriteFileAtomically(path, bytes, QString());
    for (auto _ : state) {
        RPreferences prefs;
        prefs.Open(path);
        benchmark::DoNotOptimize(prefs.GetAllData().size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

}

// Sizes in kB; shapes: plain, one wide tag, deep nesting, noise.
BENCHMARK(BM_ReadUpdateAnswer)
    ->ArgsProduct({{100, 1024}, {Plain, WideTag, Deep, Noise}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPreferences)
    ->ArgsProduct({{100, 1024}, {Plain, WideTag, Deep, Noise}})
    ->Unit(benchmark::kMillisecond);
