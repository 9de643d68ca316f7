// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// The text form of item dates: year, month and day as decimal numbers without leading zeros,
// joined by "-" (7 March 2010 is "2010-3-7"). Only the calendar date is kept.
namespace TavlinPortableFormatKeys {

QString DateToString(const QDate& date);
QString DateToString(const QDateTime& dateTime);

// The date of a date text at 00:00:00 local time. Fields are read as leading numbers (a missing
// or non-numeric field counts as 0); a month or day out of range carries over into the next
// (or back into the previous) month or year, as "2010-2-30" is 2 March 2010.
QDateTime StringToDate(const QString& text);

}
