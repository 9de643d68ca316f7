// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavlinPortableFormat.h"

#include "DocumentOwner.h"
#include "FileTypes.h"
#include "ItemRecord.h"
#include "ItemSearch.h"
#include "TavlinPortableFormatKeys.h"
#include "framework/FileKit.h"
#include "framework/FileStamp.h"
#include "framework/MemoryKit.h"
#include "framework/NumberKit.h"
#include "framework/Clock.h"
#include "framework/TextKit.h"

#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <new>
#include <optional>

namespace {

constexpr qsizetype kHeaderSize = 128;
// Thrown through the reader when a load is stopped while its records are built.
struct LoadStopped {};
const QString kListTag = QStringLiteral("list");
const QString& kListItemTag = ItemRecord::kTagName;
const QString kLabelsTag = QStringLiteral("labels");
const QString kLabelItemTag = QStringLiteral("labelitem");
// The root's settings.
const QString kLabel = QStringLiteral("label");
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
    tag->SetValue(RefNumberAllocator::kLastRefNum, QStringLiteral("1000"));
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
    mOutOfMemory = false;
    mLoadStop = DocumentRecordsReader::Outcome::Read;
    mRecordsSinceAsked = 0;
    mEndedInsideARecord = false;
    mUnfinishedRecord.clear();
    mFileStamp = FileStamp();
    QFile file;
    if (!FileKit::OpenRegularFile(path, file))
        return false;
    // Taken before a byte is read: a change made while it is read shows at the next save.
    FileStamp stamp = FileStamp::OfOpenFile(file.handle());
    // Where the times cannot tell a later rewrite, the bytes are hashed as they are read.
    std::optional<FileStamp::Hash> hash;
    if (stamp.NeedsBytes())
        hash.emplace();
    // The signature is looked for before anything else is read: a large file of another kind
    // is never read whole.
    const QByteArray head = file.read(kHeaderSize);
    if (file.error() != QFile::NoError
        || !head.toLower().contains(documentSignature().toLatin1().toLower()))
        return false;
    if (hash)
        hash->Add(head);
    try {
        // The records start after the header wherever the signature stood; a shorter file has
        // none.
        QByteArray rest;
        mLoadStop = DocumentRecordsReader::ReadRest(file, Load, rest, hash ? &*hash : nullptr);
        if (mLoadStop == DocumentRecordsReader::Outcome::NotEnoughMemory)
            mOutOfMemory = true;
        if (mLoadStop != DocumentRecordsReader::Outcome::Read || file.error() != QFile::NoError)
            return false;
        mSavedSize = kHeaderSize + rest.size();
        if (hash)
            stamp.NoteBytes(*hash);
        mFileStamp = stamp;
        // The elements keep spans of these bytes instead of texts of their own.
        ParseDocumentBytes(FileKit::Utf8FileBytes(rest));
    } catch (const std::bad_alloc&) {
        // A file too large for this machine is refused; what was read of it is given back at
        // once, so the other documents go on as they were.
        mOutOfMemory = true;
        dropPartialLoad();
        return false;
    } catch (const LoadStopped&) {
        mLoadStop = DocumentRecordsReader::Outcome::Cancelled;
        dropPartialLoad();
        return false;
    }
    return true;
}

void TavlinPortableFormat::dropPartialLoad()
{
    SetStream(QStringLiteral("<document_properties>"));
    mTavlinList.reset();
    mLabelList.reset();
    mLabel.clear();
    mListNumbers.reset();
    mLabelNumbers.reset();
    mListStandIn = false;
    mLabelsStandIn = false;
    mEndedInsideARecord = false;
    mUnfinishedRecord.clear();
}

bool TavlinPortableFormat::Event_ChildIsUnused(const QString& tagName) const
{
    // Everything but the containers and their records becomes a foreign child of the root,
    // which the program only ever writes back.
    const auto is = [&tagName](const QString& wanted) {
        // Names are nearly always written as the program writes them: that case is quick.
        return tagName.size() == wanted.size()
            && (tagName == wanted || TextKit::EqualsCI(tagName, wanted));
    };
    return !is(kListItemTag) && !is(kListTag) && !is(kLabelsTag) && !is(kLabelItemTag);
}

void TavlinPortableFormat::Event_UnfinishedTag(QByteArrayView text)
{
    mEndedInsideARecord = true;
    // Enough of it to recognise; the rest may be the bulk of a damaged file.
    constexpr qsizetype kShown = 60;
    const QString start = QString::fromUtf8(text.first(std::min(text.size(), kShown * 4)));
    mUnfinishedRecord = start.size() > kShown ? start.left(kShown) + QChar(0x2026) : start;
    mUnfinishedRecord = mUnfinishedRecord.simplified();
}

bool TavlinPortableFormat::Event_StoreParsedTagExternally(const HTMLTag::Ptr& tag)
{
    // A load stopped while its records are built ends within a few thousand of them.
    if (Load.Cancelled && ++mRecordsSinceAsked >= 4096) {
        mRecordsSinceAsked = 0;
        if (Load.Cancelled())
            throw LoadStopped();
    }
    const QString name = tag->GetTagName();
    // Texts equal ignoring case have equal lengths; most records are items.
    const auto is = [&name](const QString& wanted) {
        return name.size() == wanted.size() && (name == wanted || TextKit::EqualsCI(name, wanted));
    };
    if (is(kListItemTag)) {
        ensureContainer(mTavlinList, mListStandIn, kListTag);
        mTavlinList->AddTag(tag);
    } else if (is(kListTag)) {
        takeContainer(mTavlinList, mListStandIn, tag);
    } else if (is(kLabelsTag)) {
        takeContainer(mLabelList, mLabelsStandIn, tag);
    } else if (is(kLabelItemTag)) {
        ensureContainer(mLabelList, mLabelsStandIn, kLabelsTag);
        installLabelListMenuItem(tag);
    } else {
        return false;
    }
    return true;
}

void TavlinPortableFormat::Event_FinishParseDocument()
{
    // A damaged file whose first tag is a close tag: the writer has no close form and writes it
    // as an opening tag, which reads back otherwise (a "/" fewer, the name trimmed). The root
    // takes at once what it will read back as, so that what is saved reads back the same.
    while (mCloseTag) {
        QList<HTMLTag::Ptr> children = std::move(Children());
        mTagArray.clear();
        const QString startTag = GetStream();
        mCloseTag = false;
        SetStream(startTag);
        mTagArray = std::move(children);
    }
    // Every later operation works on both containers: a file without one gets an empty one.
    if (!mTavlinList)
        mTavlinList = newContainer(kListTag);
    if (!mLabelList)
        mLabelList = newContainer(kLabelsTag);
    mListStandIn = false;
    mLabelsStandIn = false;
    // The list grew in steps while it was read: give back the room no item took.
    mTavlinList->Children().squeeze();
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
    const qsizetype size = writeToFile(mFile);
    if (size < 0)
        return false;
    documentWritten(size);
    return true;
}

bool TavlinPortableFormat::canBeWritten() const
{
    // A document that never loaded has no containers; writing it would destroy the file.
    return !mFile.isEmpty() && mTavlinList && mLabelList;
}

void TavlinPortableFormat::writeDocumentStream(StreamOut& out) const
{
    const QString signature = documentSignature();
    out.bytes() +=
        FileKit::EncodeFileText(signature + whitespace(int(kHeaderSize - signature.size())));
    WriteStream(out);
    mTavlinList->WriteStream(out);
    mLabelList->WriteStream(out);
}

QByteArray TavlinPortableFormat::documentBytes() const
{
    if (!canBeWritten())
        return QByteArray();
    // Straight into one buffer as UTF-8, sized after the last load or save.
    QByteArray bytes;
    bytes.reserve(mSavedSize + mSavedSize / 8 + 4096);
    MemoryKit::PrepareLargeBuffer(bytes.data(), bytes.capacity());
    StreamOut out(bytes);
    writeDocumentStream(out);
    out.finish();
    return bytes;
}

qsizetype TavlinPortableFormat::writeToFile(const QString& path) const
{
    StreamWriteSteps steps;
    // A second thread pays off once the writing takes longer than starting it.
    steps.overlap = mSavedSize >= (qsizetype(1) << 22);
    return writeToFile(path, steps);
}

qsizetype TavlinPortableFormat::writeToFile(const QString& path, const StreamWriteSteps& steps,
                                            qsizetype* peakBuffered) const
{
    if (path.isEmpty() || !canBeWritten())
        return -1;
    return WriteStreamToFile(
        path, FileTypes::kTavlinDocumentMacType, FileTypes::kTavlinDocumentMacCreator, steps,
        [this](StreamOut& out) { writeDocumentStream(out); }, peakBuffered);
}

qsizetype TavlinPortableFormat::writeOverUnchangedFile(bool& changedOnDisk) const
{
    // A file that has gone holds nothing of another program's to keep: it is written again,
    // as always. Where its folder has gone too, the write fails as any other.
    // A look at the file alone first, so that a file already replaced or written is not
    // written in vain; its bytes, where they must be compared, only once, at the end.
    const FileStamp before = FileStamp::Of(mFile);
    changedOnDisk = before.IsValid() && !mFileStamp.SameFileAs(before);
    if (changedOnDisk)
        return -1;
    StreamWriteSteps steps;
    steps.overlap = mSavedSize >= (qsizetype(1) << 22);
    // Another program may write the file while this one is made and synced: the last look is
    // just before the rename.
    steps.mayReplace = [this, &changedOnDisk] {
        changedOnDisk = QFileInfo::exists(mFile) && !fileUnchangedOnDisk();
        return !changedOnDisk;
    };
    return writeToFile(mFile, steps);
}

void TavlinPortableFormat::documentWritten(qsizetype size)
{
    mSavedSize = size;
    // Only the times of what was just written: they cannot tell a rewrite in the same tick
    // (takeFileStamp looks at the bytes too).
    mFileStamp = FileStamp::Of(mFile);
}

void TavlinPortableFormat::takeFileStamp()
{
    mFileStamp = FileStamp::WithBytesOf(mFile);
}

bool TavlinPortableFormat::fileUnchangedOnDisk() const
{
    // Never read nor written: no file may have come there meanwhile.
    if (!mFileStamp.IsValid())
        return !FileStamp::Of(mFile).IsValid();
    return mFileStamp.StillMatches(mFile);
}

// ---------------------------------------------------------------------------------------
// File and name

bool TavlinPortableFormat::isNewDocument() const
{
    return mFile.isEmpty() || !QFileInfo::exists(mFile);
}

void TavlinPortableFormat::setFile(const QString& path)
{
    if (path != mFile)
        mFileStamp = FileStamp();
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
    ItemRecord record(*item);
    record.setRefNum(getNextTavlinListRefNum());
    record.setTitle(title);
    record.setLabelText(GetValue(kLabel, QString()));
    record.setMemo(QString());
    record.setCreated(TavlinPortableFormatKeys::DateToString(now));
    record.setCompleted(QString());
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
    return mLabelList ? mLabelNumbers.next(mLabelList) : 0;
}

int32_t TavlinPortableFormat::getNextTavlinListRefNum()
{
    return mTavlinList ? mListNumbers.next(mTavlinList) : 0;
}

// ---------------------------------------------------------------------------------------
// Queries

TavlinPortableFormat::ItemSet TavlinPortableFormat::getTavlinItemsForLabel(int32_t labelRef,
                                                                           bool withCompleted) const
{
    if (!mTavlinList)
        return ItemSet();
    return ItemSearch::ItemsWithLabel(labelRef, mTavlinList->Children(), withCompleted);
}

TavlinPortableFormat::ItemSet
TavlinPortableFormat::getTavlinItemsForSearch(const QString& text, bool withCompleted) const
{
    if (!mTavlinList)
        return ItemSet();
    return ItemSearch::ItemsHolding(text, mTavlinList->Children(), withCompleted);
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
        answer =
            Owner ? Owner->shouldRemoveLabel(int(items.size())) : DocumentOwner::RemoveLabelCancel;
    }
    if (answer != DocumentOwner::RemoveLabelRemoveItems
        && answer != DocumentOwner::RemoveLabelKeepUnlabeled)
        return false;
    for (const HTMLTag::Ptr& labelled : items) {
        if (answer == DocumentOwner::RemoveLabelKeepUnlabeled)
            ItemRecord(*labelled).setLabel(0);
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

void TavlinPortableFormat::arrangeLabel(LabelListItem::Ptr item, int index)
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
