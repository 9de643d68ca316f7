#include "TavlinPortableFormat.h"

#include "DocumentOwner.h"
#include "FileTypes.h"
#include "TavlinPortableFormatKeys.h"
#include "framework/FileKit.h"
#include "framework/NumberKit.h"
#include "framework/Platform.h"
#include "framework/TextKit.h"

#include <QColor>
#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <limits>

namespace {

constexpr qsizetype kHeaderSize = 128;
const QString kListTag = QStringLiteral("list");
const QString kListItemTag = QStringLiteral("listitem");
const QString kLabelsTag = QStringLiteral("labels");
const QString kLabelItemTag = QStringLiteral("labelitem");
const QString kLastRefNum = QStringLiteral("lastrefnum");
const QString kRefNum = QStringLiteral("refnum");
const QString kLabel = QStringLiteral("label");
const QString kCompleted = QStringLiteral("completed");
const QString kTitle = QStringLiteral("title");

HTMLTag::Ptr newElement(const QString& name)
{
    auto tag = std::make_shared<HTMLTag>();
    tag->SetTagName(name);
    return tag;
}

// An empty container counting from 1000, as in a new document.
HTMLTag::Ptr newContainer(const QString& name)
{
    HTMLTag::Ptr tag = newElement(name);
    tag->SetValue(kLastRefNum, QStringLiteral("1000"));
    return tag;
}

// The container read from the file becomes the current one. Records that came before any
// container went into a stand-in, whose records the real container takes over.
void takeContainer(HTMLTag::Ptr& current, bool& standIn, const HTMLTag::Ptr& read)
{
    if (standIn && current) {
        for (const HTMLTag::Ptr& child : current->Children())
            read->AddTag(child);
    }
    current = read;
    standIn = false;
}

// A record read before its container goes into a stand-in container, made on first need.
void ensureContainer(HTMLTag::Ptr& current, bool& standIn, const QString& name)
{
    if (current)
        return;
    current = newContainer(name);
    standIn = true;
}

// One more than the larger of the container's counter and its largest reference number, so
// a damaged counter never hands out a number in use; the counter is moved on to it.
int32_t nextRefNum(HTMLTag& container)
{
    int32_t top = NumberKit::IntVal(container.GetValue(kLastRefNum, QString()));
    for (const HTMLTag::Ptr& child : container.Children())
        top = std::max(top, NumberKit::IntVal(child->GetValue(kRefNum, QString())));
    const int32_t next = top < std::numeric_limits<int32_t>::max() ? top + 1 : top;
    container.SetValue(kLastRefNum, QString::number(next));
    return next;
}

// The queries touch every attribute of every item, so they read an item's attribute lists by
// index instead of looking each name up again through GetValue.

// The value GetValue gives, or the empty text when there is no such attribute.
QString attributeValue(const HTMLTag& tag, const QString& name)
{
    const qsizetype i = tag.AttributeIndex(name);
    return i < 0 ? QString() : HTMLTag::decodeValue(tag.StoredValues()[i]);
}

bool isCompleted(const HTMLTag& item)
{
    // Escapes never make a value empty or non-empty, so the stored form tells.
    const qsizetype i = item.AttributeIndex(kCompleted);
    return i >= 0 && !item.StoredValues()[i].isEmpty();
}

// Records of a long list lie scattered in memory: each item, its attribute lists and every
// text in them is a block of its own, and a walk over 100,000 items spends most of its time
// waiting for them. Asking for them some steps ahead (the record, then its lists, then their
// texts) lets those waits overlap, which nearly halves a walk over 100,000 items.
// Inlined always: as a call of its own the compiler takes it for one without effect.
[[gnu::always_inline]] inline void prefetchAhead(const QList<HTMLTag::Ptr>& items, qsizetype at,
                                                 bool names)
{
    const qsizetype count = items.size();
    if (at + 16 < count)
        __builtin_prefetch(items[at + 16].get());
    if (at + 8 < count) {
        const HTMLTag& item = *items[at + 8];
        __builtin_prefetch(item.StoredValues().constData());
        if (names)
            __builtin_prefetch(item.AttributeNames().constData());
    }
    if (at + 4 < count) {
        const HTMLTag& item = *items[at + 4];
        for (const QString& value : item.StoredValues())
            __builtin_prefetch(value.constData());
        if (names) {
            for (const QString& name : item.AttributeNames())
                __builtin_prefetch(name.constData());
        }
    }
}

// A search text, matched ignoring letter case as QString's case-insensitive search matches.
// Values are searched as they are stored (escaped) where that gives the same answer, so most
// of them are never decoded.
class SearchText {
public:
    explicit SearchText(const QString& text) : mText(text)
    {
        mFolded.reserve(text.size());
        for (const QChar ch : text) {
            mFolded.append(QChar(fold(ch.unicode())));
            mPlain = mPlain && !isEscaped(ch);
            mAstral = mAstral || ch.isSurrogate();
        }
    }

    bool isEmpty() const { return mText.isEmpty(); }

    // Whether the value, as decodeValue gives it from its stored form, holds the text.
    bool foundInStored(const QString& stored) const
    {
        // Decoding and case folding never lengthen a text, so a shorter value is passed over
        // without reading it (in a long list, reading is what the search waits for).
        if (stored.size() < mText.size())
            return false;
        if (!stored.contains(u'%'))
            return foundIn(stored);
        // Decoding only puts escaped characters in place of their codes, so a text without
        // such characters is found in the decoded value only where it stands in the stored one.
        if (mPlain && !foundIn(stored))
            return false;
        return foundIn(HTMLTag::decodeValue(stored));
    }

private:
    static bool isEscaped(QChar ch)
    {
        return ch == u'\r' || ch == u'"' || ch == u'<' || ch == u'>';
    }

    static char16_t fold(char16_t c)
    {
        if (c < 128)
            return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        return char16_t(QChar::toCaseFolded(char32_t(c)));
    }

    bool foundIn(QStringView haystack) const
    {
        const qsizetype n = mFolded.size();
        if (n == 0)
            return true;
        const char16_t* needle = reinterpret_cast<const char16_t*>(mFolded.constData());
        const char16_t* h = haystack.utf16();
        const qsizetype last = haystack.size() - n;
        for (qsizetype i = 0; i <= last; ++i) {
            if (fold(h[i]) != needle[0])
                continue;
            qsizetype k = 1;
            while (k < n && fold(h[i + k]) == needle[k])
                ++k;
            if (k == n)
                return true;
        }
        // Letters outside the basic plane fold as pairs of code units, which the loop above
        // compares unfolded; the library's search handles them.
        return mAstral && haystack.contains(mText, Qt::CaseInsensitive);
    }

    QString mText;
    QString mFolded;
    bool mPlain = true;
    bool mAstral = false;
};

// Whether an attribute value of the item, as GetValue gives it for that attribute's name,
// holds the text.
bool anyValueHolds(const HTMLTag& item, const SearchText& text)
{
    const QStringList& names = item.AttributeNames();
    const QStringList& values = item.StoredValues();
    if (text.isEmpty())
        return !names.isEmpty();
    for (qsizetype i = 0; i < values.size(); ++i) {
        // A later attribute that repeats an earlier name is read through the earlier one,
        // which has been looked at already.
        if (text.foundInStored(values[i]) && item.AttributeIndex(names[i], i) < 0)
            return true;
    }
    return false;
}

}

TavlinPortableFormat::TavlinPortableFormat()
{
    SetTagName(QStringLiteral("document_properties"));
}

TavlinPortableFormat::~TavlinPortableFormat() = default;

// ---------------------------------------------------------------------------------------
// Loading

bool TavlinPortableFormat::initWithFile(const QString& path)
{
    mFile = path;
    QByteArray bytes;
    if (!FileKit::ReadWholeFile(path, bytes))
        return false;
    const QByteArray head = bytes.left(kHeaderSize).toLower();
    if (!head.contains(documentSignature().toLatin1().toLower()))
        return false;
    // The records start after the header wherever the signature stood; a shorter file has none.
    // The rest is decoded in place rather than copied first (a long list is megabytes).
    QString text;
    if (bytes.size() > kHeaderSize) {
        text = FileKit::DecodeFileText(QByteArray::fromRawData(bytes.constData() + kHeaderSize,
                                                               bytes.size() - kHeaderSize));
    }
    ParseDocument(text);
    return true;
}

bool TavlinPortableFormat::Event_StoreParsedTagExternally(const HTMLTag::Ptr& tag)
{
    const QString name = tag->GetTagName();
    if (TextKit::EqualsCI(name, kListTag)) {
        takeContainer(mTavlinList, mListStandIn, tag);
    } else if (TextKit::EqualsCI(name, kListItemTag)) {
        ensureContainer(mTavlinList, mListStandIn, kListTag);
        mTavlinList->AddTag(tag);
    } else if (TextKit::EqualsCI(name, kLabelsTag)) {
        takeContainer(mLabelList, mLabelsStandIn, tag);
    } else if (TextKit::EqualsCI(name, kLabelItemTag)) {
        ensureContainer(mLabelList, mLabelsStandIn, kLabelsTag);
        installLabelListMenuItem(tag);
    } else {
        return false;
    }
    return true;
}

void TavlinPortableFormat::Event_FinishParseDocument()
{
    // Every later operation works on both containers: a file without one gets an empty one.
    if (!mTavlinList)
        mTavlinList = newContainer(kListTag);
    if (!mLabelList)
        mLabelList = newContainer(kLabelsTag);
    mListStandIn = false;
    mLabelsStandIn = false;
    if (Owner)
        Owner->reloadMainList();
}

// ---------------------------------------------------------------------------------------
// Saving

QString TavlinPortableFormat::documentSignature() const
{
    return QStringLiteral("<tavlinportableformat version=\"1.0\">");
}

QString TavlinPortableFormat::whitespace(int count) const
{
    return QString(std::max(count, 0), u' ');
}

bool TavlinPortableFormat::saveToFile()
{
    // A document that never loaded has no containers; writing it would destroy the file.
    if (mFile.isEmpty() || !mTavlinList || !mLabelList)
        return false;
    const QString signature = documentSignature();
    const QString root = GetStream();
    const QString list = mTavlinList->GetStream();
    const QString labels = mLabelList->GetStream();
    QString text;
    text.reserve(kHeaderSize + root.size() + list.size() + labels.size());
    text += signature;
    text += whitespace(int(kHeaderSize - signature.size()));
    text += root;
    text += list;
    text += labels;
    return FileKit::WriteFileAtomically(mFile, FileKit::EncodeFileText(text),
                                        FileTypes::kTavlinDocumentMacType,
                                        FileTypes::kTavlinDocumentMacCreator);
}

// ---------------------------------------------------------------------------------------
// File and name

bool TavlinPortableFormat::isNewDocument() const
{
    return mFile.isEmpty() || !QFileInfo::exists(mFile);
}

void TavlinPortableFormat::setFile(const QString& path)
{
    mFile = path;
}

QString TavlinPortableFormat::getDisplayName() const
{
    const QString title = GetValue(kTitle, QString());
    if (!title.isEmpty())
        return title;
    if (!mFile.isEmpty())
        return QFileInfo(mFile).fileName();
    return QStringLiteral("Untitled");
}

bool TavlinPortableFormat::isChanged() const
{
    return mChanged;
}

// ---------------------------------------------------------------------------------------
// Content

void TavlinPortableFormat::initWithDefaults()
{
    mTavlinList = newContainer(kListTag);
    mLabelList = newContainer(kLabelsTag);

    struct StartLabel {
        const char* title;
        QColor color;
    };
    const StartLabel startLabels[] = {
        {"Personal To-Do", QColor(190, 190, 250)},
        {"Shopping", QColor(190, 250, 190)},
    };
    for (const StartLabel& start : startLabels)
        addNumberedLabel(QString::fromUtf8(start.title))->setColor(start.color);
    SetValue(kLabel, QStringLiteral("0"));
}

LabelListItem::Ptr TavlinPortableFormat::installLabelListMenuItem(const HTMLTag::Ptr& record)
{
    if (!mLabelList || !record)
        return nullptr;
    auto label = std::make_shared<LabelListItem>();
    label->setTag(record);
    label->Target = Owner;
    mLabelList->AddTag(record);
    mLabel.append(label);
    return label;
}

HTMLTag::Ptr TavlinPortableFormat::createNewListItem(const QString& title)
{
    if (!mTavlinList)
        return nullptr;
    const QDateTime now = Platform::CurrentDateTime();
    HTMLTag::Ptr item = newElement(kListItemTag);
    item->SetValue(kRefNum, QString::number(getNextTavlinListRefNum()));
    item->SetValue(kTitle, title);
    item->SetValue(kLabel, GetValue(kLabel, QString()));
    item->SetValue(QStringLiteral("memo"), QString());
    item->SetValue(QStringLiteral("created"), TavlinPortableFormatKeys::DateToString(now));
    item->SetValue(kCompleted, QString());
    mTavlinList->AddTag(item);
    return item;
}

LabelListItem::Ptr TavlinPortableFormat::addNumberedLabel(const QString& title)
{
    HTMLTag::Ptr record = newElement(kLabelItemTag);
    record->SetValue(kTitle, title);
    const LabelListItem::Ptr label = installLabelListMenuItem(record);
    if (label)
        label->setRefNum(getNextLabelRefNum());
    return label;
}

int32_t TavlinPortableFormat::getNextLabelRefNum()
{
    return mLabelList ? nextRefNum(*mLabelList) : 0;
}

int32_t TavlinPortableFormat::getNextTavlinListRefNum()
{
    return mTavlinList ? nextRefNum(*mTavlinList) : 0;
}

// ---------------------------------------------------------------------------------------
// Queries

TavlinPortableFormat::ItemSet TavlinPortableFormat::getTavlinItemsForLabel(int32_t labelRef,
                                                                           bool withCompleted) const
{
    ItemSet items;
    if (!mTavlinList)
        return items;
    const QList<HTMLTag::Ptr>& children = mTavlinList->Children();
    for (qsizetype at = 0; at < children.size(); ++at) {
        prefetchAhead(children, at, true);
        const HTMLTag::Ptr& item = children[at];
        if (item->MarkAsDeleted)
            continue;
        if (labelRef != 0 && NumberKit::IntVal(attributeValue(*item, kLabel)) != labelRef)
            continue;
        if (!withCompleted && isCompleted(*item))
            continue;
        items.append(item);
    }
    return items;
}

TavlinPortableFormat::ItemSet TavlinPortableFormat::getTavlinItemsForSearch(const QString& text,
                                                                            bool withCompleted) const
{
    ItemSet items;
    if (!mTavlinList)
        return items;
    const SearchText matcher(text);
    const QList<HTMLTag::Ptr>& children = mTavlinList->Children();
    for (qsizetype at = 0; at < children.size(); ++at) {
        // Names are read only for a value that holds the text, unless completion is tested.
        prefetchAhead(children, at, !withCompleted);
        const HTMLTag::Ptr& item = children[at];
        if (item->MarkAsDeleted)
            continue;
        if ((withCompleted || !isCompleted(*item)) && anyValueHolds(*item, matcher))
            items.append(item);
    }
    return items;
}

int32_t TavlinPortableFormat::getTavlinItemCount() const
{
    if (!mTavlinList)
        return 0;
    const auto& children = mTavlinList->Children();
    return int32_t(std::count_if(children.begin(), children.end(),
                                 [](const HTMLTag::Ptr& item) { return !item->MarkAsDeleted; }));
}

LabelListItem::Ptr TavlinPortableFormat::getLabelItemByName(const QString& name) const
{
    for (const LabelListItem::Ptr& label : mLabel) {
        if (TextKit::EqualsCI(label->getText(), name))
            return label;
    }
    return nullptr;
}

LabelListItem::Ptr TavlinPortableFormat::findLabelByRefNum(int32_t refNum) const
{
    for (const LabelListItem::Ptr& label : mLabel) {
        if (label->getRefNum() == refNum)
            return label;
    }
    return nullptr;
}

QList<LabelListItem::Ptr>& TavlinPortableFormat::getLabelList()
{
    return mLabel;
}

// ---------------------------------------------------------------------------------------
// Label operations

LabelListItem::Ptr TavlinPortableFormat::getNewLabelItem()
{
    const LabelListItem::Ptr label = addNumberedLabel(QStringLiteral("Untitled label"));
    if (!label)
        return nullptr;
    // A light colour: each channel from 180 to 229.
    QRandomGenerator* random = QRandomGenerator::global();
    const int red = NumberKit::RealToInt(random->generateDouble() * 50 + 180);
    const int green = NumberKit::RealToInt(random->generateDouble() * 50 + 180);
    const int blue = NumberKit::RealToInt(random->generateDouble() * 50 + 180);
    label->setColor(QColor(red, green, blue));
    return label;
}

bool TavlinPortableFormat::deleteLabelItem(const LabelListItem::Ptr& item)
{
    if (!item)
        return false;
    // Label number 0 means "no label" (and, as a query, every item): a label record without a
    // number carries no items.
    const int32_t refNum = item->getRefNum();
    const ItemSet items = refNum != 0 ? getTavlinItemsForLabel(refNum, true) : ItemSet();

    DocumentOwner::RemoveLabelAnswer answer = DocumentOwner::RemoveLabelRemoveItems;
    if (!items.isEmpty()) {
        // Nobody to ask: the items stay as they are.
        answer = Owner ? Owner->shouldRemoveLabel(int(items.size()))
                       : DocumentOwner::RemoveLabelCancel;
    }
    if (answer != DocumentOwner::RemoveLabelRemoveItems
        && answer != DocumentOwner::RemoveLabelKeepUnlabeled)
        return false;
    for (const HTMLTag::Ptr& labelled : items) {
        if (answer == DocumentOwner::RemoveLabelKeepUnlabeled)
            labelled->SetValue(kLabel, QStringLiteral("0"));
        else
            labelled->MarkAsDeleted = true;
    }
    // A filter on a label that no longer exists would hide every item and number new ones
    // under a dead label: fall back to all labels.
    if (refNum != 0 && NumberKit::IntVal(GetValue(kLabel, QString())) == refNum)
        SetValue(kLabel, QStringLiteral("0"));
    if (Owner) {
        Owner->reloadMainList();
        Owner->BuildSelectLabelMenu();
    }
    if (const HTMLTag::Ptr record = item->getTag())
        record->MarkAsDeleted = true;
    mLabel.removeOne(item);
    return true;
}

void TavlinPortableFormat::arrangeLabel(const LabelListItem::Ptr& item, int index)
{
    const qsizetype at = mLabel.indexOf(item);
    if (at < 0)
        return;
    mLabel.removeAt(at);
    mLabel.insert(std::clamp<qsizetype>(index, 0, mLabel.size()), item);
}

void TavlinPortableFormat::detachOwner(DocumentOwner* owner)
{
    if (!owner)
        return;
    if (Owner == owner)
        Owner = nullptr;
    for (const LabelListItem::Ptr& label : mLabel) {
        if (label->Target == owner)
            label->Target = nullptr;
    }
}
