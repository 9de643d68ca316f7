// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "controls/QZToolbar.h"
#include "controls/QZToolbarItem.h"
#include "printing/PrintWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>

using namespace AppTestKit;

namespace {

// Items in file order C, A, B; the all-labels view shows them by priority: A, B, C.
QByteArray listDocument()
{
    return DocumentBuilder()
        .title(QStringLiteral("Errands"))
        .showCompleted(false)
        .item(DocumentItem(1001, QStringLiteral("Item C")).label(1001).priority(2))
        .item(DocumentItem(1002, QStringLiteral("Item A")).memo(QStringLiteral("call first")))
        .item(DocumentItem(1003, QStringLiteral("Item B")).label(1001).priority(1).locpriority(1))
        .label(QStringLiteral("Shopping"), 1001, QStringLiteral("&h00BEFABE"))
        .body();
}

class PrintCommandTest : public AppTest {
protected:
    // Runs the command and looks at the print window it shows, then cancels it.
    template <typename Command>
    void printAndLook(Command command)
    {
        looked = false;
        TestKit::ExpectsDialogs::ExpectOne();
        QTimer::singleShot(0, [this] {
            auto* window = qobject_cast<PrintWindow*>(QApplication::activeModalWidget());
            if (!window)
                return;
            looked = true;
            titles.clear();
            for (const PrintLayoutTextBlock* b : window->Composition().objectList())
                titles.append(b->identifier + QLatin1Char(':') + b->Text);
            window->FoldedPageBtn->click();
            window->PushButton2->click();
        });
        command();
    }

    bool looked = false;
    QStringList titles;
};

}

// File > Print and the toolbar's Print List open the print window on the list as shown, in
// display order; its settings land on the document and in its file.
TEST_F(PrintCommandTest, PrintCommandsOpenThePrintWindow)
{
    BasicListWindow* w = openDocument(QStringLiteral("errands.tavlin"), listDocument());
    ASSERT_NE(w, nullptr);
    activate(w);
    printAndLook([] { EXPECT_TRUE(trigger("FilePrint")); });
    ASSERT_TRUE(looked);
    ASSERT_EQ(titles.size(), 7);
    EXPECT_EQ(titles.at(0), "report_title:Errands");
    EXPECT_EQ(titles.mid(2),
              (QStringList{"report_memo:", "title:Item A", "memo:call first", "title:Item B",
                           "title:Item C"}));
    EXPECT_EQ(w->Document->GetValue(QStringLiteral("folded"), QString()), "true");

    QZToolbarItem* printList = nullptr;
    for (int i = 0; i < w->MainToolbar->ItemCount(); ++i)
        if (w->MainToolbar->Item(i)->identifier == QLatin1String("printlist"))
            printList = w->MainToolbar->Item(i);
    ASSERT_NE(printList, nullptr);
    printAndLook([&] { w->Commands().MainToolbar_Action(printList); });
    ASSERT_TRUE(looked);
    EXPECT_EQ(titles.size(), 7);

    w->close();
    Settle();
    const QByteArray file = TestKit::readBytes(path(QStringLiteral("errands.tavlin")));
    EXPECT_TRUE(file.contains("printfont=\"System\" printsizeoffset=\"0\" folded=\"true\" "
                              "fillerlines=\"false\""));
}

// A new item or a title still being typed when the print command comes is on the page: printing
// ends the edit first, whichever way it starts.
TEST_F(PrintCommandTest, PrintingEndsTheOpenEdit)
{
    BasicListWindow* w = openDocument(QStringLiteral("errands.tavlin"), listDocument());
    ASSERT_NE(w, nullptr);
    activate(w);
    const struct {
        const char* typed;
        std::function<void()> command;
    } cases[] = {
        {"Buy stamps", [] { EXPECT_TRUE(trigger("FilePrint")); }},
        {"Post parcel",
         [w] {
             for (int i = 0; i < w->MainToolbar->ItemCount(); ++i)
                 if (w->MainToolbar->Item(i)->identifier == QLatin1String("printlist"))
                     w->Commands().MainToolbar_Action(w->MainToolbar->Item(i));
         }},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        w->MainList->setFocus();
        QTest::keyClicks(w->MainList, typed.left(1));
        ASSERT_NE(w->MainList->ActiveCell(), nullptr);
        QTest::keyClicks(w->MainList->ActiveCell(), typed.mid(1));
        printAndLook(c.command);
        ASSERT_TRUE(looked) << c.typed;
        EXPECT_TRUE(titles.contains(QStringLiteral("title:") + typed))
            << titles.join(u'|').toStdString();
        EXPECT_EQ(w->MainList->ActiveCell(), nullptr);
    }
}
