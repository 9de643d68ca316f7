// SPDX-License-Identifier: GPL-3.0-or-later
#include "DateKit.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

std::function<QDate()>& todaySource()
{
    // Empty until a test sets one; Today then reads the system date.
    static std::function<QDate()> source;
    return source;
}

// The locale's short format with a two-digit year widened to four digits.
QString shortFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A two-digit year is widened, so "d/M/yy" becomes "d/M/yyyy"; a format already holding "yyyy"
    // is kept as it is.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    return format;
}

}

namespace DateKit {

QDate Today()
{
    const auto& source = todaySource();
    return source ? source() : QDate::currentDate();
}

void SetTodaySource(std::function<QDate()> source)
{
    todaySource() = std::move(source);
}

QString ShortDate(const QDate& date)
{
    return QLocale().toString(date, shortFormat());
}

QString LongDate(const QDate& date)
{
    return QLocale().toString(date, QLocale::LongFormat);
}

std::optional<QDate> ParseDate(const QString& text)
{
    const QString t = text.trimmed();
    // Blank or whitespace-only text gives nothing before any format is tried.
    if (t.isEmpty())
        return std::nullopt;
    const QLocale locale;
    // The forms are tried in this order and the first valid date wins, so text the short form
    // reads is never read again as ISO or long form.
    for (const QDate& d : {locale.toDate(t, shortFormat()), QDate::fromString(t, Qt::ISODate),
                           locale.toDate(t, QLocale::LongFormat)}) {
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

}
