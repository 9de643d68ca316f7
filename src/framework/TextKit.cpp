// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextKit.h"

namespace TextKit {

bool EqualsCI(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool ContainsCI(const QString& haystack, const QString& needle)
{
    return haystack.contains(needle, Qt::CaseInsensitive);
}

int CountFields(const QString& text, const QString& sep)
{
    if (text.isEmpty())
        return 0;
    if (sep.isEmpty())
        return 1;
    // Separators are counted ignoring case, so "aXbxc" split on "x" gives 2 + 1 = 3 fields;
    // adjacent separators count an empty field between them.
    return int(text.count(sep, Qt::CaseInsensitive)) + 1;
}

QString NthField(const QString& text, const QString& sep, int n)
{
    // With an empty separator the whole text is the only field: n of 1 gives text, and any other
    // n, including zero or negative, gives empty.
    if (n < 1 || sep.isEmpty())
        return n == 1 ? text : QString();
    qsizetype start = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype at = text.indexOf(sep, start, Qt::CaseInsensitive);
        if (at < 0)
            return QString();
        start = at + sep.size();
    }
    const qsizetype end = text.indexOf(sep, start, Qt::CaseInsensitive);
    // The last field has no separator after it, so it runs to the end of text.
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

}
