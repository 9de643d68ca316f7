#include "HTMLTag.h"

#include "framework/FileKit.h"
#include "framework/TextKit.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <deque>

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
        QString text = QString::fromUtf8(bytes);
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

QString HTMLTag::textOf(Slot s) const
{
    if (isOwned(s))
        return mOwned[s.at];
    return QString::fromUtf8(spanOf(s));
}

HTMLTag::Slot HTMLTag::ownedSlot(const QString& text)
{
    mOwned.append(text);
    return Slot{quint32(mOwned.size() - 1), kOwned};
}

void HTMLTag::setSlot(Slot& slot, const QString& text)
{
    if (isOwned(slot))
        mOwned[slot.at] = text;
    else
        slot = ownedSlot(text);
}

void HTMLTag::appendAttribute(const QString& name, const QString& value)
{
    Attr a;
    a.name = ownedSlot(name);
    a.value = ownedSlot(value);
    mAttrs.push_back(a);
}

void HTMLTag::clearAttributes()
{
    mAttrs.clear();
    mOwned.clear();
    mSource.clear();
}

void HTMLTag::adoptSource(const QByteArray& source)
{
    if (mSource.constData() == source.constData() && mSource.size() == source.size())
        return;
    for (Attr& a : mAttrs) {
        if (!isOwned(a.name))
            a.name = ownedSlot(textOf(a.name));
        if (!isOwned(a.value))
            a.value = ownedSlot(textOf(a.value));
    }
    mSource = source;
}

bool HTMLTag::nameMatches(Slot name, const QString& wantedTrimmed, bool wantedAscii) const
{
    if (isOwned(name))
        return namesMatch(mOwned[name.at], wantedTrimmed);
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
    return namesMatch(QString::fromUtf8(span), wantedTrimmed);
}

qsizetype HTMLTag::AttributeIndex(const QString& name, qsizetype before) const
{
    const QString wanted = name.trimmed();
    const bool ascii = isAscii(wanted);
    const qsizetype count = qsizetype(mAttrs.size());
    const qsizetype end = before < 0 ? count : std::min(before, count);
    for (qsizetype i = 0; i < end; ++i) {
        if (nameMatches(mAttrs[i].name, wanted, ascii))
            return i;
    }
    return -1;
}

qsizetype HTMLTag::EarlierSameName(qsizetype index) const
{
    return AttributeIndex(textOf(mAttrs[index].name), index);
}

QString HTMLTag::GetValue(const QString& name, const QString& defaultValue) const
{
    const qsizetype i = AttributeIndex(name);
    return i < 0 ? defaultValue : decodeValue(textOf(mAttrs[i].value));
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
        if (nameMatches(a.name, oldN, ascii)) {
            setSlot(a.value, encoded);
            // A name read from text that already is the new one, letter for letter, stays.
            const bool same = !isOwned(a.name) && newAscii && a.name.len == quint32(newN.size())
                              && std::equal(newN.cbegin(), newN.cend(), spanOf(a.name).begin(),
                                            [](QChar c, char b) { return c.unicode() == uchar(b); });
            if (!same)
                setSlot(a.name, newN);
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
    mAttrs.erase(mAttrs.begin() + index);
    std::vector<quint32> owned;
    for (const Slot s : {gone.name, gone.value}) {
        if (isOwned(s))
            owned.push_back(s.at);
    }
    std::sort(owned.rbegin(), owned.rend());
    for (const quint32 at : owned) {
        mOwned.removeAt(at);
        for (Attr& a : mAttrs) {
            for (Slot* t : {&a.name, &a.value}) {
                if (isOwned(*t) && t->at > at)
                    --t->at;
            }
        }
    }
}

void HTMLTag::SetStoredValueAt(qsizetype index, const QString& stored)
{
    setSlot(mAttrs[index].value, stored);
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
        out.append(textOf(a.name));
    return out;
}

QStringList HTMLTag::StoredValues() const
{
    QStringList out;
    out.reserve(qsizetype(mAttrs.size()));
    for (const Attr& a : mAttrs)
        out.append(textOf(a.value));
    return out;
}

QString HTMLTag::StoredValueAt(qsizetype index) const
{
    return textOf(mAttrs[index].value);
}

HTMLTag::StoredText HTMLTag::StoredValueText(qsizetype index) const
{
    const Slot s = mAttrs[index].value;
    if (isOwned(s))
        return StoredText{QByteArrayView(), &mOwned[s.at]};
    return StoredText{spanOf(s), nullptr};
}

QString HTMLTag::GetAttribute(int index) const
{
    if (index < 0 || index >= qsizetype(mAttrs.size()))
        return QString();
    return textOf(mAttrs[index].name);
}

bool HTMLTag::AttributeFound(const QString& name) const
{
    for (const Attr& a : mAttrs) {
        if (TextKit::EqualsCI(textOf(a.name), name))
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
    mTagName = name.trimmed().isEmpty() ? QStringLiteral("META") : name;
}

void HTMLTag::AddTag(const Ptr& child)
{
    if (!child)
        return;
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

HTMLTag::Ptr HTMLTag::TagList(int index) const
{
    if (index < 0 || index >= mTagArray.size())
        return nullptr;
    return mTagArray[index];
}

QList<HTMLTag::Ptr> HTMLTag::TagList(const QString& name) const
{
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
    return QString::fromUtf8(out);
}

void HTMLTag::appendSlot(QByteArray& out, Slot s) const
{
    if (isOwned(s))
        appendUtf8(out, mOwned[s.at]);
    else
        out.append(mSource.constData() + s.at, s.len);
}

bool HTMLTag::slotContains(Slot s, char c) const
{
    if (isOwned(s))
        return mOwned[s.at].contains(QLatin1Char(c));
    return std::memchr(mSource.constData() + s.at, c, s.len) != nullptr;
}

void HTMLTag::AppendStream(QByteArray& out) const
{
    if (mPlainData) {
        if (!mAttrs.empty())
            appendSlot(out, mAttrs.front().value);
        return;
    }
    out += '<';
    appendUtf8(out, mTagName);
    for (const Attr& a : mAttrs) {
        out += ' ';
        appendSlot(out, a.name);
        if ((a.name.len & ~kOwned) == 0 && (!isOwned(a.name) || mOwned[a.name.at].isEmpty())) {
            appendSlot(out, a.value);
        } else {
            const char quote = slotContains(a.value, '"') ? '\'' : '"';
            out += '=';
            out += quote;
            appendSlot(out, a.value);
            out += quote;
        }
    }
    out += '>';
    for (const Ptr& child : mTagArray) {
        if (!child->MarkAsDeleted)
            child->AppendStream(out);
    }
    appendUtf8(out, Text);
    if (!mTagArray.isEmpty() || !Text.isEmpty()) {
        out += "</";
        appendUtf8(out, mTagName);
        out += '>';
    }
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
    for (const Attr& a : mAttrs) {
        const QString name = textOf(a.name);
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
    NameCache names;
    bool first = true;
    qsizetype pos = 0;
    for (;;) {
        const void* ltp = pos < n ? std::memchr(d + pos, '<', size_t(n - pos)) : nullptr;
        if (!ltp)
            break;
        const qsizetype lt = static_cast<const char*>(ltp) - d;
        const void* gtp = std::memchr(d + lt, '>', size_t(n - lt));
        if (!gtp)
            break;
        const qsizetype gt = static_cast<const char*>(gtp) - d;
        pos = gt;
        if (first) {
            first = false;
            readTag(source, lt, gt - lt + 1);
            continue;
        }
        auto element = std::make_shared<HTMLTag>();
        element->readTag(source, lt, gt - lt + 1, &names);
        if (element->isClose())
            continue;
        if (!Event_StoreParsedTagExternally(element))
            mTagArray.append(element);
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
    mTagArray.clear();
    mCloseChildren = 0;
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
    mTagArray.clear();
    mCloseChildren = 0;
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

void HTMLTag::readTag(const QByteArray& source, qsizetype off, qsizetype n, NameCache* cache)
{
    // Positions are 0-based within the tag text t; "not found" is -1. Every character the
    // reading looks for is ASCII, which never stands inside a longer UTF-8 sequence.
    const char* t = source.constData() + off;
    const auto find = [&](char c, qsizetype from) -> qsizetype {
        if (from >= n)
            return -1;
        const void* at = std::memchr(t + from, c, size_t(n - from));
        return at ? static_cast<const char*>(at) - t : -1;
    };

    // The name ends at the first blank, or just before the ">" in a tag without blanks. A text
    // with neither (never produced by the scanner) takes everything after the "<".
    const qsizetype firstBlank = find(' ', 0);
    const qsizetype firstGt = find('>', 0);
    qsizetype nameStart = 1;
    qsizetype nameEnd = firstBlank >= 0 ? firstBlank + 1 : firstGt >= 0 ? firstGt : n;
    nameEnd = std::max(nameEnd, nameStart);
    while (nameStart < nameEnd && isAsciiSpace(t[nameStart]))
        ++nameStart;
    while (nameEnd > nameStart && isAsciiSpace(t[nameEnd - 1]))
        --nameEnd;
    QString name;
    const QByteArrayView nameBytes(t + nameStart, nameEnd - nameStart);
    if (nameStart < nameEnd && ((t[nameStart] & 0x80) || (t[nameEnd - 1] & 0x80)))
        name = QString::fromUtf8(nameBytes).trimmed(); // other white space at an end
    else if (cache)
        name = cache->get(nameBytes);
    else
        name = QString::fromUtf8(nameBytes);
    if (name.startsWith(u'/')) {
        mCloseTag = true;
        name.remove(0, 1);
    }
    mTagName = name;

    if (name == u"!--") {
        QString body;
        if (firstBlank >= 0 && firstGt > firstBlank)
            body = QString::fromUtf8(t + firstBlank + 1, firstGt - firstBlank - 1);
        const QString twoBlanks = QStringLiteral("  ");
        while (body.contains(twoBlanks))
            body.replace(twoBlanks, QStringLiteral(" "));
        clearAttributes();
        appendAttribute(QString(), body);
        mTagArray.clear();
        mCloseChildren = 0;
        return;
    }

    // Spans are kept as 32-bit offsets; a larger text keeps its values as texts.
    const bool spans = source.size() < qsizetype(kOwned);
    if (spans)
        adoptSource(source);
    const auto slotFor = [&](qsizetype from, qsizetype length) -> Slot {
        if (spans)
            return Slot{quint32(off + from), quint32(length)};
        return ownedSlot(QString::fromUtf8(t + from, length));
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
    for (;;) {
        const qsizetype blank = from(blankAt, p);
        if (blank < 0)
            break;
        const qsizetype s = blank + 1;
        const qsizetype e = from(equalsAt, s);
        if (e < 0)
            break;
        if (e > s) {
            qsizetype a = s;
            qsizetype b = e;
            while (a < b && isAsciiSpace(t[a]))
                ++a;
            while (b > a && isAsciiSpace(t[b - 1]))
                --b;
            if (!spans || (a < b && ((t[a] & 0x80) || (t[b - 1] & 0x80)))) {
                // Other white space may stand at an end.
                currentText = QString::fromUtf8(t + a, b - a).trimmed();
                currentIsSpan = false;
            } else {
                currentAt = a;
                currentLen = b - a;
                currentIsSpan = true;
            }
        }

        const qsizetype dq = from(doubleQuoteAt, e);
        const qsizetype sq = from(singleQuoteAt, e);
        char delim = '"';
        qsizetype start = dq;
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

        const qsizetype valueStart = start + 1;
        NextOf& delimiterAt = delim == '"'    ? doubleQuoteAt
                              : delim == '\'' ? singleQuoteAt
                              : delim == ' '  ? blankAt
                                              : closeAt;
        const qsizetype close = valueStart < n ? from(delimiterAt, valueStart) : -1;
        if (close < 0)
            break;
        if (mAttrs.capacity() == 0)
            mAttrs.reserve(8);
        Attr attr;
        attr.name = currentIsSpan ? Slot{quint32(off + currentAt), quint32(currentLen)}
                                  : ownedSlot(currentText);
        attr.value = slotFor(valueStart, close - valueStart);
        mAttrs.push_back(attr);
        p = close;
    }

    Event_FinishParse();
}
