// SPDX-License-Identifier: GPL-3.0-or-later
// Runs document reading under an address-space limit, as on a machine with little memory.
// Built without the sanitizers, whose reservations exceed any such limit.
//
//   tavlin_load_probe load <file> <headroom MB> [<small file>]
//       reads the file with that much address space to spare and says "loaded" (then "saved"
//       after writing it to <file>.saved) or "refused, out of memory" (then, given a small
//       file, "small file loaded" once the memory was given back);
//   tavlin_load_probe event <headroom MB>
//       runs out of memory in an event handler and says "handled" when the application hands
//       the failure over instead of letting it end the program.
//   tavlin_load_probe save <file> <title>
//       reads the file, gives every item and the root the title, says "saving" and writes it
//       back in small pieces on two threads (as a large document is saved), then says "saved":
//       a test ends it at some moment in between.
// Anything else (an escaping std::bad_alloc ends the program) is a failure.
#include "document/TavlinPortableFormat.h"
#include "framework/GuardedApplication.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

// Limits the address space to what is mapped now plus the headroom.
bool limitAddressSpace(long long headroomMB)
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return false;
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    if (!read)
        return false;
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max =
        pages * 4096ull + static_cast<unsigned long long>(headroomMB) * 1024 * 1024;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

void say(const char* text)
{
    std::puts(text);
    std::fflush(stdout);
}

int load(const QString& file, long long headroomMB, const QString& small)
{
    if (!limitAddressSpace(headroomMB))
        return 2;
    {
        TavlinPortableFormat doc;
        if (doc.initWithFile(file)) {
            say("loaded");
            doc.setFile(file + QStringLiteral(".saved"));
            if (doc.saveToFile())
                say("saved");
            return 0;
        }
        say(doc.LoadRanOutOfMemory() ? "refused, out of memory" : "refused");
    }
    if (!small.isEmpty()) {
        TavlinPortableFormat doc;
        if (doc.initWithFile(small) && doc.getTavlinItemCount() > 0)
            say("small file loaded");
    }
    return 0;
}

int save(const QString& file, const QString& title)
{
    TavlinPortableFormat doc;
    if (!doc.initWithFile(file))
        return 1;
    doc.SetValue(QStringLiteral("title"), title);
    // Changed records are made anew, the others written from the bytes read: both kinds of
    // piece are in the stream.
    const HTMLTag::Ptr items = doc.getTavlinList();
    for (qsizetype i = 0; i < items->Children().size(); i += 2)
        items->Children()[i]->SetValue(QStringLiteral("title"), title);
    StreamWriteSteps steps;
    steps.chunk = 16 * 1024;
    steps.overlap = true;
    say("saving");
    if (doc.writeToFile(file, steps) < 0)
        return 1;
    say("saved");
    return 0;
}

int event(int argc, char** argv, long long headroomMB)
{
    GuardedApplication app(argc, argv);
    app.AllocationFailed = [] {
        say("handled");
        QCoreApplication::exit(3);
    };
    if (!limitAddressSpace(headroomMB))
        return 2;
    QTimer::singleShot(0, [] {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (;;)
            blocks.push_back(std::make_unique<char[]>(16 << 20));
    });
    return app.exec() == 3 ? 0 : 1;
}

}

int main(int argc, char** argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("load") && argc >= 4)
        return load(QString::fromLocal8Bit(argv[2]), std::atoll(argv[3]),
                    argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString());
    if (mode == QLatin1String("save") && argc >= 4)
        return save(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (mode == QLatin1String("event") && argc >= 3)
        return event(argc, argv, std::atoll(argv[2]));
    std::fputs("usage: tavlin_load_probe load <file> <headroom MB> [<small file>] | event "
               "<headroom MB> | save <file> <title>\n",
               stderr);
    return 2;
}
