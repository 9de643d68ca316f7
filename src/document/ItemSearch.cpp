// SPDX-License-Identifier: GPL-3.0-or-later
#include "ItemSearch.h"

#include "ItemRecord.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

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
            _mm_or_si128(_mm_cmpeq_epi8(bytes, wantLower), _mm_cmpeq_epi8(bytes, wantUpper)),
            bytes);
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

// The number a stored value holds when it is written as nothing but digits (at most nine, so
// that it fits), which is what NumberKit::IntVal makes of its decoded text; -1 otherwise.
int32_t plainNumber(const HTMLTag::StoredText& stored)
{
    const qsizetype n = stored.size();
    if (n < 1 || n > 9)
        return -1;
    int32_t value = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t c =
            stored.text ? stored.text->at(k).unicode() : char16_t(uchar(stored.utf8[k]));
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

}

namespace ItemSearch {

QList<HTMLTag::Ptr> ItemsWithLabel(int32_t label, const QList<HTMLTag::Ptr>& children,
                                   bool withCompleted)
{
    QList<HTMLTag::Ptr> items;
    // Every label: most items are kept, so the list is made once at its largest size.
    if (label == 0)
        items.reserve(children.size());
    for (qsizetype at = 0; at < children.size(); ++at) {
        PrefetchAhead(children, at);
        const HTMLTag::Ptr& item = children[at];
        if (item->MarkAsDeleted)
            continue;
        const ItemRecord record(*item);
        if (label != 0) {
            // Label numbers are nearly always plain digits: read as stored, most items are
            // passed over without decoding their label into a text.
            const qsizetype i = item->AttributeIndex(ItemRecord::kLabel);
            if (i < 0)
                continue;
            const int32_t plain = plainNumber(item->StoredValueText(i));
            if (plain >= 0 ? plain != label : record.label() != label)
                continue;
        }
        if (!withCompleted && record.isCompleted())
            continue;
        items.append(item);
    }
    return items;
}

QList<HTMLTag::Ptr> ItemsHolding(const QString& text, const QList<HTMLTag::Ptr>& children,
                                 bool withCompleted)
{
    QList<HTMLTag::Ptr> items;
    const SearchText matcher(text);
    for (qsizetype at = 0; at < children.size(); ++at) {
        PrefetchAhead(children, at);
        const HTMLTag::Ptr& item = children[at];
        if (item->MarkAsDeleted)
            continue;
        // The text first: most items do not hold it, and finding the completion date by name
        // costs more than passing over an item's values.
        if (anyValueHolds(*item, matcher) && (withCompleted || !ItemRecord(*item).isCompleted()))
            items.append(item);
    }
    return items;
}

}
