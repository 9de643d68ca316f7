// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader learns of the main window, read through QAccessible.
#include "AccessibleEvents.h"
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "controls/QZListBox.h"
#include "controls/QZToolbar.h"
#include "help/AboutWindow.h"
#include "help/HelpWindow.h"
#include "help/QZAboutBoxKit.h"
#include "document/TavlinPortableFormatKeys.h"
#include "listwindow/InfoWindow.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <functional>
#include <tuple>

using namespace AppTestKit;

namespace {

// The fixture's document: one item, so its list shows two rows, the item and the new-item row
// below it.
QByteArray oneItem()
{
    return DocumentBuilder()
        .title(QStringLiteral("Heard"))
        .item(DocumentItem(1001, QStringLiteral("Call Anna")))
        .body();
}

// Milk carries label 1001, which the label line names Shopping; Call Anna has a priority and no
// label; with the new-item row the list shows three rows.
QByteArray labelledDocument()
{
    return DocumentBuilder()
        .title(QStringLiteral("Labelled"))
        .item(DocumentItem(1001, QStringLiteral("Milk")).label(1001))
        .item(DocumentItem(1002, QStringLiteral("Call Anna")).priority(1))
        .label(QStringLiteral("Shopping"), 1001, QStringLiteral("&h00BEFABE"))
        .body();
}

// One item done and shown, so that both of its dates have a text.
QByteArray doneItem()
{
    // showCompleted keeps the done item among the shown rows, so row 0 can be selected and its
    // info opened.
    return DocumentBuilder()
        .title(QStringLiteral("Done"))
        .showCompleted(true)
        .item(DocumentItem(1001, QStringLiteral("Post the parcel"))
                  .completed(QStringLiteral("2010-3-8")))
        .body();
}

// The notices of these kinds about rows of the list, in a fixed order.
std::vector<Heard> heardOf(const QList<QAccessible::Event>& types, QObject* list)
{
    std::vector<Heard> heard;
    // Keeps only the recorded notices of the asked kinds whose parent is the list, as type, row
    // and name.
    for (const AccessibleEvents::Event& e : AccessibleEvents::events()) {
        if (types.contains(e.type) && e.parent == list)
            heard.push_back({e.type, e.row, e.name});
    }
    // Notices arrive in whatever order the widgets send them; sorting by kind, then row, fixes the
    // order compared, e.g. ObjectCreated sorts before NameChanged because Qt gives it the smaller
    // enum value.
    std::sort(heard.begin(), heard.end(), [](const Heard& a, const Heard& b) {
        return std::tie(a.type, a.row) < std::tie(b.type, b.row);
    });
    return heard;
}

class AccessibilityTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Every test starts with heard.tavlin open on the one-item document and its window active;
        // w stays that window even when a test opens another.
        w = openDocument(QStringLiteral("heard.tavlin"), oneItem());
        ASSERT_NE(w, nullptr);
        activate(w);
    }

    static QAccessibleInterface* of(QObject* object)
    {
        // Null when Qt has no interface for the object, which is why each caller asserts it before
        // use.
        return QAccessible::queryAccessibleInterface(object);
    }

    BasicListWindow* w = nullptr;
};

}

TEST_F(AccessibilityTest, TheFilterFieldIsNamedByItsCaptionNotItsText)
{
    // The text field that takes the typing is named "Show:" whatever it holds.
    QAccessibleInterface* edit = of(w->Filter().SelectLabel->lineEdit());
    ASSERT_NE(edit, nullptr);
    // setEditText puts the text in the combo's line edit, so both interfaces read it back as their
    // value.
    w->Filter().SelectLabel->setEditText(QStringLiteral("bread"));
    EXPECT_EQ(edit->text(QAccessible::Name), QStringLiteral("Show:"));
    EXPECT_EQ(edit->text(QAccessible::Value), QStringLiteral("bread"));
    // The combo box too: what it holds is its value, never its name.
    // On Linux Qt names a combo box by its text and leaves the naming to the caption that
    // labels it.
    QAccessibleInterface* combo = of(w->Filter().SelectLabel);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->role(), QAccessible::ComboBox);
    EXPECT_EQ(combo->text(QAccessible::Name), QStringLiteral("Show:"));
    EXPECT_EQ(combo->text(QAccessible::Value), QStringLiteral("bread"));
    // Index 0 is the entry read back as All Labels; choosing it changes the value but not the
    // name.
    w->Filter().SelectLabel->setCurrentIndex(0);
    EXPECT_EQ(combo->text(QAccessible::Name), QStringLiteral("Show:"));
    EXPECT_EQ(combo->text(QAccessible::Value), QStringLiteral("All Labels"));
    EXPECT_TRUE(combo->actionInterface() != nullptr
                && combo->actionInterface()->actionNames().contains(
                    QAccessibleActionInterface::showMenuAction()));
    // The combo's second child must be the very interface of its line edit, not another object.
    ASSERT_EQ(combo->childCount(), 2);
    EXPECT_EQ(combo->child(1), edit);
    bool labelled = false;
    // Passes when any Label relation comes from an object named Show:, the caption beside the
    // combo.
    for (const auto& relation : combo->relations(QAccessible::Label))
        labelled |= relation.first->text(QAccessible::Name) == QLatin1String("Show:");
    EXPECT_TRUE(labelled);
}

TEST_F(AccessibilityTest, TheListAndItsRowsSayWhatTheyAre)
{
    QAccessibleInterface* list = of(w->MainList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("To-do list"));
    QAccessibleTableInterface* table = list->tableInterface();
    ASSERT_NE(table, nullptr);
    // One item plus the new-item row.
    ASSERT_EQ(table->rowCount(), 2);
    QAccessibleInterface* item = table->cellAt(0, 0);
    QAccessibleInterface* newItem = table->cellAt(1, 0);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(newItem, nullptr);
    EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("Call Anna"));
    // A real item offers a tick box, unticked here; the new-item row below offers none.
    EXPECT_TRUE(item->state().checkable);
    EXPECT_FALSE(item->state().checked);
    EXPECT_EQ(newItem->text(QAccessible::Name), ToDoListBox::NewItemAccessibleText());
    EXPECT_FALSE(newItem->state().checkable);
}

TEST_F(AccessibilityTest, TheToolbarItemsAreButtonsThatCanBePressed)
{
    QAccessibleInterface* bar = of(w->MainToolbar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::ToolBar);
    EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("Toolbar"));
    // The five items, in the order of the names below.
    ASSERT_EQ(bar->childCount(), 5);
    const QStringList names = {"New Item", "Get Info", "Delete Item", "Edit Labels", "Print List"};
    for (int i = 0; i < bar->childCount(); ++i) {
        QAccessibleInterface* button = bar->child(i);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_EQ(button->text(QAccessible::Name), names[i]);
        EXPECT_EQ(button->parent(), bar);
        EXPECT_EQ(bar->indexOfChild(button), i);
        // Asking twice for child i returns the same pointer, so a screen reader sees one object
        // per item.
        EXPECT_EQ(bar->child(i), button) << "one interface per item";
        // Each button lies inside the toolbar, where a click would reach it.
        const QRect r = button->rect();
        EXPECT_TRUE(bar->rect().contains(r));
        // Hit-testing the centre of the button's rectangle leads back to the very same interface.
        EXPECT_EQ(bar->childAt(r.center().x(), r.center().y()), button);
    }
    // Child 1 is Get Info; besides its name it carries a description.
    EXPECT_EQ(bar->child(1)->text(QAccessible::Description), QStringLiteral("View and edit memo."));

    // Delete Item is disabled without a selected item and has nothing to do then.
    w->MainList->SetListIndex(-1);
    // With index -1 nothing is selected; validateItems brings the buttons' enabled states up to
    // date before they are read.
    w->MainToolbar->validateItems();
    QAccessibleInterface* remove = bar->child(2);
    EXPECT_TRUE(remove->state().disabled);
    ASSERT_NE(remove->actionInterface(), nullptr);
    // A disabled button still has an action interface, but it lists no actions.
    EXPECT_TRUE(remove->actionInterface()->actionNames().isEmpty());

    // New Item pressed through its action opens the new-item row as a click does.
    QAccessibleInterface* add = bar->child(0);
    EXPECT_FALSE(add->state().disabled);
    ASSERT_EQ(add->actionInterface()->actionNames(),
              QStringList{QAccessibleActionInterface::pressAction()});
    // Pressing through the accessible action must behave like a click: editing starts on the last
    // row, the new-item row.
    add->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(w->MainList->IsEditing());
    EXPECT_EQ(w->MainList->ListIndex(), w->MainList->ListCount() - 1);
}

TEST_F(AccessibilityTest, TheFloatingWindowsAreWindowsNamedByTheirTitles)
{
    struct Case {
        const char* name;
        std::function<QWidget*()> open;
    };
    // Each case opens its window in its own way; the About box is opened by the application's
    // About action and then fetched from QZAboutBoxKit.
    const Case cases[] = {
        {"info", [] { return static_cast<QWidget*>(InfoWindow(App()->Preferences.get())); }},
        {"help", [] { return static_cast<QWidget*>(HelpWindow(App()->Preferences.get())); }},
        {"about",
         [] {
             App()->AppleAbout_Action();
             return static_cast<QWidget*>(QZAboutBoxKit::QZAboutBoxWindow());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* window = c.open();
        ASSERT_NE(window, nullptr);
        QAccessibleInterface* iface = of(window);
        ASSERT_NE(iface, nullptr);
        // Either role is accepted, since a top-level window may be reported as a dialog.
        EXPECT_TRUE(iface->role() == QAccessible::Window || iface->role() == QAccessible::Dialog)
            << "role " << iface->role();
        // The title must not be empty, so the name check below cannot pass on two empty strings.
        EXPECT_FALSE(window->windowTitle().isEmpty());
        EXPECT_EQ(iface->text(QAccessible::Name), window->windowTitle());
    }
}

TEST_F(AccessibilityTest, ARowsToggleActionTicksItsItemAsAClickOnTheBoxDoes)
{
    BasicListWindow* labelled = openDocument(QStringLiteral("labelled.tavlin"), labelledDocument());
    ASSERT_NE(labelled, nullptr);
    activate(labelled);
    ToDoListBox* list = labelled->MainList;
    list->setFocus();
    QAccessibleTableInterface* table = of(list)->tableInterface();
    ASSERT_NE(table, nullptr);
    // Milk, Call Anna and the new-item row.
    ASSERT_EQ(table->rowCount(), 3);
    // Ticking writes today's date, in the document's date text, as the item's completed value.
    const QString today = TavlinPortableFormatKeys::DateToString(Platform::CurrentDateTime());
    const HTMLTag::Ptr milk = list->getObjectAtIndex(0);
    ASSERT_NE(milk, nullptr);
    // The first pass ticks Milk and the second unticks it, so each pass expects the row to start
    // in the opposite state and the completed value to end as today's date or empty.
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked);
        QAccessibleInterface* row = table->cellAt(0, 0);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->state().checkable);
        EXPECT_EQ(row->state().checked, !ticked);
        QAccessibleActionInterface* actions = row->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        actions->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(list->CellCheck(0), ticked);
        EXPECT_EQ(milk->GetValue("completed", ""), ticked ? today : QString());
        EXPECT_EQ(table->cellAt(0, 0)->state().checked, ticked);
        // The toggle reaches only its own row; Call Anna stays unticked.
        EXPECT_FALSE(list->CellCheck(1));
    }
    // The new-item row has no box to tick.
    QAccessibleInterface* newItem = table->cellAt(2, 0);
    ASSERT_NE(newItem, nullptr);
    EXPECT_FALSE(newItem->state().checkable);
    // The new-item row may have no action interface at all; if it has one, toggle is not offered,
    // and doing it anyway must change nothing, which the row texts below confirm.
    if (QAccessibleActionInterface* actions = newItem->actionInterface()) {
        EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        actions->doAction(QAccessibleActionInterface::toggleAction());
    }
    // The new-item row reads as an empty text.
    EXPECT_EQ(Rows(list), (QStringList{"Milk", "Call Anna", QString()}));

    // The tick is written with the document.
    table->cellAt(1, 0)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    // Call Anna was just ticked; closing the window writes the document to disk, where the next
    // lines read it back.
    labelled->close();
    Settle();
    const QByteArray file = TestKit::readBytes(path(QStringLiteral("labelled.tavlin")));
    // The item's attributes in their written order: no label is written as 0, and completed holds
    // today's date text.
    EXPECT_TRUE(file.contains("title=\"Call Anna\" label=\"0\" memo=\"\" created=\"2010-3-7\" "
                              "completed=\""
                              + today.toUtf8() + "\""))
        << file.constData();
}

TEST_F(AccessibilityTest, EachRowsDescriptionNamesItsLabel)
{
    BasicListWindow* labelled = openDocument(QStringLiteral("labelled.tavlin"), labelledDocument());
    ASSERT_NE(labelled, nullptr);
    QAccessibleTableInterface* table = of(labelled->MainList)->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("Milk"));
    // A labelled row's description names its label, an unlabelled one says it has none, and the
    // new-item row has no description.
    EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Description),
              QStringLiteral("Label: Shopping"));
    EXPECT_EQ(table->cellAt(1, 0)->text(QAccessible::Description), QStringLiteral("No label"));
    EXPECT_EQ(table->cellAt(2, 0)->text(QAccessible::Description), QString());
    // A renamed label is read at once.
    labelled->Commands().getLabelList().at(0)->setText(QStringLiteral("Groceries"));
    EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Description),
              QStringLiteral("Label: Groceries"));
}

TEST_F(AccessibilityTest, TheInfoWindowsFieldsAreNamedByTheirCaptions)
{
    // Row 0 is Call Anna, the only item; Get Info opens the window that OpenInfoWindow then finds.
    w->MainList->SetListIndex(0);
    w->Commands().DoGetInfo();
    class InfoWindow* info = OpenInfoWindow();
    ASSERT_NE(info, nullptr);
    const std::pair<QWidget*, QString> fields[] = {
        {info->EditTitle, QStringLiteral("Item:")},
        {info->EditMemo, QStringLiteral("Memo:")},
    };
    for (const auto& [field, name] : fields) {
        SCOPED_TRACE(name.toStdString());
        QAccessibleInterface* iface = of(field);
        ASSERT_NE(iface, nullptr);
        // Each field's name is the caption beside it, not its content; the title's content is its
        // value instead.
        EXPECT_EQ(iface->text(QAccessible::Name), name);
    }
    EXPECT_EQ(of(info->EditTitle)->text(QAccessible::Value), QStringLiteral("Call Anna"));
}

TEST_F(AccessibilityTest, EachInfoDateIsAReadOnlyFieldNamedByItsCaption)
{
    BasicListWindow* done = openDocument(QStringLiteral("done.tavlin"), doneItem());
    ASSERT_NE(done, nullptr);
    done->MainList->SetListIndex(0);
    done->Commands().DoGetInfo();
    class InfoWindow* info = OpenInfoWindow();
    ASSERT_NE(info, nullptr);
    const std::pair<QLabel*, QString> dates[] = {
        {info->CreatedOnDate, QStringLiteral("Created Date:")},
        {info->CompletedOnDate, QStringLiteral("Completed On:")},
    };
    for (const auto& [date, name] : dates) {
        SCOPED_TRACE(name.toStdString());
        QAccessibleInterface* iface = of(date);
        ASSERT_NE(iface, nullptr);
        // The dates are QLabels, yet each must read as read-only editable text whose value, and
        // whose whole text through the text interface, match the label's text.
        EXPECT_EQ(iface->role(), QAccessible::EditableText);
        EXPECT_EQ(iface->text(QAccessible::Name), name);
        EXPECT_TRUE(iface->state().readOnly);
        EXPECT_EQ(iface->text(QAccessible::Value), date->text());
        ASSERT_NE(iface->textInterface(), nullptr);
        EXPECT_EQ(iface->textInterface()->text(0, iface->textInterface()->characterCount()),
                  date->text());
        // Found among the window's objects, not only by reading the screen.
        EXPECT_GE(of(info)->indexOfChild(iface), 0);
    }
    // Both dates have a text, so the comparisons above were not made between empty strings.
    EXPECT_FALSE(info->CreatedOnDate->text().isEmpty());
    EXPECT_FALSE(info->CompletedOnDate->text().isEmpty());
}

TEST_F(AccessibilityTest, TheHelpWindowsTopicsAndTextAreNamed)
{
    class HelpWindow* help = HelpWindow(App()->Preferences.get());
    ASSERT_NE(help, nullptr);
    const std::pair<QWidget*, QString> parts[] = {
        {help->TopicList, QStringLiteral("Topics")},
        {help->MainText, QStringLiteral("Help text")},
    };
    for (const auto& [part, name] : parts) {
        SCOPED_TRACE(name.toStdString());
        QAccessibleInterface* iface = of(part);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), name);
    }
    // The topic list is read as a list holding more than one topic.
    EXPECT_EQ(of(help->TopicList)->role(), QAccessible::List);
    EXPECT_GT(of(help->TopicList)->childCount(), 1);
}

TEST_F(AccessibilityTest, WalkingAndTickingTheListIsHeard)
{
    BasicListWindow* labelled = openDocument(QStringLiteral("labelled.tavlin"), labelledDocument());
    ASSERT_NE(labelled, nullptr);
    activate(labelled);
    ToDoListBox* list = labelled->MainList;
    list->setFocus();
    // Key clicks go to the focused widget, so the test waits until the list really has focus.
    ASSERT_TRUE(TestKit::waitUntil([&] { return list->hasFocus(); }));
    const QString milk = QStringLiteral("Milk");
    const QString anna = QStringLiteral("Call Anna");
    const QString newItem = ToDoListBox::NewItemAccessibleText();
    // Builds an action that clicks key k on the list, for the cases below.
    const auto key = [list](Qt::Key k) { return [list, k] { QTest::keyClick(list, k); }; };
    struct Case {
        const char* what;
        int from;
        std::function<void()> act;
        std::vector<Heard> heard;
    };
    // Each case gives the row selected before, the act, and the notices expected once sorted; End
    // from Milk stops at Call Anna, the last item, while Down from Call Anna reaches the new-item
    // row.
    const Case cases[] = {
        {"Down",
         0,
         key(Qt::Key_Down),
         {{QAccessible::Focus, 1, anna},
          {QAccessible::SelectionAdd, 1, anna},
          {QAccessible::SelectionRemove, 0, milk}}},
        {"Up",
         1,
         key(Qt::Key_Up),
         {{QAccessible::Focus, 0, milk},
          {QAccessible::SelectionAdd, 0, milk},
          {QAccessible::SelectionRemove, 1, anna}}},
        {"Home",
         1,
         key(Qt::Key_Home),
         {{QAccessible::Focus, 0, milk},
          {QAccessible::SelectionAdd, 0, milk},
          {QAccessible::SelectionRemove, 1, anna}}},
        {"End",
         0,
         key(Qt::Key_End),
         {{QAccessible::Focus, 1, anna},
          {QAccessible::SelectionAdd, 1, anna},
          {QAccessible::SelectionRemove, 0, milk}}},
        {"Down to the new-item row",
         1,
         key(Qt::Key_Down),
         {{QAccessible::Focus, 2, newItem},
          {QAccessible::SelectionAdd, 2, newItem},
          {QAccessible::SelectionRemove, 1, anna}}},
        {"a click",
         0,
         [list] {
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->CellRect(1, 0).center());
         },
         {{QAccessible::Focus, 1, anna},
          {QAccessible::SelectionAdd, 1, anna},
          {QAccessible::SelectionRemove, 0, milk}}},
        // The rows are made anew; selecting one again is heard as a move to it.
        {"a reload that selects again",
         1,
         [list] {
             // Unlike the other moves, this one expects no SelectionRemove.
             list->reload();
             list->SetListIndex(1);
         },
         {{QAccessible::Focus, 1, anna}, {QAccessible::SelectionAdd, 1, anna}}},
        // Last: the ticked item leaves the view at the next reload.
        {"Space", 0, key(Qt::Key_Space), {{QAccessible::StateChanged, 0, milk}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The starting row is chosen before listening begins, so the notices of that move are not
        // among those compared.
        list->SetListIndex(c.from);
        ASSERT_TRUE(list->hasFocus());
        AccessibleEvents listening;
        c.act();
        EXPECT_EQ(heardOf({QAccessible::Focus, QAccessible::SelectionAdd,
                           QAccessible::SelectionRemove, QAccessible::StateChanged},
                          list),
                  c.heard);
    }
    // The tick is the row's checked state.
    EXPECT_TRUE(of(list)->child(0)->state().checked);
}

TEST_F(AccessibilityTest, RenamedAndNewRowsOfTheListAreHeard)
{
    ToDoListBox* list = w->MainList;
    list->setFocus();
    AccessibleEvents listening;
    // The item is renamed in place and the new text is taken on Return; the only notice expected
    // is a name change on row 0.
    list->EditCell(0);
    ASSERT_NE(list->ActiveCell(), nullptr);
    list->ActiveCell()->setText(QStringLiteral("Call Anna at six"));
    QTest::keyClick(list->ActiveCell(), Qt::Key_Return);
    ASSERT_FALSE(list->IsEditing());
    EXPECT_EQ(
        heardOf({QAccessible::NameChanged}, list),
        (std::vector<Heard>{{QAccessible::NameChanged, 0, QStringLiteral("Call Anna at six")}}));

    // Drops the rename's notices so that only the next edit's are compared.
    AccessibleEvents::events().clear();
    // Row 1 is the new-item row of the one-item document; typing into it and pressing Return makes
    // it an item.
    list->EditCell(1);
    ASSERT_NE(list->ActiveCell(), nullptr);
    list->ActiveCell()->setText(QStringLiteral("Post the parcel"));
    QTest::keyClick(list->ActiveCell(), Qt::Key_Return);
    ASSERT_EQ(Rows(list), (QStringList{"Call Anna at six", "Post the parcel", QString()}));
    // The new-item row became the item, and a new-item row came below it.
    EXPECT_EQ(
        heardOf({QAccessible::NameChanged, QAccessible::ObjectCreated}, list),
        (std::vector<Heard>{{QAccessible::ObjectCreated, 2, ToDoListBox::NewItemAccessibleText()},
                            {QAccessible::NameChanged, 1, QStringLiteral("Post the parcel")}}));
}
