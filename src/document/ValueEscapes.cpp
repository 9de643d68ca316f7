// SPDX-License-Identifier: GPL-3.0-or-later
#include "ValueEscapes.h"

namespace {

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

QString ValueEscapes::encode(const QString& text)
{
    QString out = text;
    for (const Escape& e : kEscapes)
        out.replace(e.ch, QString::fromUtf16(e.code));
    return out;
}

QString ValueEscapes::decode(const QString& text)
{
    if (!text.contains(u'%'))
        return text;
    QString out = text;
    for (const Escape& e : kEscapes)
        out.replace(QString::fromUtf16(e.code), QString(e.ch), Qt::CaseInsensitive);
    return out;
}
