// SPDX-License-Identifier: GPL-3.0-or-later
#include "HTMLTag.h"

#include "StreamOut.h"

#include "framework/FileKit.h"
#include "framework/MemoryKit.h"
#include "framework/TextKit.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QtAlgorithms>
#include <algorithm>
#include <atomic>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <optional>

namespace {

// Attribute names match trimmed, ignoring case. Stored names are always kept trimmed (the
// store and the reader trim them), so only the wanted name needs trimming, once per lookup;
// texts that are equal ignoring case have equal lengths.
bool namesMatch(const QString& stored, const QString& wantedTrimmed)
{
    return stored.size() == wantedTrimmed.size() && TextKit::EqualsCI(stored, wantedTrimmed);
}

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

struct Escape {
    QChar ch;
    const char16_t* code;
};
// Order matters: decoding runs in the same order as encoding.
const Escape kEscapes[] = {
    {QChar(13), u"%13"},
    {QChar(34), u"%34"},
    {QChar(60), u"%60"},
    {QChar(62), u"%62"},
};

// UTF-8 text of part of a record. QString::fromUtf8 drops a byte order mark that begins its
// input, which is right for a whole file but not for a name or value that begins with U+FEFF:
// that character would be lost on the next save.
QString utf8Text(QByteArrayView bytes)
{
    qsizetype marks = 0;
    while (bytes.size() - 3 * marks >= 3 && uchar(bytes[3 * marks]) == 0xEF
           && uchar(bytes[3 * marks + 1]) == 0xBB && uchar(bytes[3 * marks + 2]) == 0xBF)
        ++marks;
    if (marks == 0)
        return QString::fromUtf8(bytes);
    return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(bytes.sliced(3 * marks));
}

QString utf8Text(const char* data, qsizetype size)
{
    return utf8Text(QByteArrayView(data, size));
}

// Appends text as UTF-8; short ASCII texts (names) without a temporary.
void appendUtf8(QByteArray& out, QStringView text)
{
    const qsizetype old = out.size();
    out.resize(old + text.size());
    char* p = out.data() + old;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            out.resize(old);
            out += text.toUtf8();
            return;
        }
        *p++ = char(c.unicode());
    }
}

}

// Tag names repeat from record to record: one shared text per name met while reading.
struct HTMLTag::NameCache {
    QString get(QByteArrayView bytes)
    {
        for (Entry& e : mEntries) {
            if (e.bytes == bytes)
                return e.text;
        }
        QString text = utf8Text(bytes);
        if (mEntries.size() < 8)
            mEntries.push_back({QByteArray(bytes.data(), bytes.size()), text});
        return text;
    }

    struct Entry {
        QByteArray bytes;
        QString text;
    };
    std::vector<Entry> mEntries;
};

// Elements read from a document are allocated one after another in large blocks that are
// freed together: reading a long list takes no allocation per element, and the records lie in
// file order. Every element holds the store (through its allocator) so a record kept after
// its document is gone stays valid, and so do the bytes its spans lie in.
class HTMLTag::ElementStore {
public:
    explicit ElementStore(const QByteArray& bytes) : source(bytes)
    {
        // Room for the elements of a typical file in a few blocks.
        mBlockSize = std::clamp<size_t>(size_t(bytes.size()), 16 * 1024, 4 * 1024 * 1024);
    }
    ~ElementStore()
    {
        for (void* b : mBlocks)
            std::free(b);
    }
    ElementStore(const ElementStore&) = delete;
    ElementStore& operator=(const ElementStore&) = delete;

    void* allocate(size_t n)
    {
        n = (n + kAlign - 1) & ~(kAlign - 1);
        if (n > mLeft) {
            const size_t size = std::max(mBlockSize, n);
            void* block = std::malloc(size);
            if (!block)
                throw std::bad_alloc();
            mBlocks.push_back(block);
            // Filled from its start right away: its pages are mapped in one step.
            MemoryKit::PrepareLargeBuffer(block, qsizetype(size));
            mNext = static_cast<char*>(block);
            mLeft = size;
        }
        void* at = mNext;
        mNext += n;
        mLeft -= n;
        return at;
    }
    void addRef() { mRefs.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (mRefs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    const QByteArray source;

private:
    // Elements and attribute lists need no more (blocks from malloc start aligned for
    // anything).
    static constexpr size_t kAlign = 8;
    std::atomic<long> mRefs{0};
    std::vector<void*> mBlocks;
    char* mNext = nullptr;
    size_t mLeft = 0;
    size_t mBlockSize;
};

// Memory of a store; freeing is left to the store. Each block handed out holds the store
// until it is given back, so the store goes with the last of its elements.
template <class T>
class HTMLTag::StoreAllocator {
public:
    using value_type = T;
    explicit StoreAllocator(ElementStore* store) : mStore(store) {}
    template <class U>
    StoreAllocator(const StoreAllocator<U>& other) : mStore(other.mStore)
    {
    }
    static_assert(alignof(T) <= 8, "the store hands out 8-byte aligned blocks");

    T* allocate(size_t n)
    {
        T* at = static_cast<T*>(mStore->allocate(n * sizeof(T)));
        mStore->addRef();
        return at;
    }
    void deallocate(T*, size_t) { mStore->release(); }
    bool operator==(const StoreAllocator& other) const { return mStore == other.mStore; }

private:
    template <class U>
    friend class StoreAllocator;
    ElementStore* mStore;
};

// Where the characters the tag reader looks for stand in a tag text, one bit per byte: a tag
// is looked at once, a few bytes at a time, instead of once per search.
namespace {
class TagMap {
public:
    // available: how many bytes from t on may be read (at least n); bits past n are cleared.
    TagMap(const char* t, qsizetype n, qsizetype available, std::vector<quint64>& bits)
        : mN(n), mWords((n + 63) / 64)
    {
        bits.resize(size_t(mWords) * kCount);
        mBits = bits.data();
        qsizetype at = 0;
        for (qsizetype w = 0; w < mWords; ++w, at += 64) {
            const char* block = t + at;
            char tail[64];
            quint64 keep = ~quint64(0);
            if (n - at < 64) {
                keep = (quint64(1) << (n - at)) - 1;
                if (available - at < 64) {
                    // Nothing past the available bytes is read.
                    std::memset(tail, 0, sizeof tail);
                    std::memcpy(tail, block, size_t(n - at));
                    block = tail;
                }
            }
            for (int k = 0; k < kCount; ++k)
                mBits[size_t(k) * mWords + w] = matches(block, kChars[k]) & keep;
        }
    }

    // The first position at or after from holding c (one of kChars); -1 when there is none.
    qsizetype find(char c, qsizetype from) const
    {
        if (from >= mN || from < 0)
            return -1;
        const quint64* bits = mBits + size_t(indexOf(c)) * mWords;
        qsizetype w = from / 64;
        quint64 m = bits[w] & (~quint64(0) << (from % 64));
        while (!m) {
            if (++w >= mWords)
                return -1;
            m = bits[w];
        }
        return w * 64 + qCountTrailingZeroBits(m);
    }

private:
    static constexpr int kCount = 5;
    static constexpr char kChars[kCount] = {' ', '=', '"', '\'', '>'};
    static int indexOf(char c)
    {
        switch (c) {
        case ' ': return 0;
        case '=': return 1;
        case '"': return 2;
        case '\'': return 3;
        default: return 4;
        }
    }
    // Bit i set where block[i] is c, for 64 bytes.
    static quint64 matches(const char* block, char c)
    {
#if defined(__SSE2__)
        const __m128i wanted = _mm_set1_epi8(c);
        quint64 m = 0;
        for (int i = 0; i < 4; ++i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
            m |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted)))) << (16 * i);
        }
        return m;
#else
        quint64 m = 0;
        for (int i = 0; i < 64; ++i)
            m |= quint64(block[i] == c) << i;
        return m;
#endif
    }

    qsizetype mN;
    qsizetype mWords;
    quint64* mBits = nullptr;
};
}

// What the elements of one reading share.
struct HTMLTag::Reading {
    std::vector<quint64> map; // room for the tag map
    NameCache names;
    ElementStore* store = nullptr;
    std::vector<Attr> attrs; // the attributes of the tag being read
    // Unread children are read into this one element, to learn whether they are written as
    // they were read.
    std::unique_ptr<HTMLTag> scratch;
    QByteArray written;
};

struct HTMLTag::UnreadChildren {
    explicit UnreadChildren(ElementStore* s) : store(s) { store->addRef(); }
    ~UnreadChildren() { store->release(); }
    UnreadChildren(const UnreadChildren&) = delete;
    UnreadChildren& operator=(const UnreadChildren&) = delete;

    // The store's bytes hold the tags.
    ElementStore* store;
    // Tags back to back in those bytes. kOwned set in len: the tags are written exactly as
    // they were read, so they are copied; otherwise one tag, read again to be written.
    std::vector<Slot> runs;
    qsizetype count = 0;
};

HTMLTag::Extra::~Extra() = default;

// ---------------------------------------------------------------------------------------
// Attribute list

HTMLTag::AttrArray::~AttrArray()
{
    if (!(mCap & kBorrowed))
        std::free(mData);
}

void HTMLTag::AttrArray::grow(quint32 capacity)
{
    Attr* data = static_cast<Attr*>(std::malloc(sizeof(Attr) * capacity));
    if (!data)
        throw std::bad_alloc();
    if (mSize > 0)
        std::memcpy(data, mData, sizeof(Attr) * mSize);
    if (!(mCap & kBorrowed))
        std::free(mData);
    mData = data;
    mCap = capacity;
}

void HTMLTag::AttrArray::push_back(const Attr& a)
{
    mCap &= ~kAsWritten;
    if (mSize >= capacity() || (mCap & kBorrowed))
        grow(std::max<quint32>(4, mSize * 2));
    mData[mSize++] = a;
}

void HTMLTag::AttrArray::erase(qsizetype i)
{
    mCap &= ~kAsWritten;
    std::memmove(mData + i, mData + i + 1, sizeof(Attr) * size_t(mSize - i - 1));
    --mSize;
}

void HTMLTag::AttrArray::clear()
{
    if (!(mCap & kBorrowed))
        std::free(mData);
    mData = nullptr;
    mSize = 0;
    mCap = 0;
}

void HTMLTag::AttrArray::append(const Attr* a, qsizetype n, ElementStore* store)
{
    if (n <= 0)
        return;
    mCap &= ~kAsWritten;
    if (mSize == 0 && store) {
        clear();
        mData = static_cast<Attr*>(store->allocate(sizeof(Attr) * size_t(n)));
        mCap = quint32(n) | kBorrowed;
    } else if (mSize + quint32(n) > capacity() || (mCap & kBorrowed)) {
        grow(mSize + quint32(n));
    }
    std::memcpy(mData + mSize, a, sizeof(Attr) * size_t(n));
    mSize += quint32(n);
}

// ---------------------------------------------------------------------------------------

const QString& SparseText::empty()
{
    static const QString none;
    return none;
}

HTMLTag::HTMLTag() = default;

HTMLTag::HTMLTag(const QString& text)
{
    ParseDocument(text);
}

HTMLTag::~HTMLTag() = default;

HTMLTag::Ptr HTMLTag::fromText(const QString& text)
{
    return std::make_shared<HTMLTag>(text);
}

// ---------------------------------------------------------------------------------------
// Attribute store

HTMLTag::Extra& HTMLTag::extra()
{
    if (!mExtra)
        mExtra = std::make_unique<Extra>();
    return *mExtra;
}

QString HTMLTag::textOf(Slot s) const
{
    if (isOwned(s))
        return ownedText(s);
    return utf8Text(spanOf(s));
}

HTMLTag::Slot HTMLTag::ownedSlot(const QString& text)
{
    QStringList& owned = extra().owned;
    owned.append(text);
    return Slot{quint32(owned.size() - 1), kOwned};
}

void HTMLTag::setSlot(Slot& slot, const QString& text)
{
    if (isOwned(slot))
        mExtra->owned[slot.at] = text;
    else
        slot = ownedSlot(text);
}

quint32 HTMLTag::ownedName(Slot name)
{
    return ownedSlot(textOf(name)).at | kOwned;
}

void HTMLTag::appendAttribute(const QString& name, const QString& value)
{
    Attr a;
    const Slot n = ownedSlot(name);
    setAttr(a, n, ownedSlot(value));
    mAttrs.push_back(a);
}

void HTMLTag::clearAttributes()
{
    mAttrs.clear();
    // Unread children are children, not attributes.
    if (hasUnread()) {
        mExtra->owned.clear();
        mExtra->source.clear();
    } else {
        mExtra.reset();
    }
    mBase = nullptr;
}

void HTMLTag::clearChildren()
{
    mTagArray.clear();
    mCloseChildren = 0;
    if (mExtra)
        mExtra->unread.reset();
}

void HTMLTag::adoptSource(const QByteArray& source, bool kept)
{
    // Whatever the element's spans lie in lives as long as the element, so the same start is
    // the same bytes.
    if (mBase == source.constData())
        return;
    for (Attr& a : mAttrs) {
        Slot name = nameOf(a);
        Slot value = valueOf(a);
        if (!isOwned(name))
            name = ownedSlot(textOf(name));
        if (!isOwned(value))
            value = ownedSlot(textOf(value));
        setAttr(a, name, value);
    }
    if (kept) {
        if (mExtra)
            mExtra->source.clear();
    } else {
        extra().source = source;
    }
    mBase = source.constData();
}

bool HTMLTag::nameMatches(Slot name, const QString& wantedTrimmed, bool wantedAscii) const
{
    if (isOwned(name))
        return namesMatch(ownedText(name), wantedTrimmed);
    const QByteArrayView span = spanOf(name);
    if (wantedAscii) {
        // Both ASCII: equal ignoring case only byte for byte. A byte above ASCII may fold to
        // an ASCII letter: the library decides then.
        bool ascii = true;
        if (span.size() == wantedTrimmed.size()) {
            const char16_t* w = reinterpret_cast<const char16_t*>(wantedTrimmed.constData());
            qsizetype k = 0;
            for (; k < span.size(); ++k) {
                const char b = span[k];
                if (b & 0x80) {
                    ascii = false;
                    break;
                }
                if (asciiLower(b) != asciiLower(char(w[k])))
                    break;
            }
            if (k == span.size())
                return true;
        }
        if (ascii) {
            for (const char b : span) {
                if (b & 0x80) {
                    ascii = false;
                    break;
                }
            }
        }
        if (ascii)
            return false;
    }
    return namesMatch(utf8Text(span), wantedTrimmed);
}

qsizetype HTMLTag::AttributeIndex(const QString& name, qsizetype before) const
{
    const QString wanted = name.trimmed();
    const bool ascii = isAscii(wanted);
    const qsizetype count = qsizetype(mAttrs.size());
    const qsizetype end = before < 0 ? count : std::min(before, count);
    for (qsizetype i = 0; i < end; ++i) {
        if (nameMatches(nameOf(mAttrs[i]), wanted, ascii))
            return i;
    }
    return -1;
}

qsizetype HTMLTag::EarlierSameName(qsizetype index) const
{
    return AttributeIndex(textOf(nameOf(mAttrs[index])), index);
}

QString HTMLTag::GetValue(const QString& name, const QString& defaultValue) const
{
    const qsizetype i = AttributeIndex(name);
    return i < 0 ? defaultValue : decodeValue(textOf(valueOf(mAttrs[i])));
}

void HTMLTag::SetValue(const QString& name, const QString& value)
{
    ChangeAttribute(name, name, value);
}

void HTMLTag::AddAttribute(const QString& name, const QString& value)
{
    ChangeAttribute(name, name, value);
}

void HTMLTag::ChangeAttribute(const QString& oldName, const QString& newName,
                              const QString& value)
{
    QString oldN = oldName.trimmed();
    QString newN = newName.trimmed();
    if (newN.isEmpty())
        newN = oldN;
    if (oldN.isEmpty())
        oldN = newN;
    if (oldN.isEmpty())
        return;

    const QString encoded = encodeValue(value);
    const bool ascii = isAscii(oldN);
    const bool newAscii = isAscii(newN);
    bool matched = false;
    for (Attr& a : mAttrs) {
        Slot name = nameOf(a);
        if (nameMatches(name, oldN, ascii)) {
            Slot valueSlot = valueOf(a);
            setSlot(valueSlot, encoded);
            // A name read from text that already is the new one, letter for letter, stays.
            const bool same = !isOwned(name) && newAscii && name.len == quint32(newN.size())
                              && std::equal(newN.cbegin(), newN.cend(), spanOf(name).begin(),
                                            [](QChar c, char b) { return c.unicode() == uchar(b); });
            if (!same)
                setSlot(name, newN);
            setAttr(a, name, valueSlot);
            matched = true;
        }
    }
    if (!matched)
        appendAttribute(newN, encoded);
}

void HTMLTag::RemoveAttributeAt(qsizetype index)
{
    if (index < 0 || index >= qsizetype(mAttrs.size()))
        return;
    // Texts of the removed attribute leave the owned list (the later one first); later
    // entries move down.
    const Attr gone = mAttrs[index];
    mAttrs.erase(index);
    std::vector<quint32> owned;
    for (const Slot s : {nameOf(gone), valueOf(gone)}) {
        if (isOwned(s))
            owned.push_back(s.at);
    }
    std::sort(owned.rbegin(), owned.rend());
    for (const quint32 at : owned) {
        mExtra->owned.removeAt(at);
        for (Attr& a : mAttrs) {
            Slot name = nameOf(a);
            Slot value = valueOf(a);
            for (Slot* t : {&name, &value}) {
                if (isOwned(*t) && t->at > at)
                    --t->at;
            }
            setAttr(a, name, value);
        }
    }
}

void HTMLTag::SetStoredValueAt(qsizetype index, const QString& stored)
{
    Attr& a = mAttrs[index];
    const Slot name = nameOf(a);
    Slot value = valueOf(a);
    setSlot(value, stored);
    setAttr(a, name, value);
}

void HTMLTag::RemoveAttribute(const QString& name)
{
    RemoveAttributeAt(AttributeIndex(name));
}

int HTMLTag::AttributeCount() const
{
    return int(mAttrs.size());
}

QStringList HTMLTag::AttributeNames() const
{
    QStringList out;
    out.reserve(qsizetype(mAttrs.size()));
    for (const Attr& a : mAttrs)
        out.append(textOf(nameOf(a)));
    return out;
}

QStringList HTMLTag::StoredValues() const
{
    QStringList out;
    out.reserve(qsizetype(mAttrs.size()));
    for (const Attr& a : mAttrs)
        out.append(textOf(valueOf(a)));
    return out;
}

QString HTMLTag::StoredValueAt(qsizetype index) const
{
    return textOf(valueOf(mAttrs[index]));
}

HTMLTag::StoredText HTMLTag::StoredValueText(qsizetype index) const
{
    const Slot s = valueOf(mAttrs[index]);
    if (isOwned(s))
        return StoredText{QByteArrayView(), &ownedText(s)};
    return StoredText{spanOf(s), nullptr};
}

QString HTMLTag::GetAttribute(int index) const
{
    if (index < 0 || index >= qsizetype(mAttrs.size()))
        return QString();
    return textOf(nameOf(mAttrs[index]));
}

bool HTMLTag::AttributeFound(const QString& name) const
{
    for (const Attr& a : mAttrs) {
        if (TextKit::EqualsCI(textOf(nameOf(a)), name))
            return true;
    }
    return false;
}

QString HTMLTag::encodeValue(const QString& text)
{
    QString out = text;
    for (const Escape& e : kEscapes)
        out.replace(e.ch, QString::fromUtf16(e.code));
    return out;
}

QString HTMLTag::decodeValue(const QString& text)
{
    if (!text.contains(u'%'))
        return text;
    QString out = text;
    for (const Escape& e : kEscapes)
        out.replace(QString::fromUtf16(e.code), QString(e.ch), Qt::CaseInsensitive);
    return out;
}

// ---------------------------------------------------------------------------------------
// Names and children

void HTMLTag::SetTagName(const QString& name)
{
    mAttrs.markAsWritten(false);
    mTagName = name.trimmed().isEmpty() ? QStringLiteral("META") : name;
}

void HTMLTag::AddTag(const Ptr& child)
{
    if (!child)
        return;
    expandUnread();
    mTagArray.append(child);
    if (child->isClose())
        ++mCloseChildren;
    // Without a close tag among the children re-nesting leaves the list as it is, so the
    // common case is a plain append.
    if (mCloseChildren > 0)
        ParseTagList();
}

void HTMLTag::AddTag(const QString& tagText)
{
    AddTag(fromText(tagText));
}

QList<HTMLTag::Ptr>& HTMLTag::Children()
{
    expandUnread();
    return mTagArray;
}

const QList<HTMLTag::Ptr>& HTMLTag::Children() const
{
    expandUnread();
    return mTagArray;
}

HTMLTag::Ptr HTMLTag::TagList(int index) const
{
    expandUnread();
    if (index < 0 || index >= mTagArray.size())
        return nullptr;
    return mTagArray[index];
}

QList<HTMLTag::Ptr> HTMLTag::TagList(const QString& name) const
{
    expandUnread();
    if (name.isEmpty())
        return mTagArray;
    QList<Ptr> out;
    for (const Ptr& child : mTagArray) {
        if (TextKit::EqualsCI(child->GetTagName(), name))
            out.append(child);
    }
    return out;
}

int HTMLTag::TagCount(const QString& name) const
{
    expandUnread();
    if (name.isEmpty())
        return int(mTagArray.size());
    int n = 0;
    for (const Ptr& child : mTagArray) {
        if (TextKit::EqualsCI(child->GetTagName(), name))
            ++n;
    }
    return n;
}

void HTMLTag::ParseTagList()
{
    expandUnread();
    std::deque<Ptr> working(mTagArray.begin(), mTagArray.end());
    QList<Ptr> result;
    result.reserve(mTagArray.size());

    while (!working.empty()) {
        const Ptr first = working.front();
        const QString name = first->GetTagName();
        size_t match = 0;
        for (size_t j = 1; j < working.size(); ++j) {
            if (TextKit::EqualsCI(working[j]->GetTagName(), name)) {
                match = j;
                break;
            }
        }
        if (match > 0 && working[match]->isClose()) {
            // The opening element is replaced by one read back from its written form, which
            // then takes the elements up to the close tag as its children.
            const Ptr opened = fromText(first->GetStream());
            result.append(opened);
            working.pop_front();
            for (size_t k = 1; k < match; ++k) {
                Ptr inner = working.front();
                working.pop_front();
                opened->AddTag(inner);
            }
            working.pop_front(); // the close tag itself is dropped
        } else {
            result.append(first);
            working.pop_front();
        }
    }

    mTagArray = result;
    mCloseChildren = 0;
    for (const Ptr& child : mTagArray) {
        if (child->isClose())
            ++mCloseChildren;
    }
}

// ---------------------------------------------------------------------------------------
// Writing and copying

QString HTMLTag::GetStream() const
{
    QByteArray out;
    AppendStream(out);
    return utf8Text(out);
}

void HTMLTag::appendSlot(QByteArray& out, Slot s) const
{
    if (isOwned(s))
        appendUtf8(out, ownedText(s));
    else
        out.append(mBase + s.at, s.len);
}

void HTMLTag::writeSlot(StreamOut& out, Slot s) const
{
    if (isOwned(s))
        appendUtf8(out.bytes(), ownedText(s));
    else
        out.appendStored(mBase + s.at, s.len);
}

bool HTMLTag::slotContains(Slot s, char c) const
{
    if (isOwned(s))
        return ownedText(s).contains(QLatin1Char(c));
    return std::memchr(mBase + s.at, c, s.len) != nullptr;
}

qsizetype HTMLTag::writtenFormRun(qsizetype first) const
{
    // Each attribute as written: a blank, the name, '="', the value (which then holds no '"')
    // and '"'; the next one's blank follows at once. Only spans qualify; the byte after a
    // value's span is inside its bytes or their closing zero.
    const qsizetype count = qsizetype(mAttrs.size());
    quint32 end = 0;
    qsizetype i = first;
    for (; i < count; ++i) {
        const Attr& a = mAttrs[i];
        if ((a.name & kOwned) || isOwned(valueOf(a)))
            break;
        const Slot name = nameOf(a);
        const quint32 nameEnd = name.at + name.len;
        if (name.len == 0 || name.at == 0 || a.valueAt != nameEnd + 2)
            break;
        if (i > first && name.at - 1 != end)
            break;
        if (mBase[name.at - 1] != ' ' || mBase[nameEnd] != '=' || mBase[nameEnd + 1] != '"'
            || mBase[a.valueAt + a.valueLen] != '"'
            || std::memchr(mBase + a.valueAt, '"', a.valueLen))
            break;
        end = a.valueAt + a.valueLen + 1;
    }
    return i;
}

bool HTMLTag::appendStartTagAsRead(StreamOut& out) const
{
    // "<", the name, the attributes and ">" as they lie, when all of it was read in the form
    // written here. The reader marks the tags it read so; others are looked at here.
    const qsizetype count = qsizetype(mAttrs.size());
    if (count == 0)
        return false;
    const quint32 first = nameOf(mAttrs[0]).at - 1;
    const Attr& last = mAttrs[count - 1];
    const quint32 end = last.valueAt + last.valueLen + 1;
    const quint32 nameLen = quint32(mTagName.size());
    if (mAttrs.asWritten()) {
        out.appendStored(mBase + first - nameLen - 1, end + 1 - (first - nameLen - 1));
        return true;
    }
    if (writtenFormRun(0) != count)
        return false;
    if (first <= nameLen || mBase[end] != '>' || mBase[first - nameLen - 1] != '<')
        return false;
    const char* name = mBase + first - nameLen;
    for (quint32 k = 0; k < nameLen; ++k) {
        const char16_t c = mTagName.at(k).unicode();
        if (c >= 0x80 || c != uchar(name[k]))
            return false;
    }
    out.appendStored(name - 1, end + 1 - (first - nameLen - 1));
    return true;
}

void HTMLTag::AppendStream(QByteArray& out) const
{
    StreamOut stream(out);
    WriteStream(stream);
    stream.finish();
}

void HTMLTag::WriteStream(StreamOut& out) const
{
    if (mPlainData) {
        if (!mAttrs.empty())
            writeSlot(out, valueOf(mAttrs.front()));
        return;
    }
    if (!appendStartTagAsRead(out)) {
        out.bytes() += '<';
        appendUtf8(out.bytes(), mTagName);
        const qsizetype count = qsizetype(mAttrs.size());
        for (qsizetype i = 0; i < count;) {
            // Attributes read in the very form written here lie one after another in the
            // bytes they were read from: such a run is copied whole.
            const qsizetype run = writtenFormRun(i);
            if (run > i) {
                const quint32 from = nameOf(mAttrs[i]).at - 1;
                const Attr& last = mAttrs[run - 1];
                out.appendStored(mBase + from, last.valueAt + last.valueLen + 1 - from);
                i = run;
                continue;
            }
            const Attr& a = mAttrs[i++];
            out.bytes() += ' ';
            const Slot name = nameOf(a);
            const Slot value = valueOf(a);
            writeSlot(out, name);
            if ((name.len & ~kOwned) == 0 && (!isOwned(name) || ownedText(name).isEmpty())) {
                writeSlot(out, value);
            } else {
                const char quote = slotContains(value, '"') ? '\'' : '"';
                QByteArray& bytes = out.bytes();
                bytes += '=';
                bytes += quote;
                writeSlot(out, value);
                out.bytes() += quote;
            }
        }
        out.bytes() += '>';
    }
    for (const Ptr& child : mTagArray) {
        if (!child->MarkAsDeleted)
            child->WriteStream(out);
    }
    if (hasUnread())
        appendUnread(out);
    // Nothing is added for an element without children or text, so that the start tags of
    // neighbours read as written go on as one run of the bytes read.
    if (!Text.isEmpty())
        appendUtf8(out.bytes(), Text.str());
    if (!mTagArray.isEmpty() || hasUnread() || !Text.isEmpty()) {
        QByteArray& bytes = out.bytes();
        bytes += "</";
        appendUtf8(bytes, mTagName);
        bytes += '>';
    }
    out.step();
}

bool HTMLTag::WriteDocument(const QString& path, const QString& fileType) const
{
    QByteArray bytes;
    AppendStream(bytes);
    if (UseBase64Encoding) {
        const QByteArray encoded = bytes.toBase64();
        QByteArray lines;
        lines.reserve(encoded.size() + encoded.size() / 76 + 1);
        for (qsizetype i = 0; i < encoded.size(); i += 76) {
            if (i > 0)
                lines += '\n';
            lines += encoded.mid(i, 76);
        }
        bytes = lines;
    }
    return FileKit::WriteFileAtomically(path, bytes, fileType);
}

HTMLTag::Ptr HTMLTag::getCopy(bool /*flag*/) const
{
    auto copy = std::make_shared<HTMLTag>();
    copy->SetTagName(GetTagName());
    copy->Text = Text;
    expandUnread();
    for (const Attr& a : mAttrs) {
        const QString name = textOf(nameOf(a));
        copy->SetValue(name, GetValue(name, QString()));
    }
    for (const Ptr& child : mTagArray)
        copy->AddTag(child->getCopy(true));
    return copy;
}

// ---------------------------------------------------------------------------------------
// Reading

void HTMLTag::ParseDocument(const QString& text)
{
    if (UseBase64Encoding) {
        ParseDocumentBytes(FileKit::Utf8FileBytes(QByteArray::fromBase64(text.toLatin1())));
        return;
    }
    ParseDocumentBytes(text.toUtf8());
}

void HTMLTag::ParseDocumentBytes(const QByteArray& source)
{
    const char* d = source.constData();
    const qsizetype n = source.size();
    Reading reading;
    reading.attrs.reserve(16);
    // Spans are kept as 32-bit offsets; a larger text keeps its values as texts of their own
    // and gains nothing from a store.
    std::optional<StoreAllocator<HTMLTag>> alloc;
    if (n < qsizetype(kOwned)) {
        reading.store = new ElementStore(source);
        reading.store->addRef();
        alloc.emplace(reading.store);
    }
    // The reading's own hold on the store.
    const auto releaseStore = qScopeGuard([&reading] {
        if (reading.store)
            reading.store->release();
    });
    bool first = true;
    qsizetype pos = 0;
    for (;;) {
        // Written records follow one another without a byte between them.
        const void* ltp = pos + 1 < n && d[pos] != '<' && d[pos + 1] == '<' ? d + pos + 1
                          : pos < n ? std::memchr(d + pos, '<', size_t(n - pos))
                                    : nullptr;
        if (!ltp)
            break;
        const qsizetype lt = static_cast<const char*>(ltp) - d;
        const void* gtp = std::memchr(d + lt, '>', size_t(n - lt));
        if (!gtp) {
            Event_UnfinishedTag(QByteArrayView(d + lt, n - lt));
            break;
        }
        const qsizetype gt = static_cast<const char*>(gtp) - d;
        pos = gt;
        const qsizetype len = gt - lt + 1;
        if (first) {
            first = false;
            readTag(source, lt, len);
            continue;
        }
        // The name first: a close tag, or a tag nobody will look at, needs no element.
        const void* blank = std::memchr(d + lt, ' ', size_t(len));
        const QString name = tagNameOf(d + lt, len,
                                       blank ? static_cast<const char*>(blank) - (d + lt) : -1,
                                       len - 1, &reading.names);
        if (name.startsWith(u'/'))
            continue;
        if (alloc && Event_ChildIsUnused(name)) {
            keepUnread(source, lt, len, reading, name);
            continue;
        }
        Ptr element = alloc ? std::allocate_shared<HTMLTag>(*alloc) : std::make_shared<HTMLTag>();
        element->readTag(source, lt, len, &reading, &name);
        if (!Event_StoreParsedTagExternally(element)) {
            expandUnread();
            mTagArray.append(element);
        }
    }
    Event_FinishParseDocument();
}

bool HTMLTag::ParseDocument(const QString& path, bool /*flag*/, const QString& fileType)
{
    if (!QFileInfo::exists(path)) {
        if (!FileKit::WriteFileAtomically(path, QByteArray(), fileType))
            return false;
        ParseDocumentBytes(QByteArray());
        return true;
    }
    QByteArray bytes;
    if (!FileKit::ReadWholeFile(path, bytes))
        return false;
    if (UseBase64Encoding)
        ParseDocument(FileKit::DecodeFileText(bytes));
    else
        ParseDocumentBytes(FileKit::Utf8FileBytes(bytes));
    return true;
}

void HTMLTag::SetStream(const QString& tagText)
{
    clearAttributes();
    clearChildren();
    mPlainData = false;
    mTagName.clear();
    debugString = tagText;
    ParseStream(tagText);
}

void HTMLTag::AddStream(const QString& tagText)
{
    ParseStream(tagText);
}

void HTMLTag::readPlainData(const QString& text)
{
    clearAttributes();
    appendAttribute(QString(), text);
    clearChildren();
    mPlainData = true;
    mTagName.clear();
}

void HTMLTag::ParseStream(const QString& t)
{
    // Plain data: anything that is not a tag is kept whole.
    if (t.isEmpty() || t[0] != u'<') {
        readPlainData(t);
        return;
    }
    const QByteArray bytes = t.toUtf8();
    readTag(bytes, 0, bytes.size());
}

QString HTMLTag::tagNameOf(const char* t, qsizetype n, qsizetype firstBlank, qsizetype firstGt,
                           NameCache* names)
{
    // The name ends at the first blank, or just before the ">" in a tag without blanks. A text
    // with neither (never produced by the scanner) takes everything after the "<".
    qsizetype nameStart = 1;
    qsizetype nameEnd = firstBlank >= 0 ? firstBlank + 1 : firstGt >= 0 ? firstGt : n;
    nameEnd = std::max(nameEnd, nameStart);
    while (nameStart < nameEnd && isAsciiSpace(t[nameStart]))
        ++nameStart;
    while (nameEnd > nameStart && isAsciiSpace(t[nameEnd - 1]))
        --nameEnd;
    const QByteArrayView nameBytes(t + nameStart, nameEnd - nameStart);
    if (nameStart < nameEnd && ((t[nameStart] & 0x80) || (t[nameEnd - 1] & 0x80)))
        return utf8Text(nameBytes).trimmed(); // other white space at an end
    if (names)
        return names->get(nameBytes);
    return utf8Text(nameBytes);
}

void HTMLTag::readTag(const QByteArray& source, qsizetype off, qsizetype n, Reading* reading,
                      const QString* knownName)
{
    // Positions are 0-based within the tag text t; "not found" is -1. Every character the
    // reading looks for is ASCII, which never stands inside a longer UTF-8 sequence.
    const char* t = source.constData() + off;
    std::vector<quint64> ownMap;
    const TagMap map(t, n, source.size() - off, reading ? reading->map : ownMap);
    const auto find = [&](char c, qsizetype from) { return map.find(c, from); };

    const qsizetype firstBlank = find(' ', 0);
    const qsizetype firstGt = find('>', 0);
    QString name = knownName ? *knownName
                             : tagNameOf(t, n, firstBlank, firstGt, reading ? &reading->names : nullptr);
    if (name.startsWith(u'/')) {
        mCloseTag = true;
        name.remove(0, 1);
    }
    mTagName = std::move(name);

    if (mTagName == u"!--") {
        QString body;
        if (firstBlank >= 0 && firstGt > firstBlank)
            body = utf8Text(t + firstBlank + 1, firstGt - firstBlank - 1);
        const QString twoBlanks = QStringLiteral("  ");
        while (body.contains(twoBlanks))
            body.replace(twoBlanks, QStringLiteral(" "));
        clearAttributes();
        appendAttribute(QString(), body);
        clearChildren();
        return;
    }

    // Spans are kept as 32-bit offsets; a larger text keeps its values as texts.
    const bool spans = source.size() < qsizetype(kOwned);
    ElementStore* const store = reading ? reading->store : nullptr;
    if (spans)
        adoptSource(source, store && store->source.constData() == source.constData());
    const auto slotFor = [&](qsizetype from, qsizetype length) -> Slot {
        if (spans)
            return Slot{quint32(off + from), quint32(length)};
        return ownedSlot(utf8Text(t + from, length));
    };

    // Attributes. Every search starts at or after the previous search for the same character,
    // so each remembers where it found that character and searches again only once the
    // reading has passed it: a tag is read in time linear in its length, however many
    // attributes it has. Each pass takes at least one "=", so the bound on the passes (one
    // more than the number of "=") is never what ends the reading.
    struct NextOf {
        const char ch;
        qsizetype at = -2; // not searched yet
    };
    const auto from = [&](NextOf& next, qsizetype start) {
        if (next.at == -2 || (next.at >= 0 && next.at < start))
            next.at = find(next.ch, start);
        return next.at;
    };
    NextOf blankAt{' '};
    NextOf equalsAt{'='};
    NextOf doubleQuoteAt{'"'};
    NextOf singleQuoteAt{'\''};
    NextOf closeAt{'>'};
    qsizetype p = 0;
    // The current name: a span of the text, or a text of its own (at first the empty name).
    bool currentIsSpan = false;
    qsizetype currentAt = 0;
    qsizetype currentLen = 0;
    QString currentText;
    std::vector<Attr> ownAttrs;
    std::vector<Attr>& attrs = reading ? reading->attrs : ownAttrs;
    attrs.clear();
    // Whether the start tag is, byte for byte, what the writer makes of it: "<", the name,
    // each attribute as ' name="value"' right after the one before, then ">". Known here
    // at little cost, it spares each save looking at every attribute again.
    bool asWritten = spans && !mCloseTag && mAttrs.empty() && n > 0 && t[0] == '<'
                     && firstBlank == 1 + mTagName.size();
    for (qsizetype k = 0; asWritten && k < mTagName.size(); ++k) {
        const char16_t c = mTagName.at(k).unicode();
        asWritten = c < 0x80 && uchar(t[1 + k]) == c;
    }
    for (;;) {
        const qsizetype blank = from(blankAt, p);
        if (blank < 0)
            break;
        const qsizetype s = blank + 1;
        const qsizetype e = from(equalsAt, s);
        if (e < 0)
            break;
        asWritten = asWritten && blank == (attrs.empty() ? firstBlank : p + 1) && e > s
                    && e + 1 < n && t[e + 1] == '"';
        if (e > s) {
            qsizetype a = s;
            qsizetype b = e;
            while (a < b && isAsciiSpace(t[a]))
                ++a;
            while (b > a && isAsciiSpace(t[b - 1]))
                --b;
            asWritten = asWritten && a == s && b == e;
            if (!spans || (a < b && ((t[a] & 0x80) || (t[b - 1] & 0x80)))) {
                // Other white space may stand at an end.
                currentText = utf8Text(t + a, b - a).trimmed();
                currentIsSpan = false;
                asWritten = false;
            } else {
                currentAt = a;
                currentLen = b - a;
                currentIsSpan = true;
            }
        }

        // A double quote right after the "=" (as the writer puts it) is the first quote and
        // comes before any blank or ">" after the "=": the rules below choose it. The searches
        // they would make are only skipped, so what each one remembers stays true.
        char delim = '"';
        qsizetype start = e + 1;
        if (e + 1 >= n || t[e + 1] != '"') {
            const qsizetype dq = from(doubleQuoteAt, e);
            const qsizetype sq = from(singleQuoteAt, e);
            start = dq;
            if (sq >= 0 && (dq < 0 || sq < dq)) {
                delim = '\'';
                start = sq;
            } else if (dq < 0) {
                delim = '\'';
                start = -1;
            }
            const qsizetype bl = from(blankAt, e);
            if (start < 0 || (bl >= 0 && bl < start)) {
                delim = ' ';
                start = e;
            }
            const qsizetype occurrence = delim == ' ' ? bl : start;
            const qsizetype gt = from(closeAt, e);
            if (occurrence < 0 || (gt >= 0 && occurrence > gt)) {
                delim = '>';
                start = e;
            }
        }

        const qsizetype valueStart = start + 1;
        NextOf& delimiterAt = delim == '"'    ? doubleQuoteAt
                              : delim == '\'' ? singleQuoteAt
                              : delim == ' '  ? blankAt
                                              : closeAt;
        const qsizetype close = valueStart < n ? from(delimiterAt, valueStart) : -1;
        if (close < 0)
            break;
        Attr attr;
        const Slot key = currentIsSpan ? Slot{quint32(off + currentAt), quint32(currentLen)}
                                   : ownedSlot(currentText);
        setAttr(attr, key, slotFor(valueStart, close - valueStart));
        asWritten = asWritten && !(attr.name & kOwned);
        attrs.push_back(attr);
        p = close;
    }
    mAttrs.append(attrs.data(), qsizetype(attrs.size()), store);
    mAttrs.markAsWritten(asWritten && !attrs.empty() && p == n - 2 && t[n - 1] == '>');

    Event_FinishParse();
}

// ---------------------------------------------------------------------------------------
// Children kept unread

void HTMLTag::keepUnread(const QByteArray& source, qsizetype off, qsizetype n, Reading& reading,
                         const QString& name)
{
    // Read once into the scratch element (attributes on the heap, not in the store, which
    // never gives memory back) to learn whether the tag is written exactly as it was read.
    if (!reading.scratch)
        reading.scratch = std::make_unique<HTMLTag>();
    HTMLTag& scratch = *reading.scratch;
    scratch.mAttrs.clear();
    if (scratch.mExtra)
        scratch.mExtra->owned.clear();
    ElementStore* const store = reading.store;
    reading.store = nullptr;
    scratch.readTag(source, off, n, &reading, &name);
    reading.store = store;
    reading.written.clear();
    scratch.AppendStream(reading.written);
    const bool asRead =
        QByteArrayView(reading.written) == QByteArrayView(source.constData() + off, n);

    Extra& x = extra();
    if (!x.unread)
        x.unread = std::make_unique<UnreadChildren>(store);
    std::vector<Slot>& runs = x.unread->runs;
    if (asRead && !runs.empty() && isOwned(runs.back())
        && runs.back().at + (runs.back().len & ~kOwned) == quint32(off)) {
        runs.back().len += quint32(n);
    } else {
        runs.push_back(Slot{quint32(off), quint32(n) | (asRead ? kOwned : 0)});
    }
    ++x.unread->count;
}

void HTMLTag::expandUnread() const
{
    if (!hasUnread())
        return;
    // Only the event loop's thread looks at a document's children.
    auto* self = const_cast<HTMLTag*>(this);
    const UnreadChildren& unread = *mExtra->unread;
    ElementStore* const store = unread.store;
    const QByteArray& source = store->source;
    Reading reading;
    reading.store = store;
    const StoreAllocator<HTMLTag> alloc(store);
    QList<Ptr> made;
    made.reserve(unread.count);
    for (const Slot run : unread.runs) {
        const qsizetype end = qsizetype(run.at) + qsizetype(run.len & ~kOwned);
        for (qsizetype lt = run.at; lt < end;) {
            const char* gt = static_cast<const char*>(
                std::memchr(source.constData() + lt, '>', size_t(end - lt)));
            const qsizetype len = gt - (source.constData() + lt) + 1;
            Ptr element = std::allocate_shared<HTMLTag>(alloc);
            element->readTag(source, lt, len, &reading);
            made.append(element);
            lt += len;
        }
    }
    // Dropped only once every element is made: a failure leaves them unread.
    self->mTagArray.append(std::move(made));
    self->mExtra->unread.reset();
}

void HTMLTag::appendUnread(StreamOut& out) const
{
    const UnreadChildren& unread = *mExtra->unread;
    const QByteArray& source = unread.store->source;
    std::unique_ptr<HTMLTag> scratch;
    for (const Slot run : unread.runs) {
        const quint32 len = run.len & ~kOwned;
        if (isOwned(run)) {
            out.appendStored(source.constData() + run.at, len);
            continue;
        }
        if (!scratch)
            scratch = std::make_unique<HTMLTag>();
        scratch->mAttrs.clear();
        if (scratch->mExtra)
            scratch->mExtra->owned.clear();
        scratch->readTag(source, run.at, len);
        // Its bytes are gone once the next one is read: a copy.
        scratch->AppendStream(out.bytes());
    }
}
