// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/ListDataSource.h"

#include "TestKit.h"
#include "document/LabelListItem.h"
#include "framework/Platform.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The data source alone, over a document and a filter field state of the test's own.
struct Source : ListDataSource {
    // Both lambdas read the members on every call, so a test can swap the document or change the
    // filter after construction. The filter lambda returns a copy of the current state.
    Source() : ListDataSource([this] { return document.get(); }, [this] { return filter; }) {}

    std::shared_ptr<TavlinPortableFormat> document;
    ListFilterState filter;
};

class ListDataSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source.document = std::make_shared<TavlinPortableFormat>();
        TavlinPortableFormat& doc = *source.document;
        // Two labels: "Personal To-Do" and "Shopping".
        doc.initWithDefaults();
        personal = doc.getLabelList().at(0);
        shopping = doc.getLabelList().at(1);
        add("Buy milk", shopping, false);
        add("Call mum", personal, false);
        add("Pay rent", personal, true);
        add("No label", nullptr, false);
        // The deleted item matches "milk" and the Shopping label, yet no expected list contains
        // it.
        add("Gone milk", shopping, false)->MarkAsDeleted = true;
        // Every test starts on the All Labels row with "All Labels" shown.
        showRow(0, QStringLiteral("All Labels"));
    }

    HTMLTag::Ptr add(const QString& title, const LabelListItem::Ptr& label, bool completed)
    {
        HTMLTag::Ptr item = source.document->createNewListItem(title);
        // The label is stored as the label's reference number in text, with "0" meaning no label.
        item->SetValue(QStringLiteral("label"),
                       label ? QString::number(label->getRefNum()) : QStringLiteral("0"));
        if (completed)
            item->SetValue(QStringLiteral("completed"), QStringLiteral("2024-5-1"));
        items.push_back(item);
        return item;
    }

    // The field with a row selected, showing text.
    void showRow(int row, const QString& text)
    {
        // Row 0 is All Labels with label 0, row 1 is Personal and any other row is Shopping.
        source.filter.selectedRow = row;
        source.filter.selectedRowText = row == 0 ? QStringLiteral("All Labels")
            : row == 1                           ? personal->getText()
                                                 : shopping->getText();
        source.filter.selectedLabel = row == 0 ? 0 : (row == 1 ? personal : shopping)->getRefNum();
        source.filter.text = text;
    }

    // Every row as the list fills itself: the count, then each index in order.
    QStringList fill()
    {
        QStringList titles;
        // The count comes first: asking for it gathers the items that MainList_ObjectAtIndex then
        // hands out.
        const int32_t n = source.MainList_ObjectNumberOfObjects();
        for (int32_t i = 0; i < n; ++i) {
            QString title;
            bool completed = false;
            const HTMLTag::Ptr item = source.MainList_ObjectAtIndex(i, title, completed);
            EXPECT_TRUE(title.isNull()) << "the list reads titles from the records";
            // A null item becomes "<null>" so a missing row shows in the list comparison.
            titles.append(item ? item->GetValue(QStringLiteral("title"), QString())
                               : QStringLiteral("<null>"));
        }
        return titles;
    }

    Source source;
    LabelListItem::Ptr personal;
    LabelListItem::Ptr shopping;
    std::vector<HTMLTag::Ptr> items;
};

TEST_F(ListDataSourceTest, WithoutADocumentTheListIsEmpty)
{
    source.document.reset();
    EXPECT_EQ(source.MainList_ObjectNumberOfObjects(), 0);
    EXPECT_EQ(source.MainList_ProvideSelectedLabel(), 0);
    EXPECT_EQ(source.MainList_ObjectForNewValue(QStringLiteral("New")), nullptr);
    EXPECT_EQ(source.MainList_ObjectLabelName(items[0]), QString());
    EXPECT_FALSE(source.showsCompleted());
}

TEST_F(ListDataSourceTest, TheFieldDecidesBetweenALabelViewAndASearch)
{
    struct Case {
        const char* name;
        int row;
        QString text;
        const char* completed;
        QStringList titles;
    };
    const QStringList openItems = {"Buy milk", "Call mum", "No label"};
    const std::vector<Case> cases = {
        {"all labels", 0, "All Labels", "false", openItems},
        {"the row's text in another case", 0, "all LABELS", "", openItems},
        {"with completed items",
         0,
         "All Labels",
         "TRUE",
         {"Buy milk", "Call mum", "Pay rent", "No label"}},
        {"completed is any other text", 0, "All Labels", "yes", openItems},
        {"a label's row", 1, "Personal To-Do", "true", {"Call mum", "Pay rent"}},
        {"typed text searches", 2, "milk", "false", {"Buy milk"}},
        {"the empty text finds every item", 2, "", "false", openItems},
        {"no row selected searches its text", -1, "mum", "false", {"Call mum"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The document's "completed" value decides whether completed items are listed. "TRUE" and
        // "true" list them, while "false", "" and "yes" do not.
        source.document->SetValue(QStringLiteral("completed"), QString::fromLatin1(c.completed));
        if (c.row >= 0) {
            // When the field's text equals the row's text, ignoring case, the row's label view is
            // shown. Any other text searches, so row 2 with "milk" gives "Buy milk" only, and the
            // deleted "Gone milk" is left out.
            showRow(c.row, c.text);
        } else {
            // A default state stands for no row selected, so its text always searches.
            source.filter = ListFilterState();
            source.filter.text = c.text;
        }
        EXPECT_EQ(fill(), c.titles);
    }
}

TEST_F(ListDataSourceTest, TheGatheredItemsAreHandedOutOnceAndThenLetGo)
{
    // The use count before gathering is the baseline for seeing whether the source holds the item.
    const long held = items[1].use_count();
    ASSERT_EQ(source.MainList_ObjectNumberOfObjects(), 3);
    EXPECT_GT(items[1].use_count(), held) << "held while the list fills itself";

    QString title;
    bool completed = true;
    // Indexes outside 0 to count-1 give null, whichever bound is crossed.
    EXPECT_EQ(source.MainList_ObjectAtIndex(-1, title, completed), nullptr);
    EXPECT_EQ(source.MainList_ObjectAtIndex(3, title, completed), nullptr);
    EXPECT_EQ(source.MainList_ObjectAtIndex(0, title, completed), items[0]);
    EXPECT_FALSE(completed);
    EXPECT_EQ(source.MainList_ObjectAtIndex(1, title, completed), items[1]);
    // Index 2 is items[3], "No label", because the completed "Pay rent" is hidden and "Gone milk"
    // is deleted.
    EXPECT_EQ(source.MainList_ObjectAtIndex(2, title, completed), items[3]);
    // Reading the last index releases the gathered items, bringing the count back to the baseline.
    EXPECT_EQ(items[1].use_count(), held) << "the last row lets the items go";
    // Once released, reads give null until the count is asked for again.
    EXPECT_EQ(source.MainList_ObjectAtIndex(0, title, completed), nullptr);

    // Any completion text shows ticked.
    source.document->SetValue(QStringLiteral("completed"), QStringLiteral("true"));
    items[2]->SetValue(QStringLiteral("completed"), QStringLiteral("whenever"));
    // With completed items shown, "Pay rent" joins and the count is 4.
    ASSERT_EQ(source.MainList_ObjectNumberOfObjects(), 4);
    completed = false;
    EXPECT_EQ(source.MainList_ObjectAtIndex(2, title, completed), items[2]);
    EXPECT_TRUE(completed);
}

// A number that names no label (a damaged document's, or none at all) shows as no label: no
// bar, rather than a black one that hides the title.
TEST_F(ListDataSourceTest, AnItemsBarTakesItsLabelsColour)
{
    struct Case {
        const char* label;
        bool useColor;
        QColor color;
    };
    const QColor black(0, 0, 0);
    const std::vector<Case> cases = {
        {"0", false, black},
        {"", false, black},
        {"9999", false, black},
        {"00", false, black},
        {"1002", true, shopping->getColor()},
    };
    // The case table writes "1002" literally, so this checks that Shopping really has that number.
    ASSERT_EQ(shopping->getRefNum(), 1002);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        items[0]->SetValue(QStringLiteral("label"), QString::fromLatin1(c.label));
        // Seeded opposite to the expected value so the check proves the call writes the flag.
        bool useColor = !c.useColor;
        EXPECT_EQ(source.MainList_ObjectColorForText(items[0], useColor), c.color);
        EXPECT_EQ(useColor, c.useColor);
        // An item whose label gives no colour also has no label name.
        EXPECT_EQ(source.MainList_ObjectLabelName(items[0]),
                  c.color == black ? QString() : shopping->getText());
    }
}

TEST_F(ListDataSourceTest, EditsAndNewItemsGoToTheDocument)
{
    // With the clock fixed, dates are written as year-month-day with no zero padding, for example
    // 2031-2-3.
    Platform::SetClock([] { return QDateTime(QDate(2031, 2, 3), QTime(9, 30)); });
    source.MainList_ObjectChangedToCheckedValue(items[0], true);
    EXPECT_EQ(items[0]->GetValue(QStringLiteral("completed"), QString()), "2031-2-3");
    source.MainList_ObjectChangedToCheckedValue(items[0], false);
    // Unticking stores empty text rather than removing the value, so the "unset" default is not
    // returned.
    EXPECT_EQ(items[0]->GetValue(QStringLiteral("completed"), QStringLiteral("unset")), "");
    source.MainList_ObjectChangedToValue(items[0], QStringLiteral("Buy oat milk"));
    EXPECT_EQ(items[0]->GetValue(QStringLiteral("title"), QString()), "Buy oat milk");

    // A new item takes the stored filter label, whatever a search shows.
    source.document->SetValue(QStringLiteral("label"), QString::number(shopping->getRefNum()));
    showRow(2, QStringLiteral("oat"));
    EXPECT_EQ(source.MainList_ProvideSelectedLabel(), shopping->getRefNum());
    const HTMLTag::Ptr added = source.MainList_ObjectForNewValue(QStringLiteral("Eggs"));
    // The clock is reset before the ASSERT below, so a failure there cannot leave the fixed clock
    // in place for later tests.
    Platform::SetClock(nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetValue(QStringLiteral("title"), QString()), "Eggs");
    EXPECT_EQ(added->GetValue(QStringLiteral("label"), QString()),
              QString::number(shopping->getRefNum()));
    EXPECT_EQ(added->GetValue(QStringLiteral("created"), QString()), "2031-2-3");
    // Shopping's label view lists the renamed item and the new one, but not the deleted "Gone
    // milk".
    showRow(2, shopping->getText());
    EXPECT_EQ(fill(), (QStringList{"Buy oat milk", "Eggs"}));
}

}
