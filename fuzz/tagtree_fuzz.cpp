// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes through the tag reader and back through the writer; the written form must
// read back to the same stream, and start tags taken as read must be written as the writer
// writes them when it looks at them itself.
#include "document/HTMLTag.h"
#include "framework/FileKit.h"

#include <cstdint>
#include <cstdlib>

namespace {

void forgetMarks(HTMLTag& record)
{
    // SetTagName drops the mark; a blank name would become another one.
    if (!record.GetTagName().trimmed().isEmpty())
        record.SetTagName(record.GetTagName());
    for (const HTMLTag::Ptr& child : record.Children())
        forgetMarks(*child);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = FileKit::DecodeFileText(bytes);

    HTMLTag root(text);
    const QString once = root.GetStream();
    HTMLTag again(once);
    const QString twice = again.GetStream();
    forgetMarks(again);
    if (again.GetStream() != twice)
        std::abort();

    // Single-tag paths that the document reader never takes.
    HTMLTag loose;
    loose.SetStream(text);
    loose.AddStream(text);
    (void)loose.GetStream();
    (void)root.getCopy(true)->GetStream();

    // A nameless attribute is written without "=" and so does not survive a second reading;
    // everything else that the writer produced reads back to the same stream.
    const auto hasNameless = [](const HTMLTag& e) {
        for (int i = 0; i < e.AttributeCount(); ++i) {
            if (e.GetAttribute(i).isEmpty())
                return true;
        }
        return false;
    };
    bool nameless = hasNameless(again);
    for (const HTMLTag::Ptr& child : again.Children())
        nameless =
            nameless || (child->GetTagName() != QStringLiteral("!--") && hasNameless(*child));
    if (!nameless && !again.isClose() && again.GetTagName() != QStringLiteral("!--")) {
        const HTMLTag::Ptr flat = HTMLTag::fromText(twice);
        if (flat->GetStream() != twice)
            std::abort();
    }

    // Spans of the bytes or texts of their own (the way of sources too large for spans): the
    // same reading, the same writing.
    {
        const QByteArray utf8 = FileKit::Utf8FileBytes(bytes);
        HTMLTag spans;
        spans.ParseDocumentBytes(utf8);
        HTMLTag texts;
        texts.ParseDocumentBytes(utf8, 0);
        if (spans.GetStream() != texts.GetStream()
            || spans.Children().size() != texts.Children().size())
            std::abort();
        for (qsizetype i = 0; i < spans.Children().size(); ++i) {
            const HTMLTag& a = *spans.Children()[i];
            const HTMLTag& b = *texts.Children()[i];
            if (a.GetTagName() != b.GetTagName() || a.AttributeNames() != b.AttributeNames()
                || a.StoredValues() != b.StoredValues())
                std::abort();
        }
    }

    // Records read from a document take changes, and outlive it.
    QList<HTMLTag::Ptr> kept;
    {
        HTMLTag doc;
        doc.ParseDocumentBytes(FileKit::Utf8FileBytes(bytes));
        kept = doc.Children();
    }
    for (const HTMLTag::Ptr& child : kept) {
        if (child->AttributeCount() > 0) {
            const QString name = child->GetAttribute(0);
            child->SetValue(name, QStringLiteral("v<"));
            child->AddAttribute(QStringLiteral("added"), name);
            child->RemoveAttribute(name);
        }
        (void)child->GetStream();
    }
    return 0;
}
