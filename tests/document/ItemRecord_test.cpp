// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/HTMLTag.h"
#include "document/ItemRecord.h"

#include <gtest/gtest.h>

namespace {

// An item as a file carries it: every field reads back decoded from the attribute the file
// format names.
TEST(ItemRecord, ReadsTheFieldsAFileCarries)
{
    const HTMLTag::Ptr tag = HTMLTag::fromText(
        "<listitem refnum=\"1002\" TITLE=\"Milk %60 bread\" label=\"3\" memo=\"one%13two\" "
        "created=\"2010-3-7\" completed=\"2010-3-9\" priority=\"4\" locpriority=\"1\">");
    const ItemRecord item(*tag);
    EXPECT_EQ(item.title(), "Milk < bread");
    EXPECT_EQ(item.labelText(), "3");
    EXPECT_EQ(item.label(), 3);
    EXPECT_EQ(item.memo(), "one\rtwo");
    EXPECT_EQ(item.created(), "2010-3-7");
    EXPECT_EQ(item.completed(), "2010-3-9");
    EXPECT_TRUE(item.isCompleted());
    EXPECT_EQ(tag->GetValue(ItemRecord::OrderingKey(0), QString()), "4");
    EXPECT_EQ(tag->GetValue(ItemRecord::OrderingKey(7), QString()), "1");
}

// What the setters write is what a file carries, escaped, under the format's names.
TEST(ItemRecord, WritesTheAttributesAFileCarries)
{
    const HTMLTag::Ptr tag = HTMLTag::fromText("<listitem>");
    ItemRecord item(*tag);
    item.setRefNum(1001);
    item.setTitle("a \"b\"");
    item.setLabel(12);
    item.setMemo("x\ry");
    item.setCreated("2011-1-2");
    item.setCompleted(QString());
    const HTMLTag::Ptr back = HTMLTag::fromText(tag->GetStream());
    EXPECT_EQ(back->GetValue("refnum", "-"), "1001");
    EXPECT_EQ(back->GetValue("title", "-"), "a \"b\"");
    EXPECT_EQ(back->GetValue("label", "-"), "12");
    EXPECT_EQ(back->GetValue("memo", "-"), "x\ry");
    EXPECT_EQ(back->GetValue("created", "-"), "2011-1-2");
    EXPECT_EQ(back->GetValue("completed", "-"), "");
    item.setLabelText("0");
    EXPECT_EQ(tag->GetValue("label", "-"), "0");
}

TEST(ItemRecord, CompletionAndLabelFromWhatIsStored)
{
    struct Case {
        const char* record;
        bool completed;
        int32_t label;
    };
    const Case cases[] = {
        {"<listitem>", false, 0},
        {"<listitem completed=\"\" label=\"\">", false, 0},
        {"<listitem completed=\"%13\" label=\"x\">", true, 0},
        {"<listitem Completed=\"2010-1-1\" LABEL=\" 42\">", true, 42},
        {"<listitem completed=\"\" completed=\"2010-1-1\" label=\"5\" label=\"6\">", false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        const HTMLTag::Ptr tag = HTMLTag::fromText(QString::fromUtf8(c.record));
        const ItemRecord item(*tag);
        EXPECT_EQ(item.isCompleted(), c.completed);
        EXPECT_EQ(item.isCompleted(), !tag->GetValue("completed", QString()).isEmpty());
        EXPECT_EQ(item.label(), c.label);
    }
}

// Whether a title is longer than a limit, told the same whether it was read from a file or set
// since, whatever its escapes and characters of several bytes, just below, at and above the
// limit, and far above it.
TEST(ItemRecord, TellsATitleLongerThanALimit)
{
    constexpr qsizetype kLimit = 30;
    const QString units[] = {QStringLiteral("x"), QStringLiteral("<"), QStringLiteral("\u00e9"),
                             QStringLiteral("\u65e5"), QStringLiteral("\U0001F600")};
    for (const QString& unit : units) {
        for (const qsizetype repeats : {0, 1, 9, 10, 14, 15, 16, 29, 30, 31, 32, 200, 1000}) {
            const QString title = unit.repeated(repeats);
            SCOPED_TRACE((unit + QStringLiteral(" x ") + QString::number(repeats)).toStdString());
            const HTMLTag::Ptr read =
                HTMLTag::fromText("<listitem title=\"" + HTMLTag::encodeValue(title) + "\">");
            const HTMLTag::Ptr set = HTMLTag::fromText("<listitem>");
            ItemRecord(*set).setTitle(title);
            for (const HTMLTag::Ptr& tag : {read, set}) {
                const ItemRecord item(*tag);
                ASSERT_EQ(item.title(), title);
                EXPECT_EQ(item.isTitleLongerThan(kLimit), title.size() > kLimit);
            }
        }
    }
    EXPECT_FALSE(ItemRecord(*HTMLTag::fromText("<listitem>")).isTitleLongerThan(0));
}

}
