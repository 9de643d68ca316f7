// SPDX-License-Identifier: GPL-3.0-or-later
#include "XmlDocument.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QStringView>

const XmlNode* XmlNode::Child(int index) const
{
    if (index < 0 || index >= ChildCount())
        return nullptr;
    return mChildren[size_t(index)].get();
}

namespace {

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u':' || c.unicode() >= 0x80;
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || c.isDigit() || c == u'-' || c == u'.';
}

// The text of the bytes: a byte-order mark or the declaration's encoding decides, UTF-8
// otherwise.
QString decoded(const QByteArray& bytes)
{
    std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes);
    if (!encoding && bytes.startsWith("<?xml")) {
        const QByteArray declaration = bytes.left(qMax<qsizetype>(bytes.indexOf("?>"), 0));
        qsizetype open = declaration.indexOf("encoding");
        while (open >= 0 && open < declaration.size() && declaration[open] != '"'
               && declaration[open] != '\'')
            ++open;
        const qsizetype close = open < 0 || open >= declaration.size()
            ? -1
            : declaration.indexOf(declaration[open], open + 1);
        if (close > open)
            encoding = QStringConverter::encodingForName(
                declaration.mid(open + 1, close - open - 1).constData());
    }
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}

}

// One pass over the text, each character looked at a bounded number of times, so that reading
// takes time linear in the text's length whatever its shape (deep nesting, wide tags, long
// declarations). Only what the nodes hold is kept; attributes and the document type are checked
// for their form and dropped. Entities other than the five predefined ones are not known.
class XmlDocument::Reader {
public:
    explicit Reader(const QString& text) : mText(text), mEnd(text.size()) {}

    std::unique_ptr<XmlNode> read()
    {
        skipProlog();
        if (!mOk || !at(u"<") || !isNameStart(peek(1)))
            return nullptr;
        readElements();
        if (!mOk)
            return nullptr;
        skipMisc();
        if (!mOk || mPos != mEnd)
            return nullptr;
        return std::move(mRoot);
    }

private:
    QChar peek(qsizetype ahead = 0) const
    {
        return mPos + ahead < mEnd ? mText[mPos + ahead] : QChar();
    }
    bool at(QStringView s) const { return QStringView(mText).sliced(mPos).startsWith(s); }
    void skipSpaces()
    {
        while (mPos < mEnd && isSpace(mText[mPos]))
            ++mPos;
    }
    // Moves past the next s; false (and at the end) when there is none.
    bool skipPast(QStringView s)
    {
        const qsizetype found = mText.indexOf(s, mPos);
        if (found < 0) {
            mPos = mEnd;
            return fail();
        }
        mPos = found + s.size();
        return true;
    }
    bool fail()
    {
        mOk = false;
        return false;
    }
    QStringView name()
    {
        const qsizetype start = mPos;
        if (!isNameStart(peek()))
            return {};
        while (mPos < mEnd && isNameChar(mText[mPos]))
            ++mPos;
        return QStringView(mText).sliced(start, mPos - start);
    }

    // The character that a reference after "&" stands for, appended to out.
    bool reference(QString& out)
    {
        // The longest reference is "&#x10FFFF;": a missing ";" is not searched for to the end.
        const qsizetype length =
            QStringView(mText).sliced(mPos, qMin<qsizetype>(mEnd - mPos, 12)).indexOf(u';');
        if (length < 0)
            return fail();
        const QStringView ref = QStringView(mText).sliced(mPos, length);
        mPos += length + 1;
        static const struct {
            const char16_t* name;
            char16_t c;
        } kNamed[] = {
            {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
        for (const auto& n : kNamed) {
            if (ref == QStringView(n.name)) {
                out += QChar(n.c);
                return true;
            }
        }
        if (!ref.startsWith(u'#') || ref.size() < 2)
            return fail();
        bool ok = false;
        const uint code =
            ref[1] == u'x' ? ref.sliced(2).toUInt(&ok, 16) : ref.sliced(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return fail();
        const char32_t ucs4 = code;
        out += QString::fromUcs4(&ucs4, 1);
        return true;
    }

    // Text up to the next "<": references replaced, line ends made "\n". Made in one piece:
    // the many small texts of a large answer must not each grow character by character.
    QString text()
    {
        qsizetype end = mText.indexOf(u'<', mPos);
        if (end < 0)
            end = mEnd;
        const QStringView run = QStringView(mText).sliced(mPos, end - mPos);
        if (!run.contains(u'&') && !run.contains(u'\r')) {
            mPos = end;
            return run.toString();
        }
        QString out;
        out.reserve(run.size());
        while (mPos < end) {
            const QChar c = mText[mPos];
            if (c == u'&') {
                ++mPos;
                if (!reference(out))
                    return out;
            } else if (c == u'\r') {
                out += u'\n';
                ++mPos;
                if (peek() == u'\n')
                    ++mPos;
            } else {
                out += c;
                ++mPos;
            }
        }
        return out;
    }

    // After the name: attributes, then ">" or "/>"; empty tells whether it was "/>".
    bool tagEnd(bool& empty)
    {
        QSet<QStringView> seen;
        for (;;) {
            const qsizetype before = mPos;
            skipSpaces();
            if (at(u"/>")) {
                mPos += 2;
                empty = true;
                return true;
            }
            if (peek() == u'>') {
                ++mPos;
                empty = false;
                return true;
            }
            // Attributes stand apart from the name and from each other.
            if (mPos == before)
                return fail();
            const QStringView attribute = name();
            // A name given twice makes the text no XML.
            if (attribute.isEmpty() || seen.contains(attribute))
                return fail();
            seen.insert(attribute);
            skipSpaces();
            if (peek() != u'=')
                return fail();
            ++mPos;
            skipSpaces();
            const QChar quote = peek();
            if (quote != u'"' && quote != u'\'')
                return fail();
            ++mPos;
            QString ignored;
            while (mPos < mEnd && mText[mPos] != quote) {
                if (mText[mPos] == u'<')
                    return fail();
                if (mText[mPos] == u'&') {
                    ++mPos;
                    if (!reference(ignored))
                        return fail();
                    ignored.clear();
                } else {
                    ++mPos;
                }
            }
            if (mPos >= mEnd)
                return fail();
            ++mPos;
        }
    }

    // Moves past white space that runs up to the next "<" or the end; false (and the reader
    // where it was) when there is other text.
    bool blankRun()
    {
        qsizetype end = mPos;
        while (end < mEnd && isSpace(mText[end]))
            ++end;
        if (end < mEnd && mText[end] != u'<')
            return false;
        mPos = end;
        return true;
    }

    void append(XmlNode::Kind kind, const QString& name, const QString& value)
    {
        if (mOpen.empty() || mSkipped > 0)
            return;
        auto node = std::make_unique<XmlNode>();
        node->mKind = kind;
        node->mName = name;
        node->mValue = value;
        mOpen.back()->mChildren.push_back(std::move(node));
    }

    // A comment or processing instruction where the reader stands; false when none is.
    bool misc(bool keep)
    {
        if (at(u"<!--")) {
            const qsizetype start = mPos + 4;
            if (!skipPast(u"-->"))
                return true;
            if (keep)
                append(XmlNode::Comment, QStringLiteral("#comment"),
                       mText.sliced(start, mPos - 3 - start));
            return true;
        }
        if (at(u"<?")) {
            mPos += 2;
            const QString target = name().toString();
            if (target.isEmpty()) {
                fail();
                return true;
            }
            skipSpaces();
            const qsizetype start = mPos;
            if (!skipPast(u"?>"))
                return true;
            if (keep)
                append(XmlNode::ProcessingInstruction, target,
                       mText.sliced(start, mPos - 2 - start));
            return true;
        }
        return false;
    }

    void skipMisc()
    {
        for (;;) {
            skipSpaces();
            if (!mOk || mPos >= mEnd || !misc(false))
                return;
        }
    }

    void skipProlog()
    {
        if (peek() == QChar(0xFEFF))
            ++mPos;
        if (at(u"<?xml") && isSpace(peek(5)))
            skipPast(u"?>");
        skipMisc();
        if (mOk && at(u"<!DOCTYPE")) {
            // Its internal subset, if any, runs to the "]" before the closing ">".
            mPos += 9;
            QChar quote;
            bool subset = false;
            for (; mPos < mEnd; ++mPos) {
                const QChar c = mText[mPos];
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                } else if (c == u'[') {
                    subset = true;
                } else if (c == u']') {
                    subset = false;
                } else if (c == u'>' && !subset) {
                    break;
                }
            }
            if (mPos >= mEnd) {
                fail();
                return;
            }
            ++mPos;
            skipMisc();
        }
    }

    // The document element and everything inside it.
    void readElements()
    {
        std::vector<QStringView> names;
        do {
            if (at(u"</")) {
                mPos += 2;
                const QStringView closing = name();
                skipSpaces();
                if (names.empty() || closing != names.back() || peek() != u'>') {
                    fail();
                    return;
                }
                ++mPos;
                names.pop_back();
                close();
            } else if (at(u"<![CDATA[")) {
                const qsizetype start = mPos + 9;
                if (!skipPast(u"]]>"))
                    return;
                append(XmlNode::Text, QStringLiteral("#text"),
                       mText.sliced(start, mPos - 3 - start));
            } else if (misc(true)) {
                // Kept where it stands.
            } else if (peek() == u'<') {
                ++mPos;
                const QStringView element = name();
                bool empty = false;
                if (element.isEmpty() || !tagEnd(empty)) {
                    fail();
                    return;
                }
                if (!empty) {
                    names.push_back(element);
                    open(element);
                } else if (mSkipped == 0 && int(mOpen.size()) < XmlDocument::kMaxDepth) {
                    // An empty element is opened and closed at once.
                    open(element);
                    close();
                }
            } else if (blankRun()) {
                // Whitespace between elements is no text.
            } else {
                const QString value = text();
                if (!mOk)
                    return;
                append(XmlNode::Text, QStringLiteral("#text"), value);
            }
        } while (mOk && !names.empty() && mPos < mEnd);
        if (!names.empty())
            fail();
    }

    void open(QStringView element)
    {
        if (mSkipped > 0 || int(mOpen.size()) >= XmlDocument::kMaxDepth) {
            ++mSkipped;
            return;
        }
        if (mOpen.empty()) {
            mRoot = std::make_unique<XmlNode>();
            mRoot->mName = element.toString();
            mOpen.push_back(mRoot.get());
            return;
        }
        // An answer repeats a few names many times: each is made once and shared.
        auto known = mNames.constFind(element);
        if (known == mNames.cend())
            known = mNames.insert(element, element.toString());
        append(XmlNode::Element, *known, QString());
        mOpen.push_back(mOpen.back()->mChildren.back().get());
    }

    void close()
    {
        if (mSkipped > 0)
            --mSkipped;
        else if (!mOpen.empty())
            mOpen.pop_back();
    }

    const QString& mText;
    const qsizetype mEnd;
    qsizetype mPos = 0;
    bool mOk = true;
    std::unique_ptr<XmlNode> mRoot;
    // The open elements that are kept; elements below kMaxDepth are only counted.
    std::vector<XmlNode*> mOpen;
    int mSkipped = 0;
    QHash<QStringView, QString> mNames;
};

bool XmlDocument::LoadXml(const QByteArray& text)
{
    mRoot.reset();
    const QString decodedText = decoded(text);
    Reader reader(decodedText);
    mRoot = reader.read();
    return mRoot != nullptr;
}
