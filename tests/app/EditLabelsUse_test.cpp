// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "controls/QZToolbar.h"
#include "controls/QZToolbarItem.h"
#include "listwindow/LabelEditorTestKit.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace AppTestKit;
using namespace LabelEditorTestKit;

// The label editor as a user meets it: opened from a main window, changing the document at
// once, and leaving the window's filter, list and file consistent.
namespace {

// Given: A and C under Personal To-Do, B open and D completed under Shopping; completed items
// hidden; the filter as asked.
QByteArray fourItems(const char* filter)
{
    const auto item = [](int ref, const char* title, int label) {
        return DocumentItem(ref, QString::fromLatin1(title)).label(label).priority(ref - 1000);
    };
    return DocumentBuilder()
        .title(QStringLiteral("Labels"))
        .filter(QString::fromLatin1(filter))
        .showCompleted(false)
        .item(item(1001, "A", 1001))
        .item(item(1002, "B", 1002))
        .item(item(1003, "C", 1001))
        .item(item(1004, "D", 1002).completed(QStringLiteral("2010-3-8")))
        .standardLabels()
        .body();
}

class EditLabelsUseTest : public AppTest {
protected:
    BasicListWindow* open(const char* filter)
    {
        w = openDocument(QStringLiteral("labels.tavlin"), fourItems(filter));
        EXPECT_NE(w, nullptr);
        if (w)
            activate(w);
        return w;
    }
    QByteArray file() const { return TestKit::readBytes(path(QStringLiteral("labels.tavlin"))); }

    QStringList filterRows() const { return filterRows(w); }
    static QStringList filterRows(BasicListWindow* window)
    {
        QStringList rows;
        for (int i = 0; i < window->Filter().SelectLabel->count(); ++i)
            rows << window->Filter().SelectLabel->itemText(i);
        return rows;
    }

    // Clicks the window's toolbar item "Edit Labels".
    static void clickEditLabels(BasicListWindow* window)
    {
        QZToolbar* bar = window->MainToolbar;
        QPoint at(-1, -1);
        for (int x = 0; x < bar->width() && at.x() < 0; ++x) {
            const int index = bar->FindToolAtPoint(x, 30);
            if (index >= 0 && bar->Item(index)->identifier == QStringLiteral("showlabels"))
                at = QPoint(x + 10, 30);
        }
        ASSERT_GE(at.x(), 0);
        QTest::mouseClick(bar, Qt::LeftButton, {}, at);
    }

    // Clicks the toolbar's "Edit Labels" and runs the script on the sheet it opens; the
    // script ends the sheet itself (OK).
    void editLabelsFromToolbar(const std::function<void(EditLabelsWindow&)>& script)
    {
        runSheet(script, [this] { clickEditLabels(w); });
    }

    void runSheet(const std::function<void(EditLabelsWindow&)>& script,
                  const std::function<void()>& open)
    {
        open();
        // The sheet is open once the request has returned.
        auto* sheet = qobject_cast<EditLabelsWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->parentWidget(), w);
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        script(*sheet);
        if (sheet->isVisible()) {
            ADD_FAILURE() << "the sheet is still open";
            sheet->done(0);
        }
    }

    // Types a new item into the list as a user does.
    void typeNewItem(const QString& title)
    {
        w->MainList->setFocus();
        w->MainList->SetListIndex(-1);
        QTest::keyClicks(w->MainList, title.left(1));
        ASSERT_NE(w->MainList->ActiveCell(), nullptr);
        QTest::keyClicks(w->MainList->ActiveCell(), title.mid(1));
        QTest::keyClick(w->MainList->ActiveCell(), Qt::Key_Return);
    }

    HTMLTag::Ptr find(const QString& title) const
    {
        for (const HTMLTag::Ptr& t : w->Document->getTavlinItemsForLabel(0, true))
            if (t->GetValue(QStringLiteral("title"), QString()) == title)
                return t;
        return nullptr;
    }

    BasicListWindow* w = nullptr;
};

}

TEST_F(EditLabelsUseTest, DeletingTheFilteredLabelLeavesNothingPointingAtIt)
{
    // Given the list filtered on Shopping.
    ASSERT_TRUE(open("1002"));
    ASSERT_EQ(w->Filter().SelectLabel->currentText(), QStringLiteral("Shopping"));
    ASSERT_EQ(Rows(w->MainList), (QStringList{"B", ""}));

    // When Shopping is deleted in the editor and its items kept without a label.
    editLabelsFromToolbar([](EditLabelsWindow& sheet) {
        ClickCell(sheet, 1, 1);
        AnswerQuestionWith(QStringLiteral("Keep Unlabeled"));
        ClickBarButton(sheet, QStringLiteral("-"));
        QTest::mouseClick(sheet.DefaultBtn, Qt::LeftButton);
    });

    // Then the filter shows every label that is left, on "All Labels", and so does the list.
    EXPECT_EQ(filterRows(), (QStringList{"All Labels", "Personal To-Do"}));
    EXPECT_EQ(w->Filter().SelectLabel->currentIndex(), 0);
    EXPECT_EQ(w->Document->GetValue(QStringLiteral("label"), QString()), QStringLiteral("0"));
    EXPECT_EQ(Rows(w->MainList), (QStringList{"A", "B", "C", ""}));
    EXPECT_EQ(find(QStringLiteral("D"))->GetValue(QStringLiteral("label"), QString()),
              QStringLiteral("0"));

    // And a new item typed now carries no label.
    typeNewItem(QStringLiteral("Eggs"));
    ASSERT_NE(find(QStringLiteral("Eggs")), nullptr);
    EXPECT_EQ(find(QStringLiteral("Eggs"))->GetValue(QStringLiteral("label"), QString()),
              QStringLiteral("0"));

    w->close();
    Settle();
    const QByteArray bytes = file();
    EXPECT_FALSE(bytes.contains("label=\"1002\""));
    EXPECT_FALSE(bytes.contains("Shopping"));
    EXPECT_TRUE(bytes.contains("<document_properties label=\"0\""));
}

TEST_F(EditLabelsUseTest, RemoveItemsTakesTheHiddenCompletedOnesToo)
{
    ASSERT_TRUE(open("0"));
    ASSERT_EQ(Rows(w->MainList), (QStringList{"A", "B", "C", ""}));
    QString asked;
    editLabelsFromToolbar([&asked](EditLabelsWindow& sheet) {
        ClickCell(sheet, 1, 1);
        AnswerQuestionWith(QStringLiteral("Remove Items"), &asked);
        ClickBarButton(sheet, QStringLiteral("-"));
        QTest::mouseClick(sheet.DefaultBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(asked.startsWith(QStringLiteral("There are 2 items"))) << asked;
    EXPECT_EQ(Rows(w->MainList), (QStringList{"A", "C", ""}));
    w->close();
    Settle();
    const QByteArray bytes = file();
    EXPECT_FALSE(bytes.contains("title=\"B\""));
    EXPECT_FALSE(bytes.contains("title=\"D\""));
    EXPECT_TRUE(bytes.contains("title=\"A\""));
    EXPECT_FALSE(bytes.contains("Shopping"));
}

TEST_F(EditLabelsUseTest, CancellingTheQuestionChangesNothingInTheFile)
{
    // The file as the window writes it when nothing happens.
    ASSERT_TRUE(open("1002"));
    w->close();
    Settle();
    const QByteArray untouched = file();

    ASSERT_TRUE(open("1002"));
    editLabelsFromToolbar([](EditLabelsWindow& sheet) {
        ClickCell(sheet, 1, 1);
        AnswerQuestionWith(QStringLiteral("Cancel"));
        ClickBarButton(sheet, QStringLiteral("-"));
        EXPECT_EQ(sheet.LabelEditBox->ListCount(), 2);
        QTest::mouseClick(sheet.DefaultBtn, Qt::LeftButton);
    });
    EXPECT_EQ(filterRows(), (QStringList{"All Labels", "Personal To-Do", "Shopping"}));
    EXPECT_EQ(w->Filter().SelectLabel->currentText(), QStringLiteral("Shopping"));
    w->close();
    Settle();
    EXPECT_EQ(file(), untouched);
}

TEST_F(EditLabelsUseTest, ANameWithAnAmpersandShowsAsTypedEverywhere)
{
    ASSERT_TRUE(open("0"));
    // From the list's contextual menu.
    QAction editLabels(QStringLiteral("Edit Labels..."));
    runSheet(
        [](EditLabelsWindow& sheet) {
            ClickBarButton(sheet, QStringLiteral("+"));
            QLineEdit* cell = sheet.LabelEditBox->ActiveCell();
            ASSERT_NE(cell, nullptr);
            QTest::keyClicks(cell, QStringLiteral("R&D"));
            QTest::keyClick(cell, Qt::Key_Return);
            EXPECT_EQ(sheet.LabelEditBox->Cell(2, 1), QStringLiteral("R&D"));
            QTest::mouseClick(sheet.DefaultBtn, Qt::LeftButton);
        },
        [this, &editLabels] { w->Commands().MainList_ContextualMenuAction(&editLabels); });

    // The filter is rebuilt once the sheet has closed.
    EXPECT_EQ(filterRows(), (QStringList{"All Labels", "Personal To-Do", "Shopping", "R&D"}));
    EXPECT_EQ(w->Document->getLabelList().last()->getText(), QStringLiteral("R&D"));
    EXPECT_EQ(w->Document->getLabelList().last()->getRefNum(), 1003);

    // The contextual menu shows the ampersand (doubled, so it is no mnemonic) and its choice
    // relabels the item.
    QMenu menu;
    w->Commands().MainList_ConstructContextualMenu(&menu, 0, 0);
    QAction* rd = nullptr;
    for (QAction* a : menu.actions())
        if (a->text() == QStringLiteral("     R&&D"))
            rd = a;
    ASSERT_NE(rd, nullptr);
    w->MainList->SetListIndex(0);
    EXPECT_TRUE(w->Commands().MainList_ContextualMenuAction(rd));
    EXPECT_EQ(find(QStringLiteral("A"))->GetValue(QStringLiteral("label"), QString()),
              QStringLiteral("1003"));

    // Choosing the filter row shows the item under it.
    w->Filter().SelectLabel->setCurrentIndex(3);
    EXPECT_EQ(Rows(w->MainList), (QStringList{"A", ""}));
}

TEST_F(EditLabelsUseTest, EachWindowsEditorEndsWithItsOwnOk)
{
    // Given two documents, each with its label editor open, the first opened first.
    BasicListWindow* first = openDocument(QStringLiteral("first.tavlin"), fourItems("0"));
    BasicListWindow* second = openDocument(QStringLiteral("second.tavlin"), fourItems("0"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    bool ended = false;
    bool secondOpenAtOk = false;
    QStringList firstFilterAtOk;
    QTimer::singleShot(0, [&] { clickEditLabels(second); });
    QTimer::singleShot(0, [&] {
        ended = true;
        auto* firstSheet = first->findChild<EditLabelsWindow*>();
        auto* secondSheet = second->findChild<EditLabelsWindow*>();
        ASSERT_NE(firstSheet, nullptr);
        ASSERT_NE(secondSheet, nullptr);
        // When a label is added in the first and its OK pressed.
        ClickBarButton(*firstSheet, QStringLiteral("+"));
        ASSERT_NE(firstSheet->LabelEditBox->ActiveCell(), nullptr);
        QTest::keyClicks(firstSheet->LabelEditBox->ActiveCell(), QStringLiteral("Errands"));
        QTest::keyClick(firstSheet->LabelEditBox->ActiveCell(), Qt::Key_Return);
        QTest::mouseClick(firstSheet->DefaultBtn, Qt::LeftButton);
        firstFilterAtOk = filterRows(first);
        secondOpenAtOk = secondSheet->isVisible();
        QTest::mouseClick(secondSheet->DefaultBtn, Qt::LeftButton);
    });
    clickEditLabels(first);
    ASSERT_TRUE(QTest::qWaitFor([&ended] { return ended; }));

    // Then the first window has its new label at once, while the second editor stays open.
    EXPECT_EQ(firstFilterAtOk,
              (QStringList{"All Labels", "Personal To-Do", "Shopping", "Errands"}));
    EXPECT_TRUE(secondOpenAtOk);
    // Each editor goes once it has ended.
    Settle();
    EXPECT_TRUE(first->findChildren<EditLabelsWindow*>().isEmpty());
    EXPECT_TRUE(second->findChildren<EditLabelsWindow*>().isEmpty());
    EXPECT_EQ(filterRows(second), (QStringList{"All Labels", "Personal To-Do", "Shopping"}));
}
