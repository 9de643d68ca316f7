// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

// The dates the user reads and types: the locale's short and long forms, and today's date
// behind a function that tests can replace.
namespace DateKit {

// Today's date (the local calendar date).
QDate Today();
// Replaces today's date (tests pin it); an empty function restores the clock.
void SetTodaySource(std::function<QDate()> source);

// The locale's short form, always with a four-digit year so that it reads back to the same
// date in any century.
QString ShortDate(const QDate& date);
// The locale's long form.
QString LongDate(const QDate& date);
// Reads the short form ShortDate writes, ISO "yyyy-MM-dd" and the long form; nothing for any
// other text.
std::optional<QDate> ParseDate(const QString& text);

}
