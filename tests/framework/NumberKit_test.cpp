#include "framework/NumberKit.h"
#include "framework/TextKit.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

struct ValCase {
    const char* text;
    double expected;
};

TEST(NumberKit, ValReadsTheLeadingNumber)
{
    const ValCase cases[] = {
        {"", 0},          {"abc", 0},      {"42", 42},      {"  17x", 17},  {"-3.5e2z", -350},
        {"+8", 8},        {"1001 ", 1001}, {".5", 0.5},     {"1e", 1},      {"12-5-3", 12},
        {"-", 0},         {"0x10", 0},     {"3.", 3},       {"2E+2", 200},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(NumberKit::Val(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(NumberKit, RealToIntTruncatesAndClamps)
{
    EXPECT_EQ(NumberKit::RealToInt(2.9), 2);
    EXPECT_EQ(NumberKit::RealToInt(-2.9), -2);
    EXPECT_EQ(NumberKit::RealToInt(1e20), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(NumberKit::RealToInt(-1e20), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(NumberKit::RealToInt(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(NumberKit::IntVal("99999999999"), std::numeric_limits<int32_t>::max());
}

TEST(NumberKit, FormatNumberWritesWholeDigits)
{
    EXPECT_EQ(NumberKit::FormatNumber(0), "0");
    EXPECT_EQ(NumberKit::FormatNumber(1001), "1001");
    EXPECT_EQ(NumberKit::FormatNumber(-7), "-7");
    EXPECT_EQ(NumberKit::FormatNumber(2.5), "3");
    EXPECT_EQ(NumberKit::FormatNumber(-2.5), "-3");
    EXPECT_EQ(NumberKit::FormatNumber(1234567.4), "1234567");
}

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
