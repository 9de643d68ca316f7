// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/RPreferenceData.h"

#include "TestKit.h"

#include <gtest/gtest.h>

namespace {

// Returns a new shared record whose only attribute is the key, so every case starts from the same
// state. SetKey leaves the change mark clear, as the loop below checks before each setter runs.
RPreferenceData::Ptr keyed(const QString& key)
{
    auto r = std::make_shared<RPreferenceData>();
    r->SetKey(key);
    return r;
}

}

TEST(RPreferenceData, NewRecordIsBareStartTag)
{
    // A default-constructed record has no attributes, so its stream is only the start tag with its
    // tag name and no trailing space, and nothing is marked changed.
    RPreferenceData r;
    EXPECT_EQ(r.GetStream(), QStringLiteral("<RPReferenceData0100>"));
    EXPECT_FALSE(r.isChanged());
}

TEST(RPreferenceData, WrittenFormOfEachKind)
{
    // Each case applies one setter to a record keyed "k", then checks the exact tag text and the
    // change mark. Booleans write no type attribute and leave the mark clear, unlike every other
    // setter here. Escaping writes a quote, "<", ">" and carriage return as "%" followed by their
    // decimal code (34, 60, 62, 13). Newline and "%" itself pass through as they are.
    struct Case {
        const char* name;
        std::function<void(RPreferenceData&)> set;
        QString stream;
        bool changed;
    };
    // Worked number: 1904 to 2008 is 104 years with 26 leap days, so 37986 days. January to April
    // 2008 adds 121 days, giving 38107. Then 38107 × 86400 + 12 × 3600 = 3292488000.
    const QDateTime noon(QDate(2008, 5, 1), QTime(12, 0), Qt::LocalTime);
    const std::vector<Case> cases = {
        {"string", [](RPreferenceData& r) { r.SetString(QStringLiteral("caf\u00e9 au lait")); },
         QStringLiteral(
             "<RPReferenceData0100 key=\"k\" type=\"String\" value=\"caf\u00e9 au lait\">"),
         true},
        {"number", [](RPreferenceData& r) { r.SetNumber(18); },
         QStringLiteral("<RPReferenceData0100 key=\"k\" type=\"Number\" value=\"18\">"), true},
        {"negative number", [](RPreferenceData& r) { r.SetNumber(-250); },
         QStringLiteral("<RPReferenceData0100 key=\"k\" type=\"Number\" value=\"-250\">"), true},
        {"true", [](RPreferenceData& r) { r.SetBoolean(true); },
         QStringLiteral("<RPReferenceData0100 key=\"k\" value=\"true\">"), false},
        {"false", [](RPreferenceData& r) { r.SetBoolean(false); },
         QStringLiteral("<RPReferenceData0100 key=\"k\" value=\"false\">"), false},
        // Wall-clock seconds since 1904-01-01 00:00.
        {"date", [&](RPreferenceData& r) { r.SetDate(noon); },
         QStringLiteral("<RPReferenceData0100 key=\"k\" type=\"Date\" value=\"3292488000\">"),
         true},
        {"escaped", [](RPreferenceData& r) { r.SetString(QStringLiteral("a\"b<c>d\re\nf%g")); },
         QStringLiteral(
             "<RPReferenceData0100 key=\"k\" type=\"String\" value=\"a%34b%60c%62d%13e\nf%g\">"),
         true},
        {"type only", [](RPreferenceData& r) { r.SetType(QStringLiteral("Odd")); },
         QStringLiteral("<RPReferenceData0100 key=\"k\" type=\"Odd\">"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record per case, so no setter's attributes carry over into the next case's
        // expected stream.
        auto r = keyed(QStringLiteral("k"));
        EXPECT_FALSE(r->isChanged()) << "SetKey marks nothing";
        c.set(*r);
        EXPECT_EQ(r->GetStream(), c.stream);
        EXPECT_EQ(r->isChanged(), c.changed);
    }
}

TEST(RPreferenceData, EscapedValueReadsBackUnchanged)
{
    // The string holds every escaped character plus "%" and "&". GetString unescapes what
    // SetString stored, and parsing the written stream into a new record gives back both the value
    // and the key.
    const QString tricky = QStringLiteral("say \"hi\" <b>\r\nnow 100% & more");
    auto r = keyed(QStringLiteral("k"));
    r->SetString(tricky);
    EXPECT_EQ(r->GetString(), tricky);
    RPreferenceData back(r->GetStream());
    EXPECT_EQ(back.GetString(), tricky);
    EXPECT_EQ(back.GetKey(), QStringLiteral("k"));
}

TEST(RPreferenceData, ChangingKindKeepsAttributeOrder)
{
    // Attributes keep the order they were first added in. The boolean writes key then value, so
    // the type that SetString adds comes after value. Switching to a number then rewrites the
    // existing type and value in place rather than reordering them.
    auto r = keyed(QStringLiteral("k"));
    r->SetBoolean(true);
    r->SetString(QStringLiteral("x"));
    EXPECT_EQ(r->GetStream(),
              QStringLiteral("<RPReferenceData0100 key=\"k\" value=\"x\" type=\"String\">"));
    r->SetNumber(3);
    EXPECT_EQ(r->GetStream(),
              QStringLiteral("<RPReferenceData0100 key=\"k\" value=\"3\" type=\"Number\">"));
}

TEST(RPreferenceData, BooleanReading)
{
    // Only "true" in any letter case, or exactly "1", reads as true. A leading space, other
    // numbers such as "11" or "1.0", other words and an empty value all read as false.
    const std::pair<const char*, bool> cases[] = {
        {"true", true},   {"TRUE", true}, {"True", true}, {"1", true},
        {"false", false}, {"0", false},   {"", false},    {"yes", false},
        {" true", false}, {"1.0", false}, {"11", false},
    };
    for (const auto& [text, expected] : cases) {
        RPreferenceData r;
        r.SetString(QString::fromUtf8(text));
        EXPECT_EQ(r.GetBoolean(), expected) << text;
    }
}

TEST(RPreferenceData, NumberReading)
{
    // A leading number is read and any text after it ignored, so "12abc" gives 12 and "-3.5" keeps
    // its sign and fraction. Text that starts with no number, such as "abc12" or "true", gives 0,
    // as does an empty value or, below, a record with no value at all.
    const std::pair<const char*, double> cases[] = {
        {"18", 18}, {"-3.5", -3.5}, {"12abc", 12}, {"", 0}, {"true", 0}, {"abc12", 0},
    };
    for (const auto& [text, expected] : cases) {
        RPreferenceData r;
        r.SetString(QString::fromUtf8(text));
        EXPECT_DOUBLE_EQ(r.GetNumber(), expected) << text;
    }
    RPreferenceData missing;
    EXPECT_DOUBLE_EQ(missing.GetNumber(), 0);
}

TEST(RPreferenceData, ColourRoundTripsEveryChannelValue)
{
    // 13, 34, 60 and 62 are the escaped characters; 0 and 255 the ends.
    const QColor colours[] = {QColor(0, 0, 0), QColor(255, 255, 255), QColor(13, 34, 60),
                              QColor(62, 128, 200), QColor(1, 2, 3)};
    // A colour is stored as a three-character string, one character per channel with that
    // channel's value as its code, hence a size of 3. Parsing the stream back must restore the
    // colour even where a channel's character is one the stream escapes.
    for (const QColor& c : colours) {
        RPreferenceData r;
        r.SetColor(c);
        EXPECT_TRUE(r.isChanged());
        EXPECT_EQ(r.GetString().size(), 3);
        RPreferenceData back(r.GetStream());
        EXPECT_EQ(back.GetColor(), c) << c.name().toStdString();
    }
}

TEST(RPreferenceData, ShortColourValueKeepsTheChannelsItHas)
{
    // Missing channels read as 0 and characters past the third are ignored: "a" gives (97, 0, 0)
    // and "abcd" gives (97, 98, 99).
    const std::pair<const char*, QColor> cases[] = {
        {"", QColor(0, 0, 0)},
        {"a", QColor(97, 0, 0)},
        {"ab", QColor(97, 98, 0)},
        {"abcd", QColor(97, 98, 99)},
    };
    for (const auto& [text, colour] : cases) {
        RPreferenceData r;
        r.SetString(QString::fromUtf8(text));
        EXPECT_EQ(r.GetColor(), colour) << text;
    }
    RPreferenceData missing;
    EXPECT_EQ(missing.GetColor(), QColor(0, 0, 0));
    RPreferenceData wide;
    // Character codes above 255 clamp to 255, so U+0100 and U+0101 both give 255, while "A" gives
    // 65.
    wide.SetString(QStringLiteral("\u0100\u0101\u0041"));
    EXPECT_EQ(wide.GetColor(), QColor(255, 255, 65));
}

TEST(RPreferenceData, DateRoundTripAndEmptyValue)
{
    const QDateTime when(QDate(2021, 11, 30), QTime(23, 59, 58), Qt::LocalTime);
    RPreferenceData r;
    // SetDate also sets the type to "Date", and the value comes back equal to the second.
    r.SetDate(when);
    EXPECT_EQ(r.GetType(), QStringLiteral("Date"));
    EXPECT_EQ(r.GetDate(), when);

    RPreferenceData empty;
    // An empty value reads as midnight at the start of 1904, the origin of the seconds count.
    const QDateTime epoch = empty.GetDate();
    ASSERT_TRUE(epoch.isValid());
    EXPECT_EQ(epoch.date(), QDate(1904, 1, 1));
    EXPECT_EQ(epoch.time(), QTime(0, 0));

    RPreferenceData huge;
    // A count far outside any date range still yields a valid date rather than an invalid one.
    huge.SetString(QStringLiteral("1e300"));
    EXPECT_TRUE(huge.GetDate().isValid());
}

TEST(RPreferenceData, InvalidDateAndNullObjectSetNothing)
{
    // An invalid date and a null object are both ignored outright: no attribute is added and the
    // change mark stays clear.
    RPreferenceData r;
    r.SetDate(QDateTime());
    r.SetObject(nullptr);
    EXPECT_EQ(r.AttributeCount(), 0);
    EXPECT_FALSE(r.isChanged());
}

TEST(RPreferenceData, ObjectRoundTrip)
{
    // A nested value holding escaped characters does not survive: the outer escaping
    // leaves "%" alone and decoding then unescapes the inner escapes too.
    auto inner = keyed(QStringLiteral("inner"));
    // The inner record carries key, type and value; its value has no escaped characters, so it
    // survives the nesting.
    inner->SetString(QStringLiteral("plain value = 5"));
    RPreferenceData outer;
    outer.SetObject(inner);
    EXPECT_TRUE(outer.isChanged());
    // SetObject stores the inner record's whole stream as the outer string. GetStream escapes its
    // delimiters, which keeps the outer record to a single tag.
    EXPECT_EQ(outer.GetString(), inner->GetStream());
    // The stored text holds no raw delimiter, so the record stays one tag in a file.
    EXPECT_EQ(outer.GetStream().count(u'<'), 1);
    EXPECT_EQ(outer.GetStream().count(u'>'), 1);
    // GetObject parses the stored string into a new record that carries the key, value and type,
    // with its change mark clear.
    const RPreferenceData::Ptr back = outer.GetObject();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetKey(), QStringLiteral("inner"));
    EXPECT_EQ(back->GetString(), QStringLiteral("plain value = 5"));
    EXPECT_EQ(back->GetType(), QStringLiteral("String"));
    EXPECT_FALSE(back->isChanged());
}

TEST(RPreferenceData, TextKeepsForeignTagNameAndStoredValues)
{
    // Parsing keeps a foreign tag name and unknown attributes, and stores values as they stood in
    // the text, still escaped. Only GetString unescapes them. A parsed record is unchanged, so its
    // stream reproduces the input exactly.
    RPreferenceData r(QStringLiteral("<OtherPref key=\"k\" value=\"a%60b\" extra=\"1\">"));
    EXPECT_EQ(r.GetTagName(), QStringLiteral("OtherPref"));
    EXPECT_EQ(r.GetString(), QStringLiteral("a<b"));
    EXPECT_FALSE(r.isChanged());
    EXPECT_EQ(r.GetStream(), QStringLiteral("<OtherPref key=\"k\" value=\"a%60b\" extra=\"1\">"));
}

TEST(RPreferenceData, ChangedMarkAndHexStubs)
{
    RPreferenceData r;
    r.SetChanged(true);
    EXPECT_TRUE(r.isChanged());
    // SharedConstructor clears the mark set just before. The hex helpers return a null string
    // whatever their input.
    r.SharedConstructor();
    EXPECT_FALSE(r.isChanged());
    EXPECT_EQ(r.EncodeHexString(QStringLiteral("abc")), QString());
    EXPECT_EQ(r.DecodeHexString(QStringLiteral("616263")), QString());
}
