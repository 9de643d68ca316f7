// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a document file: loading, the queries, the label operations and a save
// must not crash; a document that loaded is written, what it wrote loads back to the same
// records, and is written back the same after one rewrite (unless a record holds a nameless
// attribute, which the tag format itself does not keep). Written piece by piece (tiny pieces,
// one or two threads) a document gives the bytes made in one buffer, and so it does once no
// start tag is taken as read.
#include "document/DocumentOwner.h"
#include "document/TavlinPortableFormat.h"
#include "framework/FileKit.h"

#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

class Owner : public DocumentOwner {
public:
    void reloadMainList() override {}
    void BuildSelectLabelMenu() override {}
    RemoveLabelAnswer shouldRemoveLabel(int count) override
    {
        return count % 2 ? RemoveLabelRemoveItems : RemoveLabelKeepUnlabeled;
    }
    void selectLabelByText(const QString&) override {}
};

bool hasNameless(const HTMLTag& record)
{
    for (int i = 0; i < record.AttributeCount(); ++i) {
        if (record.GetAttribute(i).isEmpty() && record.GetTagName() != QStringLiteral("!--"))
            return true;
    }
    return false;
}

bool anyNameless(const HTMLTag& record)
{
    if (hasNameless(record))
        return true;
    for (const HTMLTag::Ptr& child : record.Children()) {
        if (hasNameless(*child))
            return true;
    }
    return false;
}

// One line per record that a save writes: the root, its foreign records, each container and
// the records in it that are not marked deleted; each with its tag name and attributes as
// stored.
void describe(const HTMLTag& record, const QString& role, QStringList& out)
{
    QStringList line{role, record.GetTagName()};
    for (qsizetype i = 0; i < record.AttributeNames().size(); ++i)
        line << record.AttributeNames()[i] << record.StoredValues()[i];
    out << line.join(QChar(0));
}

QStringList recordsOf(TavlinPortableFormat& doc)
{
    QStringList out;
    describe(doc, QStringLiteral("root"), out);
    const std::pair<QString, HTMLTag*> parts[] = {
        {QStringLiteral("foreign"), &doc},
        {QStringLiteral("item"), doc.getTavlinList().get()},
        {QStringLiteral("label"), doc.mLabelList.get()},
    };
    for (const auto& [role, parent] : parts) {
        if (parent != &doc)
            describe(*parent, role + QStringLiteral(" container"), out);
        for (const HTMLTag::Ptr& child : parent->Children()) {
            if (!child->MarkAsDeleted)
                describe(*child, role, out);
        }
    }
    return out;
}

void forgetMarks(HTMLTag& record)
{
    // SetTagName drops the mark; a blank name would become another one.
    if (!record.GetTagName().trimmed().isEmpty())
        record.SetTagName(record.GetTagName());
    for (const HTMLTag::Ptr& child : record.Children())
        forgetMarks(*child);
}

// The document written in pieces holds the bytes made in one buffer; with every mark of a start
// tag read as written dropped, the writer's own look at the tags gives the same bytes.
void checkWriters(TavlinPortableFormat& doc, const QString& folder)
{
    const QByteArray whole = doc.documentBytes();
    const QString out = folder + QStringLiteral("/pieces.tavlin");
    const StreamWriteSteps table[] = {{1, true, 1}, {7, false, 3}, {4096, true, 2}};
    for (const StreamWriteSteps& steps : table) {
        QByteArray written;
        if (doc.writeToFile(out, steps) != whole.size() || !FileKit::ReadWholeFile(out, written)
            || written != whole)
            std::abort();
    }
    forgetMarks(doc);
    forgetMarks(*doc.getTavlinList());
    forgetMarks(*doc.mLabelList);
    if (doc.documentBytes() != whole)
        std::abort();
}

// Loads the file and writes it back; nameless tells whether a record read held an attribute
// without a name, which is written without "=" and so reads back differently.
QByteArray rewrite(const QString& path, bool& nameless)
{
    Owner owner;
    auto doc = std::make_shared<TavlinPortableFormat>();
    doc->Owner = &owner;
    if (!doc->initWithFile(path) || !doc->saveToFile())
        std::abort();
    nameless =
        anyNameless(*doc) || anyNameless(*doc->getTavlinList()) || anyNameless(*doc->mLabelList);
    QByteArray bytes;
    if (!FileKit::ReadWholeFile(path, bytes))
        std::abort();
    return bytes;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    const QString path = dir.filePath(QStringLiteral("fuzz.tavlin"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!FileKit::WriteFileAtomically(path, bytes, QString()))
        std::abort();

    Owner owner;
    auto doc = std::make_shared<TavlinPortableFormat>();
    doc->Owner = &owner;
    if (!doc->initWithFile(path)) {
        // A file that did not load is never written.
        if (doc->saveToFile())
            std::abort();
        return 0;
    }
    if (!doc->getTavlinList() || !doc->mLabelList)
        std::abort();
    {
        auto fresh = std::make_shared<TavlinPortableFormat>();
        fresh->Owner = &owner;
        if (!fresh->initWithFile(path))
            std::abort();
        checkWriters(*fresh, dir.path());
    }

    const int count = doc->getTavlinItemCount();
    if (doc->getTavlinItemsForLabel(0, true).size() != count)
        std::abort();
    (void)doc->getTavlinItemsForSearch(QString(), false);
    (void)doc->getTavlinItemsForSearch(QStringLiteral("a"), true);
    (void)doc->getDisplayName();
    const QList<LabelListItem::Ptr> labels = doc->getLabelList();
    for (const LabelListItem::Ptr& label : labels) {
        (void)doc->getTavlinItemsForLabel(label->getRefNum(), false);
        (void)label->getColor();
        (void)doc->findLabelByRefNum(label->getRefNum());
        (void)doc->getLabelItemByName(label->getText());
    }
    if (!labels.isEmpty()) {
        doc->arrangeLabel(labels.last(), 0);
        if (!doc->deleteLabelItem(labels.first()))
            std::abort();
    }
    if (!doc->getNewLabelItem() || !doc->createNewListItem(QStringLiteral("new")))
        std::abort();
    if (!doc->saveToFile())
        std::abort();
    const bool nameless =
        anyNameless(*doc) || anyNameless(*doc->getTavlinList()) || anyNameless(*doc->mLabelList);
    {
        Owner reader;
        auto back = std::make_shared<TavlinPortableFormat>();
        back->Owner = &reader;
        if (!back->initWithFile(path))
            std::abort();
        if (!nameless && recordsOf(*back) != recordsOf(*doc))
            std::abort();
    }

    bool namelessOnce = false;
    bool namelessTwice = false;
    const QByteArray once = rewrite(path, namelessOnce);
    const QByteArray twice = rewrite(path, namelessTwice);
    if (!namelessOnce && !namelessTwice && once != twice)
        std::abort();
    return 0;
}
