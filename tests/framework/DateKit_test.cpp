// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestKit.h"
#include "framework/DateKit.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {
// Runs with a locale and restores the previous one.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) : mOld(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(mOld); }

private:
    QLocale mOld;
};
}

// The short form reads back to the same date in every locale, also around the turn of a
// century (a two-digit year would read as 19xx).
TEST(DateKit, ShortDateReadsBack)
{
    for (const char* name : {"C", "en_US", "en_GB", "de_DE", "fr_FR", "ja_JP"}) {
        const LocaleScope scope{QLocale(QLatin1String(name))};
        for (const QDate d :
             {QDate(2010, 3, 7), QDate(2000, 1, 1), QDate(2099, 12, 31), QDate(2031, 1, 1)}) {
            SCOPED_TRACE(std::string(name) + " " + d.toString(Qt::ISODate).toStdString());
            const QString text = DateKit::ShortDate(d);
            EXPECT_TRUE(text.contains(QString::number(d.year()))) << text;
            EXPECT_EQ(DateKit::ParseDate(text), d);
            EXPECT_EQ(DateKit::ParseDate(DateKit::LongDate(d)), d);
        }
    }
}

TEST(DateKit, ParseDateAcceptsIsoAndRejectsOtherText)
{
    EXPECT_EQ(DateKit::ParseDate(QStringLiteral("2011-02-03")), QDate(2011, 2, 3));
    EXPECT_EQ(DateKit::ParseDate(QStringLiteral("next week")), std::nullopt);
    EXPECT_EQ(DateKit::ParseDate(QString()), std::nullopt);
    EXPECT_EQ(DateKit::ParseDate(QStringLiteral("2011-02-30")), std::nullopt);
}

TEST(DateKit, TodayCanBePinned)
{
    DateKit::SetTodaySource([] { return QDate(2010, 12, 31); });
    EXPECT_EQ(DateKit::Today(), QDate(2010, 12, 31));
    DateKit::SetTodaySource({});
    EXPECT_EQ(DateKit::Today(), QDate::currentDate());
}
