// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "framework/TextKit.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Text helpers the tag reader, writer and attribute store share. Inline: they run once per
// name or value on every load and save.
namespace TagText {

// Attribute names match trimmed, ignoring case. Stored names are always kept trimmed (the
// store and the reader trim them), so only the wanted name needs trimming, once per lookup;
// texts that are equal ignoring case have equal lengths.
inline bool namesMatch(const QString& stored, const QString& wantedTrimmed)
{
    return stored.size() == wantedTrimmed.size() && TextKit::EqualsCI(stored, wantedTrimmed);
}

inline bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

inline char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

inline bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// UTF-8 text of part of a record. QString::fromUtf8 drops a byte order mark that begins its
// input, which is right for a whole file but not for a name or value that begins with U+FEFF:
// that character would be lost on the next save.
inline QString utf8Text(QByteArrayView bytes)
{
    qsizetype marks = 0;
    while (bytes.size() - 3 * marks >= 3 && uchar(bytes[3 * marks]) == 0xEF
           && uchar(bytes[3 * marks + 1]) == 0xBB && uchar(bytes[3 * marks + 2]) == 0xBF)
        ++marks;
    if (marks == 0)
        return QString::fromUtf8(bytes);
    return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(bytes.sliced(3 * marks));
}

inline QString utf8Text(const char* data, qsizetype size)
{
    return utf8Text(QByteArrayView(data, size));
}

// Appends text as UTF-8; short ASCII texts (names) without a temporary.
inline void appendUtf8(QByteArray& out, QStringView text)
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
