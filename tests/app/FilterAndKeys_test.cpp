// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestKit.h"
#include "DocumentBuilder.h"
#include "appkit/MiscTools.h"
#include "listwindow/InfoWindowLink.h"
#include "listwindow/ListWindowServices.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <vector>

using namespace AppTestKit;

namespace {

// Data for every test below. Bread and Butter carry label 1002 (Shopping), Dentist carries 1001
// (Personal To-Do), and Brew beer carries 1003. Brew beer is completed and completed items are
// hidden, so it never shows as a row. Bread's memo "rye" is what the memo search finds.
QByteArray listDocument()
{
    return DocumentBuilder()
        .title(QStringLiteral("Filter"))
        .showCompleted(false)
        .item(DocumentItem(1001, QStringLiteral("Bread"))
                  .label(1002)
                  .memo(QStringLiteral("rye"))
                  .locpriority(1))
        .item(DocumentItem(1002, QStringLiteral("Dentist")).label(1001).priority(1))
        .item(DocumentItem(1003, QStringLiteral("Butter")).label(1002).priority(2))
        .item(DocumentItem(1004, QStringLiteral("Brew beer"))
                  .label(1003)
                  .completed(QStringLiteral("2010-3-9"))
                  .priority(3))
        .standardLabels()
        .label(QStringLiteral("Salt & Pepper"), 1003, QStringLiteral("&h00FABEBE"))
        .body();
}

class FilterAndKeysTest : public AppTest {
protected:
    // Wraps the list's row-count callback so each call adds one to reloads. The previous callback
    // is kept in count and still called, so the rows shown are unchanged.
    BasicListWindow* open(QByteArray body = listDocument())
    {
        w = openDocument(QStringLiteral("filter.tavlin"), body);
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        activate(w);
        // Count the reloads: each one asks the window for the number of rows once.
        auto count = w->MainList->ObjectNumberOfObjects;
        w->MainList->ObjectNumberOfObjects = [this, count] {
            ++reloads;
            return count();
        };
        return w;
    }
    // The editable part of the filter combo box, where the user types a search.
    QLineEdit* field() const { return w->Filter().SelectLabel->lineEdit(); }

    // No search reload is pending, and nothing queued brings one.
    void expectNoReloadFollows(int count)
    {
        // A pending timer or a queued event would add a reload after the test's last check.
        // Processing the queue once, then comparing the count, shows that none does.
        EXPECT_FALSE(w->Filter().ReloadTimer->isActive()) << "a search reload is still pending";
        QCoreApplication::processEvents();
        EXPECT_EQ(reloads, count);
    }

    BasicListWindow* w = nullptr;
    int reloads = 0;
};

// Separators come out as "-", so that a comparison shows the whole shape of a menu.
QStringList itemTexts(QMenu& menu)
{
    QStringList texts;
    for (QAction* a : menu.actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// Exact match on the displayed text, so names with an ampersand must be given doubled. Answers the
// first match, or null when none matches.
QAction* actionWithText(QMenu& menu, const QString& text)
{
    for (QAction* a : menu.actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

}

// Row 0 is "All Labels" and has no label. Every later row maps to the label one place before it:
// row 2 gives label list entry 1, Shopping.
TEST_F(FilterAndKeysTest, TheFilterRowsAreAllLabelsAndOneRowPerLabel)
{
    ASSERT_TRUE(open());
    QStringList rows;
    for (int i = 0; i < w->Filter().SelectLabel->count(); ++i)
        rows << w->Filter().SelectLabel->itemText(i);
    EXPECT_EQ(rows, (QStringList{"All Labels", "Personal To-Do", "Shopping", "Salt & Pepper"}));
    EXPECT_EQ(w->Filter().SelectLabelTag(0), nullptr);
    EXPECT_EQ(w->Filter().SelectLabelTag(2), w->Document->getLabelList().at(1));
    for (const LabelListItem::Ptr& label : w->Document->getLabelList())
        EXPECT_EQ(label->Target, static_cast<DocumentOwner*>(w));
}

// Choosing row 2 stores Shopping's "1002" in the document. It shows Butter, Bread and the empty
// new-item row after exactly one reload.
TEST_F(FilterAndKeysTest, ChoosingARowStoresTheFilterAndShowsItsItems)
{
    ASSERT_TRUE(open());
    reloads = 0;
    w->Filter().SelectLabel->setCurrentIndex(2);
    EXPECT_EQ(w->Document->GetValue("label", ""), QStringLiteral("1002"));
    EXPECT_EQ(Rows(w->MainList), (QStringList{"Butter", "Bread", QString()}));
    EXPECT_EQ(reloads, 1);
    expectNoReloadFollows(1);
}

// The search is typed as "BR" then "e". Matching ignores case, so "BRe" finds Bread; Brew beer
// would match too, but it is completed and hidden.
TEST_F(FilterAndKeysTest, TypingSearchesOnce300msAfterTheLastKey)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(w->Filter().ReloadTimer->interval(), 300);
    EXPECT_TRUE(w->Filter().ReloadTimer->isSingleShot());
    // A longer count for the test: however slow the machine, it cannot run out between keys.
    constexpr int count = 1000;
    w->Filter().ReloadTimer->setInterval(count);
    w->Filter().SelectLabel->setFocus();
    field()->selectAll();
    reloads = 0;
    QTest::keyClicks(field(), QStringLiteral("BR"));
    EXPECT_EQ(reloads, 0);
    ASSERT_TRUE(w->Filter().ReloadTimer->isActive());
    // Waits until half the count has passed, so the remaining-time check after the next key can
    // only hold if the key restarted the timer.
    ASSERT_TRUE(
        TestKit::waitUntil([&] { return w->Filter().ReloadTimer->remainingTime() <= count / 2; }));
    ASSERT_TRUE(w->Filter().ReloadTimer->isActive());
    QTest::keyClicks(field(), QStringLiteral("e"));
    EXPECT_GT(w->Filter().ReloadTimer->remainingTime(), count / 2) << "each key restarts the count";
    EXPECT_EQ(reloads, 0);
    QSignalSpy fired(w->Filter().ReloadTimer, &QTimer::timeout);
    // Allows five counts (5000 ms) for the single timeout before the reload is checked.
    ASSERT_TRUE(fired.wait(5 * count));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(Rows(w->MainList), (QStringList{"Bread", QString()}))
        << "completed items stay hidden";
    EXPECT_EQ(w->Document->GetValue("label", ""), QStringLiteral("0"))
        << "searching keeps the filter";
    expectNoReloadFollows(1);
}

// Return reloads at once, without waiting for the timer. "ry" finds Bread only through its memo
// "rye".
TEST_F(FilterAndKeysTest, ReturnSearchesAtOnceAndNothingFollows)
{
    ASSERT_TRUE(open());
    w->Filter().SelectLabel->setFocus();
    field()->selectAll();
    QTest::keyClicks(field(), QStringLiteral("ry"));
    reloads = 0;
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(Rows(w->MainList), (QStringList{"Bread", QString()})) << "the memo matches";
    EXPECT_EQ(w->Filter().SelectLabel->currentText(), QStringLiteral("ry"))
        << "Return does not pick a row";
    EXPECT_TRUE(w->Filter().mSelectLabelHasFocus);
    expectNoReloadFollows(1);
}

// With Shopping chosen, the search "dent" still finds Dentist under Personal To-Do, because a
// search is not limited to the chosen label.
TEST_F(FilterAndKeysTest, EscapeGoesBackToTheSelectedRow)
{
    ASSERT_TRUE(open());
    w->Filter().SelectLabel->setCurrentIndex(2);
    w->Filter().SelectLabel->setFocus();
    field()->selectAll();
    QTest::keyClicks(field(), QStringLiteral("dent"));
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(Rows(w->MainList), (QStringList{"Dentist", QString()}));
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_EQ(w->Filter().SelectLabel->currentText(), QStringLiteral("Shopping"));
    EXPECT_EQ(Rows(w->MainList), (QStringList{"Butter", "Bread", QString()}));
    EXPECT_TRUE(w->Filter().mSelectLabelHasFocus);
}

TEST_F(FilterAndKeysTest, TheViewFollowsTheFieldText)
{
    ASSERT_TRUE(open());
    struct Case {
        int row;
        const char* text;
        QStringList rows;
    };
    // A text equal to the chosen row's name, in any letter case, shows that label's items. Any
    // other text is searched in item values.
    const Case cases[] = {
        {2, "Shopping", {"Butter", "Bread", ""}},
        {2, "sHOPPING", {"Butter", "Bread", ""}}, // same text in another case: label view
        // Cleared: every open item, in the order of the filter chosen last.
        {2, "", {"Dentist", "Butter", "Bread", ""}},
        {0, "all labels", {"Bread", "Dentist", "Butter", ""}},
        {2, "Salt", {""}}, // a label's name is no item value
        {2, "Butter", {"Butter", ""}},
    };
    // The text is set and the list reloaded directly, so no timer or key handling takes part.
    for (const Case& c : cases) {
        w->Filter().SelectLabel->setCurrentIndex(c.row);
        w->Filter().SelectLabel->setEditText(QString::fromLatin1(c.text));
        w->MainList->reload();
        EXPECT_EQ(Rows(w->MainList), c.rows) << c.text;
    }
}

// Row 1 is Personal To-Do (1001), while the field says "Shopping". Because the text differs from
// row 1's name this is a search, and the new item takes 1001, not Shopping's 1002.
TEST_F(FilterAndKeysTest, ANewItemInASearchTakesTheFilterChosenLast)
{
    ASSERT_TRUE(open());
    w->Filter().SelectLabel->setCurrentIndex(1);
    w->Filter().SelectLabel->setEditText(QStringLiteral("Shopping"));
    w->MainList->reload();
    HTMLTag::Ptr item = w->DataSource().MainList_ObjectForNewValue(QStringLiteral("Floss"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetValue("label", ""), QStringLiteral("1001"));
    EXPECT_EQ(w->DataSource().MainList_ProvideSelectedLabel(), 1001);
}

// The list holds the focus first, so the field starts out unfocused. A press on the arrow part, 20
// pixels from the right edge, leaves it unfocused.
TEST_F(FilterAndKeysTest, AClickOnTheUnfocusedFieldOnlyFocusesIt)
{
    ASSERT_TRUE(open());
    w->MainList->setFocus();
    const int width = w->Filter().SelectLabel->width();
    EXPECT_FALSE(w->Filter().SelectLabel_MouseDown(width - 20, 5))
        << "the arrow part is the combo's";
    EXPECT_FALSE(w->Filter().mSelectLabelHasFocus);
    QTest::mouseClick(field(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_TRUE(w->Filter().mSelectLabelHasFocus);
    EXPECT_FALSE(w->Filter().SelectLabel_MouseDown(10, 5))
        << "a focused field takes its clicks itself";
}

// Letters, digits and most punctuation start typing in the list. Space, backtick, tilde and
// control characters do not. The focus is cleared before each key, so every case starts with the
// list unfocused.
TEST_F(FilterAndKeysTest, StartTypingKeysMoveTheFocusToTheList)
{
    ASSERT_TRUE(open());
    struct Case {
        QString key;
        bool moves;
    };
    const Case cases[] = {{"a", true}, {"Q", true},  {"7", true},  {"\\", true}, {"\"", true},
                          {"<", true}, {" ", false}, {"`", false}, {"~", false}, {"\x01", false}};
    for (const Case& c : cases) {
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        EXPECT_FALSE(w->Filter().Event_KeyDown(c.key));
        EXPECT_EQ(w->MainList->hasFocus(), c.moves) << c.key.toStdString();
    }
}

TEST_F(FilterAndKeysTest, SelectByTextIgnoresCaseAndTakesTheTopmostMatch)
{
    // The third label is renamed "All Labels", so rows 0 and 3 share that text; the topmost one,
    // row 0, must win.
    ASSERT_TRUE(open(QByteArray(listDocument()).replace("Salt & Pepper", "All Labels")));
    SearchableComboBox* box = w->Filter().SelectLabel;
    box->selectByText(QStringLiteral("shopping"));
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_EQ(w->Document->GetValue("label", ""), QStringLiteral("1002"));
    box->selectByText(QStringLiteral("all labels"));
    EXPECT_EQ(box->currentIndex(), 0);
    // A text that matches no row leaves both the chosen row and the typed text as they were, and
    // so does an empty text.
    box->setEditText(QStringLiteral("typed"));
    box->selectByText(QStringLiteral("nothing like it"));
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(box->currentText(), QStringLiteral("typed"));
    box->selectByText(QString());
    EXPECT_EQ(box->currentText(), QStringLiteral("typed"));
    // The selected row chosen again brings its text and its view back.
    box->selectByText(QStringLiteral("ALL LABELS"));
    EXPECT_EQ(box->currentText(), QStringLiteral("All Labels"));
    // A label selects itself in its window's filter.
    w->Document->getLabelList().at(0)->DoAction();
    EXPECT_EQ(box->currentIndex(), 1);
}

// Row 0 in the All Labels view is Bread. Cancelling leaves 4 rows: three open items and the
// new-item row.
TEST_F(FilterAndKeysTest, BackspaceDeletesTheSelectedItem)
{
    ASSERT_TRUE(open());
    w->MainList->setFocus();
    {
        ModalAnswerer answerer(QStringLiteral("Cancel"));
        w->MainList->SetListIndex(0);
        QTest::keyClick(w->MainList, Qt::Key_Backspace);
        EXPECT_EQ(answerer.texts(), QStringList{ListWindowCommands::DeleteConfirmationText()});
        EXPECT_EQ(w->MainList->ListCount(), 4);
        EXPECT_FALSE(w->MainList->IsEditing()) << "the key was taken";
    }
    {
        ModalAnswerer answerer(QStringLiteral("Delete"));
        // With Command (Control) held nothing is asked.
        QTest::keyClick(w->MainList, Qt::Key_Backspace, Qt::ControlModifier);
        EXPECT_TRUE(answerer.texts().isEmpty());
        EXPECT_EQ(Rows(w->MainList), (QStringList{"Dentist", "Butter", QString()}));
        // No row, or the new-item row: nothing happens and nothing is asked.
        w->MainList->SetListIndex(-1);
        // QChar(8) is the character Backspace sends. Answering false means the key was not taken,
        // since there was nothing to delete.
        EXPECT_FALSE(w->Commands().MainList_KeyDown(QString(QChar(8))));
        w->MainList->SetListIndex(w->MainList->ListCount() - 1);
        EXPECT_FALSE(w->Commands().MainList_KeyDown(QString(QChar(8))));
        EXPECT_TRUE(answerer.texts().isEmpty());
    }
}

TEST_F(FilterAndKeysTest, TheContextualMenuOffersDeleteLabelsAndClear)
{
    ASSERT_TRUE(open());
    QMenu menu;
    // Label entries are indented by five spaces, and an ampersand is doubled so it shows as
    // itself.
    EXPECT_FALSE(w->Commands().MainList_ConstructContextualMenu(&menu, 0, 0));
    EXPECT_EQ(itemTexts(menu),
              (QStringList{"Delete Item...", "-", "Edit Labels...", "     Personal To-Do",
                           "     Shopping", "     Salt && Pepper", "Clear Label"}));
    // A document with no labels: the menu has no label entries between Edit Labels... and Clear
    // Label.
    BasicListWindow* bare =
        openDocument(QStringLiteral("bare.tavlin"),
                     "<document_properties label=\"0\"><list lastrefnum=\"1000\">"
                     "<labels lastrefnum=\"1000\"></labels>");
    ASSERT_NE(bare, nullptr);
    QMenu plain;
    bare->Commands().MainList_ConstructContextualMenu(&plain, 0, 0);
    EXPECT_EQ(itemTexts(plain),
              (QStringList{"Delete Item...", "-", "Edit Labels...", "Clear Label"}));
}

TEST_F(FilterAndKeysTest, ContextualChoicesLabelAndClearTheSelectedItem)
{
    ASSERT_TRUE(open());
    // Row 0 of the Shopping view is Butter. Giving it Salt & Pepper (1003) drops it from this
    // view, leaving Bread.
    w->Filter().SelectLabel->setCurrentIndex(2); // Shopping: Butter, Bread
    QMenu menu;
    w->Commands().MainList_ConstructContextualMenu(&menu, 0, 0);
    w->MainList->SetListIndex(0);
    HTMLTag::Ptr butter = w->MainList->getObjectAtIndex(0);
    EXPECT_TRUE(
        w->Commands().MainList_ContextualMenuAction(actionWithText(menu, "     Salt && Pepper")));
    EXPECT_EQ(butter->GetValue("label", ""), QStringLiteral("1003"));
    EXPECT_EQ(Rows(w->MainList), (QStringList{"Bread", QString()})) << "it leaves the view";

    w->Filter().SelectLabel->setCurrentIndex(0);
    w->MainList->SetListIndex(0);
    HTMLTag::Ptr first = w->MainList->getObjectAtIndex(0);
    EXPECT_TRUE(w->Commands().MainList_ContextualMenuAction(actionWithText(menu, "Clear Label")));
    EXPECT_EQ(first->GetValue("label", ""), QStringLiteral("0"));
    EXPECT_EQ(w->MainList->getObjectAtIndex(0), first) << "it keeps its place";
    // Once cleared, the item reports no color of its own: useColor turns false.
    bool useColor = true;
    w->DataSource().MainList_ObjectColorForText(first, useColor);
    EXPECT_FALSE(useColor);

    // Nothing selected: nothing to change, and no alert for Delete Item....
    ModalAnswerer answerer(QStringLiteral("Delete"));
    // Both actions are taken with no row selected, yet they change nothing and show no alert.
    w->MainList->SetListIndex(-1);
    EXPECT_TRUE(w->Commands().MainList_ContextualMenuAction(actionWithText(menu, "Clear Label")));
    EXPECT_TRUE(
        w->Commands().MainList_ContextualMenuAction(actionWithText(menu, "Delete Item...")));
    EXPECT_TRUE(answerer.texts().isEmpty());
    // With an item selected it asks, also with Control held (which only the Delete key obeys).
    w->MainList->SetListIndex(0);
    // The key press makes BypassConfirmationKey report Control as held. It is released afterwards
    // so later steps do not see it held.
    QTest::keyPress(w, Qt::Key_Control, Qt::ControlModifier);
    ASSERT_TRUE(MiscTools::BypassConfirmationKey());
    EXPECT_TRUE(
        w->Commands().MainList_ContextualMenuAction(actionWithText(menu, "Delete Item...")));
    QTest::keyRelease(w, Qt::Key_Control, Qt::NoModifier);
    // One question even with Control held: unlike the Delete key, the menu item always asks, and
    // the answer Delete marks the item deleted.
    EXPECT_EQ(answerer.texts().size(), 1);
    EXPECT_TRUE(first->MarkAsDeleted);
}

// The list asks its window for "Get Info..." (Tab out of a title); the window hands the selected
// item, or nothing, to the info window together with its list.
TEST_F(FilterAndKeysTest, GetInfoShowsTheSelectedItemInTheInfoWindow)
{
    // Records each item and list passed to setup, so the test can check what the window handed
    // over.
    struct FakeInfo : InfoWindowLink {
        QWidget widget;
        std::vector<std::pair<HTMLTag::Ptr, ToDoListBox*>> shown;
        void setup(const HTMLTag::Ptr& item, ToDoListBox* list) override
        {
            shown.emplace_back(item, list);
        }
        void setMemoFieldForEditing() override {}
        void setDontFightClose(bool) override {}
        QWidget* infoWidget() override { return &widget; }
    } info;
    // The application's services, but for the info window.
    struct FakeInfoServices : ListWindowServices {
        std::shared_ptr<ListWindowServices> app;
        InfoWindowLink* fake = nullptr;
        RPreferences* Preferences() override { return app->Preferences(); }
        InfoWindowLink* InfoWindow() override { return fake; }
        void EditLabels(QWidget* window, const DocumentPtr& document,
                        std::function<void()> closed) override
        {
            app->EditLabels(window, document, std::move(closed));
        }
        DocumentOwner::RemoveLabelAnswer RemoveLabel(QWidget* window, int count) override
        {
            return app->RemoveLabel(window, count);
        }
        void Print(QWidget* window, const DocumentPtr& document,
                   const QMap<int32_t, HTMLTag::Ptr>& rows,
                   const QList<LabelListItem::Ptr>& labels) override
        {
            app->Print(window, document, rows, labels);
        }
    };
    auto services = std::make_shared<FakeInfoServices>();
    services->app = App()->WindowServices;
    services->fake = &info;
    // The fake services are swapped in only while the window is made, then put back at once. The
    // result is kept aside so the restore runs before an ASSERT can leave the test.
    App()->WindowServices = services;
    const bool opened = open() != nullptr;
    App()->WindowServices = services->app;
    ASSERT_TRUE(opened);
    w->Filter().SelectLabel->setCurrentIndex(2); // Shopping: Butter, Bread
    const HTMLTag::Ptr bread = w->MainList->getObjectAtIndex(1);
    ASSERT_NE(bread, nullptr);
    ASSERT_EQ(bread->GetValue("title", ""), QStringLiteral("Bread"));
    QAction getInfo(QStringLiteral("Get Info..."));
    // Row 1 under Shopping is Bread. With no row selected (-1), the info window gets a null item,
    // still together with the main list.
    const std::pair<int, HTMLTag::Ptr> cases[] = {{1, bread}, {-1, nullptr}};
    for (const auto& [row, item] : cases) {
        SCOPED_TRACE(row);
        w->MainList->SetListIndex(row);
        info.shown.clear();
        EXPECT_TRUE(w->Commands().MainList_ContextualMenuAction(&getInfo));
        ASSERT_EQ(info.shown.size(), 1u);
        EXPECT_EQ(info.shown[0].first, item);
        EXPECT_EQ(info.shown[0].second, w->MainList);
    }
}

// The field text equals the Shopping row, but row 0 stays chosen. So it is a search, the stored
// filter stays "0", and only the new-item row is left.
TEST_F(FilterAndKeysTest, TypedTextThatNamesARowStaysASearch)
{
    ASSERT_TRUE(open());
    w->Filter().SelectLabel->setFocus();
    field()->selectAll();
    QTest::keyClicks(field(), QStringLiteral("Shopping"));
    QTest::keyClick(field(), Qt::Key_Return);
    w->MainList->setFocus(); // the field loses the focus
    EXPECT_EQ(w->Filter().SelectLabel->currentIndex(), 0);
    EXPECT_EQ(w->Filter().SelectLabel->currentText(), QStringLiteral("Shopping"));
    EXPECT_EQ(w->Document->GetValue("label", ""), QStringLiteral("0"));
    EXPECT_EQ(Rows(w->MainList), QStringList{QString()}) << "no item value holds the text";
}

// Long label names are shortened to about 40 characters with "…" in the item menu, which
// keeps its usual width; each entry still gives its own label, also where two names begin
// alike.
TEST_F(FilterAndKeysTest, TheItemMenuShortensLongLabelNames)
{
    const QChar ellipsis(0x2026);
    // The stem is the 39-character phrase repeated 8 times (312 characters). Both long names share
    // their first 39 characters, so both entries show the same text.
    const QByteArray stem = QByteArray("Things to do around the house & garden ").repeated(8);
    const QByteArray body =
        DocumentBuilder()
            .title(QStringLiteral("Long"))
            .showCompleted(false)
            .item(DocumentItem(1001, QStringLiteral("Bread")))
            .label(QString::fromUtf8(stem + "first"), 1001, QStringLiteral("&h00BEBEFA"))
            .label(QString::fromUtf8(stem + "second"), 1002, QStringLiteral("&h00BEFABE"))
            .label(QStringLiteral("Shopping"), 1003, QStringLiteral("&h00FABEBE"))
            .body();
    ASSERT_TRUE(open(body));
    QMenu menu;
    w->Commands().MainList_ConstructContextualMenu(&menu, 0, 0);
    const QStringList texts = itemTexts(menu);
    // Seven entries: Delete Item..., separator, Edit Labels..., the two long names, Shopping and
    // Clear Label.
    ASSERT_EQ(texts.size(), 7) << qPrintable(texts.join(QLatin1Char('|')));
    // 39 characters of the name and "…"; "&" shows as itself.
    const QString shortened =
        QStringLiteral("     Things to do around the house && garden ") + ellipsis;
    EXPECT_EQ(texts.at(3), shortened);
    EXPECT_EQ(texts.at(4), shortened);
    EXPECT_EQ(texts.at(5), QStringLiteral("     Shopping"));
    QMenu shortMenu;
    shortMenu.addAction(QStringLiteral("     Things to do around the house && garden"));
    // The menu may be at most 40 pixels wider than one holding only the 39-character shortened
    // name.
    EXPECT_LE(menu.sizeHint().width(), shortMenu.sizeHint().width() + 40);

    w->MainList->SetListIndex(0);
    HTMLTag::Ptr bread = w->MainList->getObjectAtIndex(0);
    ASSERT_NE(bread, nullptr);
    // The entries look the same but act by position: entry 4 gives 1002, entry 3 gives 1001.
    EXPECT_TRUE(w->Commands().MainList_ContextualMenuAction(menu.actions().at(4)));
    EXPECT_EQ(bread->GetValue("label", ""), QStringLiteral("1002"));
    w->MainList->SetListIndex(0);
    EXPECT_TRUE(w->Commands().MainList_ContextualMenuAction(menu.actions().at(3)));
    EXPECT_EQ(bread->GetValue("label", ""), QStringLiteral("1001"));

    // The "Show:" field's rows are shortened alike, its popup keeps a usual width, and a row
    // is still found by its label's whole name.
    ASSERT_EQ(w->Filter().SelectLabel->count(), 4);
    // Combo rows show a single ampersand, since they have no mnemonics to escape.
    EXPECT_EQ(w->Filter().SelectLabel->itemText(1),
              QStringLiteral("Things to do around the house & garden ") + ellipsis);
    w->Filter().SelectLabel->showPopup();
    QWidget* popup = w->Filter().SelectLabel->view()->window();
    ASSERT_TRUE(TestKit::waitUntil([&] { return popup->isVisible(); }));
    EXPECT_LT(popup->width(), 500);
    w->Filter().SelectLabel->hidePopup();
    w->selectLabelByText(QString::fromUtf8(stem) + QStringLiteral("first"));
    EXPECT_EQ(w->Filter().SelectLabel->currentIndex(), 1);
    // Bread now carries 1001 from the entry chosen above, so the "first" label shows it and the
    // "second" label shows only the new-item row.
    EXPECT_EQ(Rows(w->MainList), (QStringList{"Bread", QString()}));
    w->selectLabelByText(QString::fromUtf8(stem) + QStringLiteral("second"));
    EXPECT_EQ(w->Filter().SelectLabel->currentIndex(), 2);
    EXPECT_EQ(Rows(w->MainList), (QStringList{QString()}));
}

// Names that differ only in their spaces or letter case are different labels: each entry
// gives its own.
TEST_F(FilterAndKeysTest, EachLabelEntryGivesItsOwnLabelWhateverItsSpaces)
{
    // Four labels whose names differ only by a trailing space, a leading space or letter case.
    const QByteArray body = DocumentBuilder()
                                .title(QStringLiteral("Spaces"))
                                .item(DocumentItem(1001, QStringLiteral("Report")))
                                .label(QStringLiteral("Work "), 1001, QStringLiteral("&h00BEBEFA"))
                                .label(QStringLiteral("Work"), 1002, QStringLiteral("&h00BEFABE"))
                                .label(QStringLiteral(" Work"), 1003, QStringLiteral("&h00FABEBE"))
                                .label(QStringLiteral("WORK"), 1004, QStringLiteral("&h00FABEBE"))
                                .body();
    ASSERT_TRUE(open(body));
    QMenu menu;
    w->Commands().MainList_ConstructContextualMenu(&menu, 0, 0);
    const struct {
        const char* entry;
        const char* label;
    } cases[] = {{"     Work ", "1001"},
                 {"     Work", "1002"},
                 {"      Work", "1003"},
                 {"     WORK", "1004"},
                 {"     Work ", "1001"}};
    for (const auto& c : cases) {
        w->MainList->SetListIndex(0);
        HTMLTag::Ptr report = w->MainList->getObjectAtIndex(0);
        ASSERT_NE(report, nullptr);
        QAction* entry = actionWithText(menu, QString::fromUtf8(c.entry));
        ASSERT_NE(entry, nullptr) << c.entry;
        EXPECT_TRUE(w->Commands().MainList_ContextualMenuAction(entry));
        EXPECT_EQ(report->GetValue("label", ""), QString::fromUtf8(c.label)) << c.entry;
    }
}
