// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavlinPortableFormat.h"

#include "DocumentOwner.h"
#include "FileTypes.h"
#include "TavlinPortableFormatKeys.h"
#include "framework/FileKit.h"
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
#include <cstring>
#include <limits>
#include <new>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr qsizetype kHeaderSize = 128;
// Thrown through the reader when a load is stopped while its records are built.
struct LoadStopped {};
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

// The queries touch every attribute of every item, so they read an item's attribute lists by
// index instead of looking each name up again through GetValue.

// The value GetValue gives, or the empty text when there is no such attribute.
QString attributeValue(const HTMLTag& tag, const QString& name)
{
    const qsizetype i = tag.AttributeIndex(name);
    return i < 0 ? QString() : HTMLTag::decodeValue(tag.StoredValueAt(i));
}

bool isCompleted(const HTMLTag& item)
{
    // Escapes never make a value empty or non-empty, so the stored form tells.
    const qsizetype i = item.AttributeIndex(kCompleted);
    return i >= 0 && item.StoredValueText(i).size() > 0;
}

// Records of a long list lie apart in memory: each item and its attribute list is a block of
// its own, and a walk over 100,000 items spends much of its time waiting for them. Asking for
// them some steps ahead lets those waits overlap. (The values themselves lie in file order in
// the bytes the document was read from.)
// Inlined always: as a call of its own the compiler takes it for one without effect.
[[gnu::always_inline]] inline void prefetchAhead(const QList<HTMLTag::Ptr>& items, qsizetype at)
{
    const qsizetype count = items.size();
    if (at + 16 < count)
        __builtin_prefetch(items[at + 16].get());
    if (at + 8 < count)
        __builtin_prefetch(items[at + 8]->AttributeStorage());
}

// The UTF-16 code units of UTF-8 text, one at a time, as QString::fromUtf8 would give them.
struct Utf8Units {
    const uchar* p;
    const uchar* end;
    char16_t pendingLow = 0;

    bool atEnd() const { return p >= end && !pendingLow; }
    char16_t next()
    {
        if (pendingLow) {
            const char16_t low = pendingLow;
            pendingLow = 0;
            return low;
        }
        const uchar b = *p;
        if (b < 0x80) {
            ++p;
            return b;
        }
        // The bytes are valid UTF-8 (they were checked when read); a cut sequence still ends.
        const qsizetype left = end - p;
        if (b >= 0xF0 && left >= 4) {
            const char32_t cp = (char32_t(b & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12)
                                | (char32_t(p[2] & 0x3F) << 6) | char32_t(p[3] & 0x3F);
            p += 4;
            pendingLow = QChar::lowSurrogate(cp);
            return QChar::highSurrogate(cp);
        }
        if (b >= 0xE0 && left >= 3) {
            const char16_t c = char16_t(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
            return c;
        }
        if (b >= 0xC0 && left >= 2) {
            const char16_t c = char16_t(((b & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
            return c;
        }
        ++p;
        return 0xFFFD;
    }
};

// The first byte from p on that may start a match of a text whose first letter folds to an
// ASCII character: that character in either case, or any byte of a non-ASCII character (some
// of which fold to ASCII letters). end when there is none.
const uchar* nextCandidate(const uchar* p, const uchar* end, uchar lower, uchar upper)
{
#ifdef __SSE2__
    const __m128i wantLower = _mm_set1_epi8(char(lower));
    const __m128i wantUpper = _mm_set1_epi8(char(upper));
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // The top bit of each byte: equal to either letter, or the byte's own top bit.
        const __m128i hit = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, wantLower), _mm_cmpeq_epi8(bytes, wantUpper)), bytes);
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    while (p < end && *p < 0x80 && *p != lower && *p != upper)
        ++p;
    return p;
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
    bool foundInStored(const HTMLTag::StoredText& stored) const
    {
        if (stored.text)
            return foundInStored(*stored.text);
        const QByteArrayView bytes = stored.utf8;
        // A UTF-8 text is never shorter than its UTF-16 form.
        if (bytes.size() < mText.size())
            return false;
        const auto escaped = [&bytes] {
            return std::memchr(bytes.data(), '%', size_t(bytes.size())) != nullptr;
        };
        // Decoding only puts escaped characters in place of their codes, so a text without
        // such characters is found in the decoded value only where it stands in the stored
        // one: most values are passed over in one reading.
        if (mPlain) {
            if (!foundInUtf8(bytes))
                return false;
            if (!escaped())
                return true;
        } else if (!escaped()) {
            return foundInUtf8(bytes);
        }
        return foundIn(HTMLTag::decodeValue(QString::fromUtf8(bytes)));
    }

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

    // foundIn over the UTF-16 form of UTF-8 text, without building it.
    bool foundInUtf8(QByteArrayView haystack) const
    {
        const qsizetype n = mFolded.size();
        if (n == 0)
            return true;
        const char16_t* needle = reinterpret_cast<const char16_t*>(mFolded.constData());
        const auto* h = reinterpret_cast<const uchar*>(haystack.data());
        Utf8Units at{h, h + haystack.size()};
        const char16_t first = needle[0];
        const bool asciiFirst = first < 0x80;
        const uchar lower = uchar(first);
        const uchar upper = first >= u'a' && first <= u'z' ? uchar(first - 32) : lower;
        while (!at.atEnd()) {
            // Most bytes are ASCII letters that cannot start a match.
            if (asciiFirst && !at.pendingLow) {
                at.p = nextCandidate(at.p, at.end, lower, upper);
                if (at.p >= at.end)
                    break;
            }
            Utf8Units probe = at;
            if (fold(probe.next()) == first) {
                qsizetype k = 1;
                while (k < n && !probe.atEnd() && fold(probe.next()) == needle[k])
                    ++k;
                if (k == n)
                    return true;
            }
            at.next();
        }
        return mAstral && QString::fromUtf8(haystack).contains(mText, Qt::CaseInsensitive);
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
    const qsizetype count = item.AttributeCount();
    if (text.isEmpty())
        return count > 0;
    for (qsizetype i = 0; i < count; ++i) {
        // A later attribute that repeats an earlier name is read through the earlier one,
        // which has been looked at already.
        if (text.foundInStored(item.StoredValueText(i)) && item.EarlierSameName(i) < 0)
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
    mOutOfMemory = false;
    mLoadStop = DocumentRecordsReader::Outcome::Read;
    mRecordsSinceAsked = 0;
    mEndedInsideARecord = false;
    mUnfinishedRecord.clear();
    QFile file;
    if (!FileKit::OpenRegularFile(path, file))
        return false;
    // The signature is looked for before anything else is read: a large file of another kind
    // is never read whole.
    const QByteArray head = file.read(kHeaderSize);
    if (file.error() != QFile::NoError
        || !head.toLower().contains(documentSignature().toLatin1().toLower()))
        return false;
    try {
        // The records start after the header wherever the signature stood; a shorter file has
        // none.
        QByteArray rest;
        mLoadStop = DocumentRecordsReader::ReadRest(file, Load, rest);
        if (mLoadStop == DocumentRecordsReader::Outcome::NotEnoughMemory)
            mOutOfMemory = true;
        if (mLoadStop != DocumentRecordsReader::Outcome::Read || file.error() != QFile::NoError)
            return false;
        mSavedSize = kHeaderSize + rest.size();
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
    mListNumbers = RefNumbers();
    mLabelNumbers = RefNumbers();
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
        return tagName.size() == wanted.size() && TextKit::EqualsCI(tagName, wanted);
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
        return name.size() == wanted.size() && TextKit::EqualsCI(name, wanted);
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
    out.bytes() += FileKit::EncodeFileText(signature + whitespace(int(kHeaderSize - signature.size())));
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
    return WriteStreamToFile(path, FileTypes::kTavlinDocumentMacType,
                             FileTypes::kTavlinDocumentMacCreator, steps,
                             [this](StreamOut& out) { writeDocumentStream(out); }, peakBuffered);
}

void TavlinPortableFormat::documentWritten(qsizetype size)
{
    mSavedSize = size;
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
    return mLabelList ? nextRefNum(mLabelList, mLabelNumbers) : 0;
}

int32_t TavlinPortableFormat::getNextTavlinListRefNum()
{
    return mTavlinList ? nextRefNum(mTavlinList, mListNumbers) : 0;
}

// One more than the larger of the container's counter and its largest reference number, so a
// damaged counter never hands out a number in use; the counter is moved on to it. When that
// would pass the top of the 32-bit range, the smallest number above 1000 that no record holds.
int32_t TavlinPortableFormat::nextRefNum(const HTMLTag::Ptr& container, RefNumbers& numbers)
{
    constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
    const QList<HTMLTag::Ptr>& children = container->Children();
    // Records are only ever appended; anything else means starting over.
    if (numbers.container.lock() != container || children.size() < numbers.seen) {
        numbers = RefNumbers();
        numbers.container = container;
    }
    for (; numbers.seen < children.size(); ++numbers.seen) {
        const int32_t refNum = NumberKit::IntVal(children[numbers.seen]->GetValue(kRefNum, QString()));
        numbers.top = std::max(numbers.top, refNum);
        if (numbers.full)
            numbers.used.insert(refNum);
    }

    const int32_t counter = NumberKit::IntVal(container->GetValue(kLastRefNum, QString()));
    int32_t next = std::max(counter, numbers.top);
    if (next < kTop) {
        ++next;
    } else {
        if (!numbers.full) {
            for (const HTMLTag::Ptr& child : children)
                numbers.used.insert(NumberKit::IntVal(child->GetValue(kRefNum, QString())));
            numbers.full = true;
            numbers.nextFree = 1001;
        }
        while (numbers.nextFree < kTop && numbers.used.count(numbers.nextFree))
            ++numbers.nextFree;
        next = numbers.nextFree;
        numbers.used.insert(next);
    }
    // The record that takes the number may get it after it was looked at (a new label does).
    numbers.top = std::max(numbers.top, next);
    container->SetValue(kLastRefNum, QString::number(next));
    return next;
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
    // Every label: most items are kept, so the list is made once at its largest size.
    if (labelRef == 0)
        items.reserve(children.size());
    for (qsizetype at = 0; at < children.size(); ++at) {
        prefetchAhead(children, at);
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
        prefetchAhead(children, at);
        const HTMLTag::Ptr& item = children[at];
        if (item->MarkAsDeleted)
            continue;
        // The text first: most items do not hold it, and finding the completion date by name
        // costs more than passing over an item's values.
        if (anyValueHolds(*item, matcher) && (withCompleted || !isCompleted(*item)))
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
