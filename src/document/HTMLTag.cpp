#include "HTMLTag.h"

#include "framework/FileKit.h"
#include "framework/TextKit.h"

#include <QFileInfo>
#include <algorithm>
#include <deque>

namespace {

// Attribute names match trimmed, ignoring case. Stored names are always kept trimmed (the
// store and the reader trim them), so only the wanted name needs trimming, once per lookup;
// texts that are equal ignoring case have equal lengths.
bool namesMatch(const QString& stored, const QString& wantedTrimmed)
{
    return stored.size() == wantedTrimmed.size() && TextKit::EqualsCI(stored, wantedTrimmed);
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

qsizetype HTMLTag::AttributeIndex(const QString& name, qsizetype before) const
{
    const QString wanted = name.trimmed();
    const qsizetype end = before < 0 ? mAttribute.size() : std::min(before, mAttribute.size());
    for (qsizetype i = 0; i < end; ++i) {
        if (namesMatch(mAttribute[i], wanted))
            return i;
    }
    return -1;
}

QString HTMLTag::GetValue(const QString& name, const QString& defaultValue) const
{
    const qsizetype i = AttributeIndex(name);
    return i < 0 ? defaultValue : decodeValue(mAttValue[i]);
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
    bool matched = false;
    for (qsizetype i = 0; i < mAttribute.size(); ++i) {
        if (namesMatch(mAttribute[i], oldN)) {
            mAttValue[i] = encoded;
            mAttribute[i] = newN;
            matched = true;
        }
    }
    if (!matched) {
        mAttribute.append(newN);
        mAttValue.append(encoded);
    }
}

void HTMLTag::RemoveAttribute(const QString& name)
{
    const qsizetype i = AttributeIndex(name);
    if (i < 0)
        return;
    mAttribute.removeAt(i);
    mAttValue.removeAt(i);
}

int HTMLTag::AttributeCount() const
{
    return int(mAttribute.size());
}

QString HTMLTag::GetAttribute(int index) const
{
    if (index < 0 || index >= mAttribute.size())
        return QString();
    return mAttribute[index];
}

bool HTMLTag::AttributeFound(const QString& name) const
{
    for (const QString& stored : mAttribute) {
        if (TextKit::EqualsCI(stored, name))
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

qsizetype HTMLTag::streamSizeHint() const
{
    qsizetype n = 2 * mTagName.size() + 5 + Text.size();
    for (qsizetype i = 0; i < mAttribute.size(); ++i)
        n += mAttribute[i].size() + mAttValue[i].size() + 4;
    for (const Ptr& child : mTagArray) {
        if (!child->MarkAsDeleted)
            n += child->streamSizeHint();
    }
    return n;
}

QString HTMLTag::GetStream() const
{
    QString out;
    out.reserve(streamSizeHint());
    AppendStream(out);
    return out;
}

void HTMLTag::AppendStream(QString& out) const
{
    if (mPlainData) {
        out += mAttValue.value(0);
        return;
    }
    out += u'<';
    out += mTagName;
    for (qsizetype i = 0; i < mAttribute.size(); ++i) {
        const QString& name = mAttribute[i];
        const QString& value = mAttValue[i];
        out += u' ';
        out += name;
        if (name.isEmpty()) {
            out += value;
        } else {
            const QChar quote = value.contains(u'"') ? u'\'' : u'"';
            out += u'=';
            out += quote;
            out += value;
            out += quote;
        }
    }
    out += u'>';
    for (const Ptr& child : mTagArray) {
        if (!child->MarkAsDeleted)
            child->AppendStream(out);
    }
    out += Text;
    if (!mTagArray.isEmpty() || !Text.isEmpty()) {
        out += u"</";
        out += mTagName;
        out += u'>';
    }
}

bool HTMLTag::WriteDocument(const QString& path, const QString& fileType) const
{
    QByteArray bytes = FileKit::EncodeFileText(GetStream());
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
    for (const QString& name : mAttribute)
        copy->SetValue(name, GetValue(name, QString()));
    for (const Ptr& child : mTagArray)
        copy->AddTag(child->getCopy(true));
    return copy;
}

// ---------------------------------------------------------------------------------------
// Reading

void HTMLTag::ParseDocument(const QString& text)
{
    QString source = text;
    if (UseBase64Encoding)
        source = FileKit::DecodeFileText(QByteArray::fromBase64(source.toLatin1()));

    bool first = true;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lt = source.indexOf(u'<', pos);
        if (lt < 0)
            break;
        const qsizetype gt = source.indexOf(u'>', lt);
        if (gt < 0)
            break;
        const QString token = source.mid(lt, gt - lt + 1);
        pos = gt;
        if (first) {
            first = false;
            ParseStream(token);
            continue;
        }
        auto element = std::make_shared<HTMLTag>();
        element->ParseStream(token);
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
        ParseDocument(QString());
        return true;
    }
    QByteArray bytes;
    if (!FileKit::ReadWholeFile(path, bytes))
        return false;
    ParseDocument(FileKit::DecodeFileText(bytes));
    return true;
}

void HTMLTag::SetStream(const QString& tagText)
{
    mAttribute.clear();
    mAttValue.clear();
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

void HTMLTag::ParseStream(const QString& t)
{
    // Plain data: anything that is not a tag is kept whole.
    if (t.isEmpty() || t[0] != u'<') {
        mAttribute = QStringList{QString()};
        mAttValue = QStringList{t};
        mTagArray.clear();
        mCloseChildren = 0;
        mPlainData = true;
        mTagName.clear();
        return;
    }

    // The name ends at the first blank, or just before the ">" in a tag without blanks. A text
    // with neither (never produced by the scanner) takes everything after the "<".
    const qsizetype firstBlank = t.indexOf(u' ');
    const qsizetype firstGt = t.indexOf(u'>');
    QString name;
    if (firstBlank >= 0)
        name = t.mid(1, firstBlank);
    else if (firstGt >= 0)
        name = t.mid(1, firstGt - 1);
    else
        name = t.mid(1);
    name = name.trimmed();
    if (name.startsWith(u'/')) {
        mCloseTag = true;
        name.remove(0, 1);
    }
    mTagName = name;

    if (name == u"!--") {
        QString body;
        if (firstBlank >= 0 && firstGt > firstBlank)
            body = t.mid(firstBlank + 1, firstGt - firstBlank - 1);
        const QString twoBlanks = QStringLiteral("  ");
        while (body.contains(twoBlanks))
            body.replace(twoBlanks, QStringLiteral(" "));
        mAttribute = QStringList{QString()};
        mAttValue = QStringList{body};
        mTagArray.clear();
        mCloseChildren = 0;
        return;
    }

    // Attributes, with 0-based positions; "not found" is -1. Every search starts at or after
    // the previous search for the same character, so each remembers where it found that
    // character and searches again only once the reading has passed it: a tag is read in
    // time linear in its length, however many attributes it has.
    const qsizetype n = t.size();
    const qsizetype passes = t.count(u'=') + 1;
    struct NextOf {
        const QString& text;
        const char16_t ch;
        qsizetype at = -2; // not searched yet
        qsizetype from(qsizetype start)
        {
            if (at == -2 || (at >= 0 && at < start))
                at = start < text.size() ? text.indexOf(QChar(ch), start) : -1;
            return at;
        }
    };
    NextOf blankAt{t, u' '};
    NextOf equalsAt{t, u'='};
    NextOf doubleQuoteAt{t, u'"'};
    NextOf singleQuoteAt{t, u'\''};
    NextOf closeAt{t, u'>'};
    qsizetype p = 0;
    QString current;
    for (qsizetype pass = 0; pass < passes; ++pass) {
        const qsizetype blank = blankAt.from(p);
        if (blank < 0)
            break;
        const qsizetype s = blank + 1;
        const qsizetype e = equalsAt.from(s);
        if (e < 0)
            break;
        if (e > s)
            current = t.mid(s, e - s).trimmed();

        const qsizetype dq = doubleQuoteAt.from(e);
        const qsizetype sq = singleQuoteAt.from(e);
        QChar delim = u'"';
        qsizetype start = dq;
        if (sq >= 0 && (dq < 0 || sq < dq)) {
            delim = u'\'';
            start = sq;
        } else if (dq < 0) {
            delim = u'\'';
            start = -1;
        }
        const qsizetype bl = blankAt.from(e);
        if (start < 0 || (bl >= 0 && bl < start)) {
            delim = u' ';
            start = e;
        }
        const qsizetype occurrence = delim == u' ' ? bl : start;
        const qsizetype gt = closeAt.from(e);
        if (occurrence < 0 || (gt >= 0 && occurrence > gt)) {
            delim = u'>';
            start = e;
        }

        const qsizetype valueStart = start + 1;
        NextOf& delimiterAt = delim == u'"'   ? doubleQuoteAt
                              : delim == u'\'' ? singleQuoteAt
                              : delim == u' '  ? blankAt
                                               : closeAt;
        const qsizetype close = valueStart < n ? delimiterAt.from(valueStart) : -1;
        if (close < 0)
            break;
        mAttribute.append(current);
        mAttValue.append(t.mid(valueStart, close - valueStart));
        p = close;
    }

    Event_FinishParse();
}
