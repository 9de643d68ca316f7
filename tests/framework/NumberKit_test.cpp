// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/NumberKit.h"
#include "framework/TextKit.h"

#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

struct ValCase {
    const char* text;
    double expected;
};

// Val reads the longest number at the start of the text and ignores the rest: "  17x" gives 17 and
// "12-5-3" gives 12. An exponent with no digits is dropped ("1e" gives 1), "0x10" stops after the
// 0, and a comma ends the number ("1,5" gives 1). Text with no number gives 0. Overflow clamps to
// the largest or lowest double, and underflow gives 0.
const ValCase kValCases[] = {
    {"", 0},
    {"abc", 0},
    {"42", 42},
    {"  17x", 17},
    {"-3.5e2z", -350},
    {"+8", 8},
    {"1001 ", 1001},
    {".5", 0.5},
    {"1e", 1},
    {"12-5-3", 12},
    {"-", 0},
    {"0x10", 0},
    {"3.", 3},
    {"2E+2", 200},
    {"1.5", 1.5},
    {"1,5", 1},
    {"-0.25", -0.25},
    {"1e400", std::numeric_limits<double>::max()},
    {"-1e400", std::numeric_limits<double>::lowest()},
    {"1e-400", 0},
    {"000000000000000000000000000012.5", 12.5},
};

// Runs under whatever locale the process already has.
TEST(NumberKit, ValReadsTheLeadingNumber)
{
    for (const auto& c : kValCases)
        EXPECT_DOUBLE_EQ(NumberKit::Val(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Switches the process to a German locale (decimal comma) for the test's lifetime, building
// it in a temporary folder when the system has not generated it.
class GermanNumbers {
public:
    // Each failure returns early and leaves the locale as it was, and active() then reports false.
    // The locale is built with localedef only when setlocale cannot find an installed one.
    GermanNumbers()
    {
        // A null locale only queries the current name. It is copied because a later setlocale call
        // may overwrite the returned string.
        mSaved = std::setlocale(LC_ALL, nullptr);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8"))
            return;
        if (!mDir.isValid())
            return;
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                         QStringLiteral("UTF-8"), mDir.filePath(QStringLiteral("de_DE.UTF-8"))});
        // waitForFinished(-1) waits with no time limit. A failed start or a nonzero exit leaves
        // LOCPATH untouched.
        if (!localedef.waitForFinished(-1) || localedef.exitCode() != 0)
            return;
        ::setenv("LOCPATH", mDir.path().toLocal8Bit().constData(), 1);
        // Records the change so the destructor unsets LOCPATH only when this object set it.
        mLocPath = true;
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    ~GermanNumbers()
    {
        std::setlocale(LC_ALL, mSaved.c_str());
        if (mLocPath)
            ::unsetenv("LOCPATH");
    }
    // Checks the decimal point the C library now uses, not whether setlocale succeeded.
    bool active() const { return *std::localeconv()->decimal_point == ','; }

private:
    std::string mSaved;
    QTemporaryDir mDir;
    bool mLocPath = false;
};

// With a decimal comma in force, the same cases must still read "1.5" as 1.5 and "1,5" as 1, and
// FormatNumber must write no grouping.
TEST(NumberKit, ValIgnoresTheProcessLocale)
{
    GermanNumbers german;
    if (!german.active())
        GTEST_SKIP() << "no German locale available";
    for (const auto& c : kValCases)
        EXPECT_DOUBLE_EQ(NumberKit::Val(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_EQ(NumberKit::FormatNumber(1234567.4), "1234567");
}

// Truncates toward zero (2.9 gives 2, -2.9 gives -2), clamps to the int32 range, and maps NaN to
// 0. IntVal clamps text that is too large in the same way.
TEST(NumberKit, RealToIntTruncatesAndClamps)
{
    EXPECT_EQ(NumberKit::RealToInt(2.9), 2);
    EXPECT_EQ(NumberKit::RealToInt(-2.9), -2);
    EXPECT_EQ(NumberKit::RealToInt(1e20), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(NumberKit::RealToInt(-1e20), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(NumberKit::RealToInt(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(NumberKit::IntVal("99999999999"), std::numeric_limits<int32_t>::max());
}

// Halves round away from zero, so 2.5 gives "3" and -2.5 gives "-3".
TEST(NumberKit, FormatNumberWritesWholeDigits)
{
    EXPECT_EQ(NumberKit::FormatNumber(0), "0");
    EXPECT_EQ(NumberKit::FormatNumber(1001), "1001");
    EXPECT_EQ(NumberKit::FormatNumber(-7), "-7");
    EXPECT_EQ(NumberKit::FormatNumber(2.5), "3");
    EXPECT_EQ(NumberKit::FormatNumber(-2.5), "-3");
    EXPECT_EQ(NumberKit::FormatNumber(1234567.4), "1234567");
}

// NthField counts from 1 and gives an empty string past the last field. CountFields gives 0 for
// empty text, not 1.
TEST(TextKit, CaseInsensitiveHelpers)
{
    EXPECT_TRUE(TextKit::EqualsCI("ListItem", "LISTITEM"));
    EXPECT_FALSE(TextKit::EqualsCI("list", "list "));
    EXPECT_EQ(TextKit::CountFields("2008-5-1", "-"), 3);
    EXPECT_EQ(TextKit::CountFields("", "-"), 0);
    EXPECT_EQ(TextKit::NthField("2008-5-1", "-", 2), "5");
    EXPECT_EQ(TextKit::NthField("2008-5", "-", 3), "");
}

}
