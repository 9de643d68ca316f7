// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as the help book: read into topics as the help window reads them.
#include "framework/FileKit.h"
#include "help/HelpBook.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<HTMLTag::Ptr> topics = HelpBook::Topics(FileKit::DecodeFileText(bytes));
    for (const HTMLTag::Ptr& topic : topics) {
        (void)HelpBook::TopicTitle(*topic);
        (void)HelpBook::TopicText(*topic);
    }
    return 0;
}
