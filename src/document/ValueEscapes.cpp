// SPDX-License-Identifier: GPL-3.0-or-later
#include "ValueEscapes.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<qint64> gDecodedChars{0};

// The code's two digits for the escaped character; 0 for any other character.
char16_t digitsOf(char16_t c)
{
    switch (c) {
    case 13:
        return u'1' << 8 | u'3';
    case 34:
        return u'3' << 8 | u'4';
    case 60:
        return u'6' << 8 | u'0';
    case 62:
        return u'6' << 8 | u'2';
    default:
        return 0;
    }
}

// The character of the code whose digits follow a "%"; 0 when they make no code.
char16_t escapedBy(char16_t first, char16_t second)
{
    if (first == u'1')
        return second == u'3' ? 13 : 0;
    if (first == u'3')
        return second == u'4' ? 34 : 0;
    if (first == u'6')
        return second == u'0' ? 60 : second == u'2' ? 62 : 0;
    return 0;
}

}

// Each character is looked at once: a value of megabytes costs no more than its length. No code
// is made of a character another code stands for, so one pass gives what replacing each code
// in turn over the whole value would.
QString ValueEscapes::encode(const QString& text)
{
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qsizetype escaped = 0;
    for (qsizetype i = 0; i < n; ++i)
        escaped += digitsOf(in[i]) != 0;
    if (escaped == 0)
        return text;
    QString out(n + 2 * escaped, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t digits = digitsOf(in[i]);
        if (digits == 0) {
            *o++ = in[i];
            continue;
        }
        *o++ = u'%';
        *o++ = char16_t(digits >> 8);
        *o++ = char16_t(digits & 0xFF);
    }
    return out;
}

QString ValueEscapes::decode(const QString& text)
{
    return decodePrefix(text, text.size());
}

QString ValueEscapes::decodePrefix(const QString& text, qsizetype maxChars)
{
    const qsizetype n = text.size();
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    // Codes are digits: letter case never matters. Most values hold none and are handed back.
    qsizetype i = text.indexOf(u'%');
    while (i >= 0 && i + 2 < n && !escapedBy(in[i + 1], in[i + 2]))
        i = text.indexOf(u'%', i + 1);
    if (i < 0 || i + 2 >= n || i >= maxChars) {
        const qsizetype length = std::min(n, maxChars);
        gDecodedChars.fetch_add(length, std::memory_order_relaxed);
        return length == n ? text : text.left(length);
    }
    QString out(std::min(n, maxChars), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    std::copy(in, in + i, begin);
    char16_t* o = begin + i;
    char16_t* const end = begin + out.size();
    while (i < n && o < end) {
        const char16_t c = in[i];
        const char16_t ch = c == u'%' && i + 2 < n ? escapedBy(in[i + 1], in[i + 2]) : 0;
        if (ch != 0) {
            *o++ = ch;
            i += 3;
        } else {
            *o++ = c;
            ++i;
        }
    }
    gDecodedChars.fetch_add(i, std::memory_order_relaxed);
    out.truncate(o - begin);
    return out;
}

qint64 ValueEscapes::decodedChars()
{
    return gDecodedChars.load(std::memory_order_relaxed);
}
