// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/TavlinPortableFormatKeys.h"

#include "TestKit.h"

#include <gtest/gtest.h>

namespace {

struct DateTextCase {
    QDate date;
    const char* text;
};

TEST(TavlinPortableFormatKeys, DateToString)
{
    const DateTextCase cases[] = {
        {QDate(2011, 1, 1), "2011-1-1"},
        {QDate(2010, 10, 31), "2010-10-31"},
        {QDate(2010, 3, 7), "2010-3-7"},
        {QDate(2009, 12, 25), "2009-12-25"},
    };
    for (const DateTextCase& c : cases) {
        EXPECT_EQ(TavlinPortableFormatKeys::DateToString(c.date), c.text);
        EXPECT_EQ(TavlinPortableFormatKeys::DateToString(QDateTime(c.date, QTime(23, 59, 59))),
                  c.text);
    }
}

TEST(TavlinPortableFormatKeys, StringToDate)
{
    const DateTextCase cases[] = {
        {QDate(2010, 3, 7), "2010-3-7"},
        {QDate(2010, 3, 7), "2010-3-7-9"},
        {QDate(2010, 3, 7), "2010-03-07"},
        {QDate(2009, 12, 25), "2009-12-25"},
        // The end of a month never depends on today's date.
        {QDate(2011, 2, 28), "2011-2-28"},
        {QDate(2012, 2, 29), "2012-2-29"},
        {QDate(2010, 4, 30), "2010-4-30"},
        {QDate(2010, 1, 31), "2010-1-31"},
        {QDate(2010, 2, 14), "2010-2-14"},
        {QDate(2010, 6, 1), "2010-6-1"},
        // Days and months out of range carry over.
        {QDate(2010, 3, 2), "2010-2-30"},
        {QDate(2011, 1, 5), "2010-13-5"},
        {QDate(2009, 12, 31), "2010-1-0"},
        {QDate(2009, 12, 1), "2010-0-1"},
        {QDate(2010, 1, 1), "2010-1-1x"},
        {QDate(2010, 1, 1), "2010.9-1.9-1"},
        // Missing fields count as 0.
        {QDate(2009, 11, 30), "2010"},
    };
    // Setting the fields one by one on today's date would go wrong on days that the month
    // read does not have: run as if on the last day of a long month and on a leap day.
    const QDateTime todays[] = {
        QDateTime(QDate(2011, 1, 31), QTime(12, 0)),
        QDateTime(QDate(2012, 2, 29), QTime(23, 59, 59)),
    };
    for (const QDateTime& today : todays) {
        const TestKit::FixedClock clock(today);
        for (const DateTextCase& c : cases) {
            SCOPED_TRACE(today.toString(Qt::ISODate) + QStringLiteral(" reading ") + c.text);
            const QDateTime d = TavlinPortableFormatKeys::StringToDate(QString::fromUtf8(c.text));
            EXPECT_EQ(d.date(), c.date);
            EXPECT_EQ(d.time(), QTime(0, 0, 0));
        }
        EXPECT_TRUE(TavlinPortableFormatKeys::StringToDate(QString()).date().isValid());
    }
}

TEST(TavlinPortableFormatKeys, EveryDayOfSeveralYearsReadsBack)
{
    for (QDate d(2007, 1, 1); d <= QDate(2013, 12, 31); d = d.addDays(1)) {
        ASSERT_EQ(TavlinPortableFormatKeys::StringToDate(TavlinPortableFormatKeys::DateToString(d))
                      .date(),
                  d);
    }
}

}
