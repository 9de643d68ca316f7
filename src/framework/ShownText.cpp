// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShownText.h"

#include <QFontMetrics>

namespace ShownText {

namespace {
const QChar kEllipsis(0x2026);
}

QString Prefix(const QString& text, qsizetype maxChars)
{
    if (maxChars < 0)
        maxChars = 0;
    if (text.size() <= maxChars)
        return text;
    qsizetype n = maxChars;
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

qsizetype CharsFor(int width)
{
    // Twice the pixels leaves room for combining marks and other characters that take none.
    return 2 * qsizetype(qMax(width, 0)) + 64;
}

QString Elided(const QFontMetrics& fm, const QString& text, int width)
{
    const qsizetype limit = CharsFor(width);
    if (text.size() <= limit)
        return fm.elidedText(text, Qt::ElideRight, width);
    // Cut here, so it ends with "…" whatever the prefix measures.
    return fm.elidedText(Prefix(text, limit) + kEllipsis, Qt::ElideRight, width);
}

QString MenuEntry(const QString& text)
{
    if (text.size() <= kMenuChars)
        return text;
    return Prefix(text, kMenuChars - 1) + kEllipsis;
}

}
