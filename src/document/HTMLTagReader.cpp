// SPDX-License-Identifier: GPL-3.0-or-later
// The reader: tag text into elements, the elements of a whole document in one element store.
#include "HTMLTag.h"

#include "ElementStore.h"
#include "TagMap.h"
#include "TagText.h"

#include "framework/FileKit.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

using namespace TagText;

namespace {

// The first c in t at or after from and before n; -1 when there is none. available: how
// many bytes from t on may be read (at least n).
inline qsizetype findBefore(const char* t, qsizetype from, qsizetype n, qsizetype available, char c)
{
    if (from >= n)
        return -1;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    while (from + 16 <= available) {
        const auto* at = reinterpret_cast<const __m128i*>(t + from);
        const unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(at), wanted)));
        if (m) {
            const qsizetype found = from + qCountTrailingZeroBits(m);
            return found < n ? found : -1;
        }
        from += 16;
        if (from >= n)
            return -1;
    }
#endif
    for (; from < n; ++from) {
        if (t[from] == c)
            return from;
    }
    return -1;
}

// Bytes a name kept as a span neither starts nor ends with: white space, and the bytes of
// longer UTF-8 sequences.
constexpr auto kNameEdge = [] {
    std::array<bool, 256> edge{};
    for (int c = 0; c < 256; ++c)
        edge[size_t(c)] = c == ' ' || (c >= '\t' && c <= '\r') || c >= 0x80;
    return edge;
}();

// Whether the tag text t (length n) starts with "<" and the name's bytes (ASCII), and the name
// is an ordinary element's (no close tag, no comment).
bool isWrittenName(const char* t, qsizetype n, const QString& name)
{
    const qsizetype size = name.size();
    if (size == 0 || n <= size + 1 || t[0] != '<' || name.at(0) == u'/' || name == u"!--")
        return false;
    for (qsizetype k = 0; k < size; ++k) {
        const char16_t c = name.at(k).unicode();
        if (c >= 0x80 || uchar(t[1 + k]) != c)
            return false;
    }
    return true;
}

// The attributes of a start tag in exactly the form the writer gives it: "<", the name (its
// nameLength bytes), then ' name="value"' after one another, then ">". Fills attrs with
// spans (the tag at off of the bytes) and returns true for such a tag; false for any other,
// which the full reading takes. What it reads is what the full reading reads of such a tag.
bool readWrittenAttributes(const char* t, qsizetype n, qsizetype available, qsizetype nameLength,
                           qsizetype off, std::vector<AttributeList::Attr>& attrs)
{
    attrs.clear();
    qsizetype blank = 1 + nameLength;
    if (n < blank + 5 || t[blank] != ' ' || t[n - 1] != '>' || t[n - 2] != '"')
        return false;
    for (;;) {
        const qsizetype s = blank + 1;
        const qsizetype e = findBefore(t, s, n, available, '=');
        // A name without white space or other than ASCII at its ends, then '="'.
        if (e <= s || e + 1 >= n || t[e + 1] != '"'
            || (kNameEdge[uchar(t[s])] | kNameEdge[uchar(t[e - 1])]))
            return false;
        const qsizetype value = e + 2;
        const qsizetype close = findBefore(t, value, n, available, '"');
        if (close < 0)
            return false;
        AttributeList::Attr attr;
        if (!AttributeList::pack(attr, {quint32(off + s), quint32(e - s)},
                                 {quint32(off + value), quint32(close - value)}))
            return false;
        attrs.push_back(attr);
        if (close == n - 2)
            return true;
        if (t[close + 1] != ' ')
            return false;
        blank = close + 1;
    }
}

}

// Tag names repeat from record to record: one shared text per name met while reading.
struct HTMLTag::NameCache {
    NameCache() { mEntries.reserve(kSize); }
    // The text kept for exactly these bytes; null when there is none.
    const QString* find(QByteArrayView bytes)
    {
        const qsizetype n = bytes.size();
        if (mLast < mEntries.size()) {
            const Entry& e = mEntries[mLast];
            if (e.bytes.size() == n
                && std::memcmp(e.bytes.constData(), bytes.data(), size_t(n)) == 0)
                return &e.text;
        }
        for (size_t k = 0; k < mEntries.size(); ++k) {
            const Entry& e = mEntries[k];
            if (e.bytes.size() == n
                && std::memcmp(e.bytes.constData(), bytes.data(), size_t(n)) == 0) {
                mLast = k;
                return &e.text;
            }
        }
        return nullptr;
    }
    QString get(QByteArrayView bytes)
    {
        for (Entry& e : mEntries) {
            if (e.bytes == bytes)
                return e.text;
        }
        QString text = utf8Text(bytes);
        if (mEntries.size() < kSize) {
            const bool plain = !bytes.empty() && bytes.front() != '/' && bytes != "!--"
                && std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
            mEntries.push_back(
                {QByteArray(bytes.data(), bytes.size()), text, TagName::shared(text), plain});
        }
        return text;
    }
    // The program's one text for a name get() gave (null when there is none): elements take
    // it without a look-up of their own.
    const QString* shared(const QString& name) const
    {
        for (const Entry& e : mEntries) {
            if (e.text.constData() == name.constData() && e.text.size() == name.size())
                return e.shared;
        }
        return nullptr;
    }
    static constexpr size_t kSize = 8;
    size_t mLast = 0;

    struct Entry {
        QByteArray bytes;
        QString text;
        const QString* shared = nullptr;
        // An ordinary element's name in ASCII: the bytes are the text.
        bool plain = false;
    };
    // The name last found, when the tag text t (length len) is "<", its bytes, a blank.
    const Entry* lastBeforeBlank(const char* t, qsizetype len) const
    {
        if (mLast >= mEntries.size())
            return nullptr;
        const Entry& e = mEntries[mLast];
        const qsizetype size = e.bytes.size();
        if (size + 1 >= len || t[1 + size] != ' '
            || std::memcmp(e.bytes.constData(), t + 1, size_t(size)) != 0)
            return nullptr;
        return &e;
    }
    std::vector<Entry> mEntries;
};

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
    // Sources this large or larger keep their names and values as texts of their own.
    qsizetype spanLimit = kSpanSourceLimit;
    // The tag being read starts with "<" and its name, which is a plain one (NameCache).
    bool plainName = false;
};

void HTMLTag::ParseDocument(const QString& text)
{
    if (UseBase64Encoding) {
        ParseDocumentBytes(FileKit::Utf8FileBytes(QByteArray::fromBase64(text.toLatin1())));
        return;
    }
    ParseDocumentBytes(text.toUtf8());
}

void HTMLTag::ParseDocumentBytes(const QByteArray& source, qsizetype spanLimit)
{
    const char* d = source.constData();
    const qsizetype n = source.size();
    Reading reading;
    reading.attrs.reserve(16);
    reading.spanLimit = std::clamp<qsizetype>(spanLimit, 0, kSpanSourceLimit);
    // Spans are kept as 32-bit offsets; a larger text keeps its values as texts of their own
    // and gains nothing from a store.
    std::optional<StoreAllocator<HTMLTag>> alloc;
    if (n < reading.spanLimit) {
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
            // This element is not one of the store's: its attributes stay on the heap.
            ElementStore* const store = reading.store;
            reading.store = nullptr;
            readTag(source, lt, len, &reading);
            reading.store = store;
            continue;
        }
        // The name first: a close tag, or a tag nobody will look at, needs no element.
        // A name met before, standing alone between "<" and the blank, is the one it was then
        // (the kept names have no white space at their ends, and no blank at all).
        const QString* known = nullptr;
        QString other;
        reading.plainName = false;
        if (const auto* last = reading.names.lastBeforeBlank(d + lt, len)) {
            known = &last->text;
            reading.plainName = last->plain;
        } else {
            const void* blank = std::memchr(d + lt, ' ', size_t(len));
            const qsizetype firstBlank = blank ? static_cast<const char*>(blank) - (d + lt) : -1;
            known = reading.names.find(
                QByteArrayView(d + lt + 1, (firstBlank >= 0 ? firstBlank : len - 1) - 1));
            if (!known) {
                other = tagNameOf(d + lt, len, firstBlank, len - 1, &reading.names);
                known = &other;
            }
        }
        const QString& name = *known;
        if (name.startsWith(u'/'))
            continue;
        if (alloc && Event_ChildIsUnused(name)) {
            keepUnread(source, lt, len, reading, name);
            continue;
        }
        Ptr element = alloc ? std::allocate_shared<HTMLTag>(*alloc) : std::make_shared<HTMLTag>();
        element->readTag(source, lt, len, &reading, &name);
        reading.plainName = false;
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
    if (!tagText.isNull() || mExtra)
        extra().debug = tagText;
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
    // Most tags of a document are in the writer's own form: read at once, and marked so.
    if (knownName && reading && reading->store && mAttrs.empty() && !mCloseTag
        && reading->store->source.constData() == source.constData()
        && source.size() < reading->spanLimit
        && (reading->plainName || isWrittenName(t, n, *knownName))
        && readWrittenAttributes(t, n, source.size() - off, knownName->size(), off,
                                 reading->attrs)) {
        if (const QString* shared = reading->names.shared(*knownName))
            mTagName.setShared(shared);
        else
            mTagName = *knownName;
        adoptSource(source, true);
        mAttrs.append(reading->attrs.data(), qsizetype(reading->attrs.size()), reading->store);
        mAttrs.markAsWritten(true);
        Event_FinishParse();
        return;
    }
    std::vector<quint64> ownMap;
    const TagMap map(t, n, source.size() - off, reading ? reading->map : ownMap);
    const auto find = [&](char c, qsizetype from) { return map.find(c, from); };

    const qsizetype firstBlank = find(' ', 0);
    const qsizetype firstGt = find('>', 0);
    QString name = knownName
        ? *knownName
        : tagNameOf(t, n, firstBlank, firstGt, reading ? &reading->names : nullptr);
    if (name.startsWith(u'/')) {
        mCloseTag = true;
        name.remove(0, 1);
    }
    if (const QString* shared = reading ? reading->names.shared(name) : nullptr)
        mTagName.setShared(shared);
    else
        mTagName = name;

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
    const bool spans = source.size() < (reading ? reading->spanLimit : kSpanSourceLimit);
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
        asWritten = asWritten && blank == (attrs.empty() ? firstBlank : p + 1) && e > s && e + 1 < n
            && t[e + 1] == '"';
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
        NextOf& delimiterAt = delim == '"' ? doubleQuoteAt
            : delim == '\''                ? singleQuoteAt
            : delim == ' '                 ? blankAt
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
    // Only the event loop's thread expands children. A worker that writes a document at close
    // reads the unread runs as they are; its window reads nothing of the document meanwhile
    // (no reload, no input), so nothing expands them under it.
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
