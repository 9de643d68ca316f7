// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavlinPortableFormatKeys.h"

#include "framework/NumberKit.h"
#include "framework/TextKit.h"

#include <algorithm>
#include <climits>

namespace TavlinPortableFormatKeys {

namespace {

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}

QString DateToString(const QDate& date)
{
    return QString::number(date.year()) + u'-' + QString::number(date.month()) + u'-'
        + QString::number(date.day());
}

QString DateToString(const QDateTime& dateTime)
{
    return DateToString(dateTime.date());
}

QDateTime StringToDate(const QString& text)
{
    const QString dash = QStringLiteral("-");
    const qint64 year = NumberKit::IntVal(TextKit::NthField(text, dash, 1));
    const qint64 month = NumberKit::IntVal(TextKit::NthField(text, dash, 2));
    const qint64 day = NumberKit::IntVal(TextKit::NthField(text, dash, 3));

    // The whole date is worked out at once from the first of the normalised month, so the
    // result never depends on today's date (setting the fields one by one on today's date
    // would turn 2010-2-14 into 2010-3-14 on the 30th of a month).
    const qint64 monthIndex = month - 1;
    qint64 y = year + floorDiv(monthIndex, 12);
    const int m = int(monthIndex - floorDiv(monthIndex, 12) * 12) + 1;
    // Years count astronomically here (0 is 1 BC); the calendar class has no year 0.
    if (y <= 0)
        y -= 1;
    const QDate first(int(std::clamp<qint64>(y, INT_MIN + 1, INT_MAX)), m, 1);
    const QDate date =
        first.isValid() ? QDate::fromJulianDay(first.toJulianDay() + (day - 1)) : QDate();
    return QDateTime(date, QTime(0, 0, 0));
}

}
