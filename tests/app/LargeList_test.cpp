#include "AppTestKit.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace AppTestKit;

namespace {
class LargeListTest : public AppTest {};
}

// A list of 10,000 items opens, filters and searches without delay growing with its square.
TEST_F(LargeListTest, TenThousandItemsOpenFilterAndSearchQuickly)
{
    constexpr int kItems = 10000;
    QByteArray body = "<document_properties label=\"0\" title=\"Big\"><list lastrefnum=\"20000\">";
    for (int i = 0; i < kItems; ++i) {
        body += "<listitem refnum=\"" + QByteArray::number(10001 + i) + "\" title=\"Item "
            + QByteArray::number(i) + "\" label=\"" + (i % 2 ? "1001" : "1002")
            + "\" memo=\"\" created=\"2010-3-7\" completed=\"\" priority=\""
            + QByteArray::number(kItems - i) + "\" locpriority=\"0\">";
    }
    body += "</list><labels lastrefnum=\"1002\">"
            "<labelitem title=\"Odd\" refnum=\"1001\" color=\"&h00BEBEFA\">"
            "<labelitem title=\"Even\" refnum=\"1002\" color=\"&h00BEFABE\"></labels>";

    QElapsedTimer timer;
    timer.start();
    BasicListWindow* w = openDocument(QStringLiteral("big.tavlin"), body);
    const qint64 openMs = timer.elapsed();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->MainList->ListCount(), kItems + 1);
    EXPECT_EQ(w->MainList->Cell(0), QStringLiteral("Item 9999"));

    timer.restart();
    w->SelectLabel->setCurrentIndex(1);
    const qint64 filterMs = timer.elapsed();
    EXPECT_EQ(w->MainList->ListCount(), kItems / 2 + 1);

    timer.restart();
    w->SelectLabel->setEditText(QStringLiteral("item 12"));
    w->ReloadTimer_Action();
    const qint64 searchMs = timer.elapsed();
    EXPECT_EQ(w->MainList->ListCount(), 111 + 1);

    timer.restart();
    w->close();
    Settle();
    const qint64 closeMs = timer.elapsed();
    std::printf("[ figures  ] %d items: open %lld ms, filter %lld ms, search %lld ms, close+save %lld ms\n",
                kItems, openMs, filterMs, searchMs, closeMs);
    EXPECT_LT(openMs + filterMs + searchMs + closeMs, 20000);
}
