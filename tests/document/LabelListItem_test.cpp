// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/HTMLTag.h"
#include "document/LabelListItem.h"
#include "document/LabelListKit.h"

#include <gtest/gtest.h>

namespace {

// Pairs a colour text with the colour it stands for; both the writing and the reading tests use
// it, each reading the pair in its own direction.
struct ColorTextCase {
    const char* text;
    QColor color;
};

// Writing gives one form only: "&h", then two zeros, then red, green and blue as two upper-case
// hex digits each, so (10, 11, 12) becomes "&h000A0B0C".
TEST(LabelListKit, ColorTextIsWrittenInOneForm)
{
    const ColorTextCase cases[] = {
        {"&h00BEBEFA", QColor(190, 190, 250)}, {"&h00BEFABE", QColor(190, 250, 190)},
        {"&h00000000", QColor(0, 0, 0)},       {"&h00FFFFFF", QColor(255, 255, 255)},
        {"&h000A0B0C", QColor(10, 11, 12)},
    };
    for (const ColorTextCase& c : cases)
        EXPECT_EQ(LabelListKit::ColorToString(c.color), c.text);
    // Alpha is not part of the text.
    EXPECT_EQ(LabelListKit::ColorToString(QColor(1, 2, 3, 4)), "&h00010203");
}

TEST(LabelListKit, ColorTextIsReadInEveryCommonForm)
{
    const QColor lilac(190, 190, 250);
    const QColor black(0, 0, 0);
    // Reading takes the &h, &H, #, 0x and 0X prefixes, a leading byte before red ("#ffBEBEFA" is
    // still lilac), plain decimal (12500730 is 190*65536 + 190*256 + 250) and spaces around the
    // text; short values fill from the blue end, so "&hFF" is blue. Anything else reads as black:
    // empty text, a bare prefix, a bad digit, a sign, a fraction, or too many digits.
    const ColorTextCase cases[] = {
        {"&h00BEBEFA", lilac},
        {"&h00bebefa", lilac},
        {"&HBEBEFA", lilac},
        {"#BEBEFA", lilac},
        {"#ffBEBEFA", lilac},
        {"0xBEBEFA", lilac},
        {"0X00bebefa", lilac},
        {"12500730", lilac},
        {"  #BEBEFA \t", lilac},
        {"&hFF", QColor(0, 0, 255)},
        {"0", black},
        {"16777215", QColor(255, 255, 255)},
        {"", black},
        {"red", black},
        {"#", black},
        {"&h", black},
        {"#BEBEFG", black},
        {"&h1234567890", black},
        {"-5", black},
        {"12.5", black},
        {"99999999999", black},
        {"0x-1", black},
        {"# BEBEFA", black},
    };
    for (const ColorTextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LabelListKit::StringToColor(QString::fromUtf8(c.text)), c.color);
    }
}

TEST(LabelListKit, EveryColourReadsBack)
{
    // The steps 15, 17 and 5 each divide 255, so every channel meets both 0 and 255; 18 * 16 * 52
    // = 14976 colours are tried. ASSERT stops at the first mismatch instead of reporting
    // thousands.
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 17) {
            for (int b = 0; b < 256; b += 5) {
                const QColor c(r, g, b);
                ASSERT_EQ(LabelListKit::StringToColor(LabelListKit::ColorToString(c)), c);
            }
        }
    }
}

// Before each test, the fixture ties a fresh LabelListItem to a shared "labelitem" record, so a
// test can change the record directly and see the change through the wrapper.
class LabelWrapper : public ::testing::Test {
protected:
    void SetUp() override
    {
        record->SetTagName(QStringLiteral("labelitem"));
        label.setTag(record);
    }
    HTMLTag::Ptr record = std::make_shared<HTMLTag>();
    LabelListItem label;
};

TEST_F(LabelWrapper, ReadsAndWritesTheRecord)
{
    EXPECT_EQ(label.getTag(), record);
    EXPECT_EQ(label.getText(), "");
    EXPECT_EQ(label.getRefNum(), 0);
    EXPECT_EQ(label.getColor(), QColor(0, 0, 0));

    label.setText(QStringLiteral("Home"));
    label.setRefNum(1002);
    label.setColor(QColor(190, 250, 190));
    // Attributes appear in the order they were first set: title, then refnum, then color.
    EXPECT_EQ(record->GetStream(),
              "<labelitem title=\"Home\" refnum=\"1002\" color=\"&h00BEFABE\">");
    EXPECT_EQ(label.getRefNum(), 1002);
    EXPECT_EQ(label.getColor(), QColor(190, 250, 190));

    // Changes made to the record show through the wrapper at once.
    record->SetValue(QStringLiteral("title"), QStringLiteral("Work"));
    // The getter reads the record at each call, so it sees a value the wrapper never set.
    EXPECT_EQ(label.getText(), "Work");
}

TEST_F(LabelWrapper, NamesAreStoredEscaped)
{
    label.setText(QStringLiteral("Say \"now\" <b>"));
    // Quotes and angle brackets are stored as % followed by their decimal character code: "
    // becomes %34, < %60, > %62; getText turns them back.
    EXPECT_EQ(record->GetStream(), "<labelitem title=\"Say %34now%34 %60b%62\">");
    EXPECT_EQ(label.getText(), "Say \"now\" <b>");
}

TEST_F(LabelWrapper, ColoursSurviveTheRecord)
{
    for (const QColor& c :
         {QColor(190, 190, 250), QColor(190, 250, 190), QColor(0, 0, 0), QColor(255, 255, 255)}) {
        label.setColor(c);
        EXPECT_EQ(label.getColor(), c);
    }
    record->SetValue(QStringLiteral("color"), QStringLiteral("not a colour"));
    // A colour text that cannot be read gives black, as StringToColor does.
    EXPECT_EQ(label.getColor(), QColor(0, 0, 0));
}

// A wrapper with no record answers with defaults, and its setters and DoAction change nothing that
// a later get can see.
TEST(LabelWrapperWithoutRecord, GivesDefaults)
{
    LabelListItem label;
    EXPECT_EQ(label.getTag(), nullptr);
    EXPECT_EQ(label.getText(), "");
    EXPECT_EQ(label.getRefNum(), 0);
    EXPECT_EQ(label.getColor(), QColor(0, 0, 0));
    label.setText(QStringLiteral("x"));
    label.setRefNum(3);
    label.setColor(QColor(1, 2, 3));
    label.DoAction();
    EXPECT_EQ(label.getText(), "");
}

}
