// SPDX-License-Identifier: GPL-3.0-or-later
#include "LabelListKit.h"

namespace LabelListKit {

namespace {

QColor fromRgbValue(quint32 rgb)
{
    // Only the low three bytes count: 0xFF336699 gives red 0x33, green 0x66 and blue 0x99.
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// Digits only, in the given base, at most maxDigits of them; anything else fails.
bool readNumber(QStringView digits, int base, qsizetype maxDigits, quint64& out)
{
    if (digits.isEmpty() || digits.size() > maxDigits)
        return false;
    quint64 value = 0;
    for (const QChar ch : digits) {
        const char16_t c = ch.unicode();
        // v starts at base, so any non-digit character fails the check below. In base 10 the
        // letter 'a' gives 10 and fails as well.
        int v = base;
        if (c >= u'0' && c <= u'9')
            v = c - u'0';
        else if (c >= u'a' && c <= u'f')
            v = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            v = c - u'A' + 10;
        if (v >= base)
            return false;
        // With at most eight hex or ten decimal digits the value stays far inside 64 bits, so it
        // never overflows.
        value = value * quint64(base) + quint64(v);
    }
    out = value;
    return true;
}

}

QColor StringToColor(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype digitsAt = -1;
    // The prefix sets where the hex digits start: one character after '#', two after '&h' or '0x'.
    // A text with no prefix is read as decimal.
    if (t.startsWith(u'#'))
        digitsAt = 1;
    else if (t.startsWith(QLatin1String("&h"), Qt::CaseInsensitive)
             || t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digitsAt = 2;

    // The colour stands in the low three bytes; an alpha byte above it is dropped.
    quint64 value = 0;
    const bool ok = digitsAt >= 0 ? readNumber(QStringView(t).mid(digitsAt), 16, 8, value)
                                  : readNumber(t, 10, 10, value) && value <= 0xFFFFFFFFull;
    return ok ? fromRgbValue(quint32(value)) : QColor(0, 0, 0);
}

QString ColorToString(const QColor& color)
{
    const QColor c = color.toRgb();
    const quint32 rgb = (quint32(c.red()) << 16) | (quint32(c.green()) << 8) | quint32(c.blue());
    // For red 0, green 0 and blue 0x10 the hex text is "10", padded to "000010", which gives
    // "&h00000010".
    return QStringLiteral("&h00") + QString::number(rgb, 16).toUpper().rightJustified(6, u'0');
}

}
