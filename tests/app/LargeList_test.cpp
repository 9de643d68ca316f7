// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestKit.h"
#include "DocumentBuilder.h"

using namespace AppTestKit;

namespace {
class LargeListTest : public AppTest {};
}

// A list of 10,000 items opens in order, filters, searches and is written back whole. Only
// behaviour is checked here; how the time grows with the list is measured in bench/.
TEST_F(LargeListTest, TenThousandItemsOpenFilterSearchAndSave)
{
    constexpr int kItems = 10000;
    DocumentBuilder doc;
    doc.title(QStringLiteral("Big")).lastItemRef(20000);
    for (int i = 0; i < kItems; ++i) {
        doc.item(DocumentItem(10001 + i, QStringLiteral("Item %1").arg(i))
                     .label(i % 2 ? 1001 : 1002)
                     .priority(kItems - i));
    }
    doc.label(QStringLiteral("Odd"), 1001, QStringLiteral("&h00BEBEFA"))
        .label(QStringLiteral("Even"), 1002, QStringLiteral("&h00BEFABE"));
    const QByteArray body = doc.body();

    BasicListWindow* w = openDocument(QStringLiteral("big.tavlin"), body);
    ASSERT_NE(w, nullptr);
    // Every item, lowest priority number first, then the new-item row.
    ToDoListBox* list = w->MainList;
    ASSERT_EQ(list->ListCount(), kItems + 1);
    EXPECT_EQ(list->Cell(0), QStringLiteral("Item 9999"));
    EXPECT_EQ(list->Cell(kItems / 2), QStringLiteral("Item 4999"));
    EXPECT_EQ(list->Cell(kItems - 1), QStringLiteral("Item 0"));
    EXPECT_EQ(list->Cell(kItems), QString());

    // The "Odd" label: every odd item, by its place in the label (all equal here, so in
    // document order).
    w->Filter().SelectLabel->setCurrentIndex(1);
    ASSERT_EQ(list->ListCount(), kItems / 2 + 1);
    for (int row = 0; row < kItems / 2; ++row)
        ASSERT_EQ(list->Cell(row), QStringLiteral("Item %1").arg(2 * row + 1)) << row;

    // A search over every item, whatever the label: "Item 12", "Item 120" to "Item 129" and
    // "Item 1200" to "Item 1299", still in the order of the label chosen last.
    w->Filter().SelectLabel->setEditText(QStringLiteral("item 12"));
    w->Filter().ReloadTimer_Action();
    ASSERT_EQ(list->ListCount(), 111 + 1);
    EXPECT_EQ(list->Cell(0), QStringLiteral("Item 12"));
    EXPECT_EQ(list->Cell(1), QStringLiteral("Item 120"));
    EXPECT_EQ(list->Cell(110), QStringLiteral("Item 1299"));

    // Closing writes every item back.
    const QString file = w->DocumentFile();
    w->close();
    Settle();
    const QByteArray saved = TestKit::readBytes(file);
    EXPECT_EQ(saved.count("<listitem "), kItems);
    EXPECT_TRUE(saved.contains("title=\"Item 0\" label=\"1002\""));
    EXPECT_TRUE(saved.contains("title=\"Item 9999\" label=\"1001\""));
}
