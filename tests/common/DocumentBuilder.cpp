// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentBuilder.h"

#include "document/HTMLTag.h"

#include <QSaveFile>

#include <algorithm>
#include <memory>

namespace {

// Replaces the value of the first pair with this key, leaving the pair where it is, or appends a
// new pair at the end. Attributes therefore keep the order in which they were first set, and calls
// through here never make a duplicate.
void setIn(QList<QPair<QString, QString>>& values, const QString& key, const QString& text)
{
    for (auto& v : values) {
        if (v.first == key) {
            v.second = text;
            return;
        }
    }
    values.append({key, text});
}

// Builds a tag of that name and sets each pair on it through SetValue, in list order.
std::shared_ptr<HTMLTag> element(const QString& name, const QList<QPair<QString, QString>>& values)
{
    auto tag = std::make_shared<HTMLTag>();
    tag->SetTagName(name);
    for (const auto& [key, text] : values)
        tag->SetValue(key, text);
    return tag;
}

}

// Every item starts with all eight attributes in this fixed order. The defaults are label 0, empty
// memo and completed, created 2010-3-7, and both priorities 0. The setters overwrite these in
// place, so the order stays the same.
DocumentItem::DocumentItem(int ref, QString title) : mRef(ref)
{
    mValues = {{QStringLiteral("refnum"), QString::number(ref)},
               {QStringLiteral("title"), std::move(title)},
               {QStringLiteral("label"), QStringLiteral("0")},
               {QStringLiteral("memo"), QString()},
               {QStringLiteral("created"), QStringLiteral("2010-3-7")},
               {QStringLiteral("completed"), QString()},
               {QStringLiteral("priority"), QStringLiteral("0")},
               {QStringLiteral("locpriority"), QStringLiteral("0")}};
}

DocumentItem& DocumentItem::label(int ref)
{
    return value(QStringLiteral("label"), QString::number(ref));
}

// The text form lets a test write a label value that is not a number.
DocumentItem& DocumentItem::label(const QString& ref)
{
    return value(QStringLiteral("label"), ref);
}

DocumentItem& DocumentItem::memo(const QString& text)
{
    return value(QStringLiteral("memo"), text);
}

DocumentItem& DocumentItem::created(const QString& date)
{
    return value(QStringLiteral("created"), date);
}

DocumentItem& DocumentItem::completed(const QString& date)
{
    return value(QStringLiteral("completed"), date);
}

DocumentItem& DocumentItem::priority(int n)
{
    return value(QStringLiteral("priority"), QString::number(n));
}

DocumentItem& DocumentItem::locpriority(int n)
{
    return value(QStringLiteral("locpriority"), QString::number(n));
}

// The general setter: a known key changes in place, while a new key goes after the eight defaults.
DocumentItem& DocumentItem::value(const QString& key, const QString& text)
{
    setIn(mValues, key, text);
    return *this;
}

DocumentItem& DocumentItem::without(const QString& key)
{
    // Removes every pair with this key, so the item is written without that attribute. A later
    // value() call for it appends it at the end.
    mValues.removeIf([&](const auto& v) { return v.first == key; });
    return *this;
}

QList<QPair<QString, QString>> DocumentItem::attributes() const
{
    return mValues;
}

DocumentBuilder::DocumentBuilder()
{
    // The root starts with label 0, which is no filter, and a default title, in that order.
    mRoot = {{QStringLiteral("label"), QStringLiteral("0")},
             {QStringLiteral("title"), QStringLiteral("My Tavlin List")}};
}

DocumentBuilder& DocumentBuilder::title(const QString& text)
{
    setIn(mRoot, QStringLiteral("title"), text);
    return *this;
}

DocumentBuilder& DocumentBuilder::filter(int label)
{
    return filter(QString::number(label));
}

DocumentBuilder& DocumentBuilder::filter(const QString& label)
{
    setIn(mRoot, QStringLiteral("label"), label);
    return *this;
}

DocumentBuilder& DocumentBuilder::showCompleted(bool shown)
{
    // Stored as the root attribute "completed" with value "true" or "false". If it was not set
    // before, it is appended after label and title.
    return rootValue(QStringLiteral("completed"),
                     shown ? QStringLiteral("true") : QStringLiteral("false"));
}

DocumentBuilder& DocumentBuilder::rootValue(const QString& key, const QString& text)
{
    setIn(mRoot, key, text);
    return *this;
}

DocumentBuilder& DocumentBuilder::rawRootAttributes(const QByteArray& bytes)
{
    // These bytes are later spliced into the root tag as given, after the attributes written from
    // mRoot.
    mRawRoot = bytes;
    return *this;
}

DocumentBuilder& DocumentBuilder::item(const DocumentItem& record)
{
    // Items are kept in the order added, and the same ref may appear twice.
    mItems.append(record);
    return *this;
}

DocumentBuilder& DocumentBuilder::items(const QList<DocumentItem>& records)
{
    mItems.append(records);
    return *this;
}

DocumentBuilder& DocumentBuilder::lastItemRef(int ref)
{
    mLastItemRef = ref;
    return *this;
}

DocumentBuilder& DocumentBuilder::label(const QString& title, int ref, const QString& color)
{
    mLabels.append({title, ref, color});
    return *this;
}

DocumentBuilder& DocumentBuilder::standardLabels()
{
    // The standard labels are 1001 and 1002; a third label with ref 1003, like Labelled's
    // "Errands", goes after them.
    label(QStringLiteral("Personal To-Do"), 1001, QStringLiteral("&h00BEBEFA"));
    return label(QStringLiteral("Shopping"), 1002, QStringLiteral("&h00BEFABE"));
}

DocumentBuilder& DocumentBuilder::lastLabelRef(int ref)
{
    mLastLabelRef = ref;
    return *this;
}

DocumentBuilder& DocumentBuilder::rawList(const QByteArray& bytes)
{
    mRawList = bytes;
    return *this;
}

DocumentBuilder& DocumentBuilder::rawLabels(const QByteArray& bytes)
{
    mRawLabels = bytes;
    return *this;
}

QByteArray DocumentBuilder::body() const
{
    QByteArray out;
    element(QStringLiteral("document_properties"), mRoot)->AppendStream(out);
    if (!mRawRoot.isEmpty())
        out.insert(out.size() - 1, ' ' + mRawRoot);

    // The root, the list and the labels, with no header: bytes() is the call that adds one.
    return out + listBytes() + labelsBytes();
}

QByteArray DocumentBuilder::listBytes() const
{
    // Raw list bytes replace the whole list element, and the added items are then ignored.
    if (mRawList)
        return *mRawList;
    // lastrefnum is the highest item ref, and never below 1000: no items give 1000, while items
    // 1003, 1001 and 1002 give 1003. lastItemRef overrides it, even with a smaller number.
    int last = 1000;
    for (const DocumentItem& i : mItems)
        last = std::max(last, i.ref());
    auto list =
        element(QStringLiteral("list"),
                {{QStringLiteral("lastrefnum"), QString::number(mLastItemRef.value_or(last))}});
    for (const DocumentItem& i : mItems)
        list->AddTag(element(QStringLiteral("listitem"), i.attributes()));
    QByteArray out;
    list->AppendStream(out);
    return out;
}

QByteArray DocumentBuilder::labelsBytes() const
{
    if (mRawLabels)
        return *mRawLabels;
    // Same rule as the list: standardLabels alone gives 1002, and an empty label list gives 1000.
    int last = 1000;
    for (const Label& l : mLabels)
        last = std::max(last, l.ref);
    auto labels =
        element(QStringLiteral("labels"),
                {{QStringLiteral("lastrefnum"), QString::number(mLastLabelRef.value_or(last))}});
    for (const Label& l : mLabels) {
        // Each label is written with title, refnum and color, in that order.
        labels->AddTag(element(QStringLiteral("labelitem"),
                               {{QStringLiteral("title"), l.title},
                                {QStringLiteral("refnum"), QString::number(l.ref)},
                                {QStringLiteral("color"), l.color}}));
    }
    QByteArray out;
    labels->AppendStream(out);
    return out;
}

QByteArray DocumentBuilder::bytes() const
{
    return Header() + body();
}

bool DocumentBuilder::write(const QString& path) const
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray all = bytes();
    // If fewer bytes were written than asked, the && skips commit and false is returned.
    return file.write(all) == all.size() && file.commit();
}

QByteArray DocumentBuilder::Header()
{
    const QByteArray signature("<tavlinportableformat version=\"1.0\">");
    // The signature is padded with spaces to a fixed 128 bytes, which assumes the signature is
    // shorter than that.
    return signature + QByteArray(128 - signature.size(), ' ');
}

QByteArray DocumentBuilder::DefaultDocument()
{
    // Gives a complete file with the default root, no items, and the two standard labels: list
    // lastrefnum 1000, labels lastrefnum 1002.
    return DocumentBuilder().standardLabels().bytes();
}
