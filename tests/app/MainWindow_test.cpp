// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "controls/QZToolbar.h"
#include "controls/QZToolbarItem.h"

#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionViewItem>

using namespace AppTestKit;

namespace {

// Five items: "Groceries" and "Bread" (Shopping), "Dentist" (no label), "Old task" (a label
// that no longer exists, completed) and "Gift" (Personal To-Do).
QByteArray fourItems()
{
    return DocumentBuilder()
        .title(QStringLiteral("Home"))
        .showCompleted(false)
        .item(
            DocumentItem(1001, QStringLiteral("Groceries")).label(1002).priority(2).locpriority(1))
        .item(DocumentItem(1002, QStringLiteral("Dentist")))
        .item(DocumentItem(1003, QStringLiteral("Old task"))
                  .label(1099)
                  .completed(QStringLiteral("2010-3-8"))
                  .priority(1))
        .item(DocumentItem(1004, QStringLiteral("Gift")).label(1001).priority(3))
        .item(DocumentItem(1005, QStringLiteral("Bread")).label(1002).priority(4))
        .standardLabels()
        .body();
}

// Works on a copy because the body arrives by const reference; QByteArray::replace changes every
// occurrence of from, and when from is absent the body comes back unchanged, so the test then runs
// on fourItems() as it is.
QByteArray withRoot(const QByteArray& body, const QByteArray& from, const QByteArray& to)
{
    QByteArray copy = body;
    return copy.replace(from, to);
}

class MainWindowTest : public AppTest {
protected:
    // Uses EXPECT_NE rather than ASSERT_NE because a fatal gtest assertion can only sit in a
    // function returning void; each caller therefore repeats ASSERT_NE on the result before using
    // it.
    BasicListWindow* open(const QByteArray& body = fourItems())
    {
        BasicListWindow* w = openDocument(QStringLiteral("home.tavlin"), body);
        EXPECT_NE(w, nullptr);
        return w;
    }
    // Reads home.tavlin as it is on disk, so it shows the window's writes only after close() and
    // Settle() have let the save finish.
    QByteArray file() const { return TestKit::readBytes(path(QStringLiteral("home.tavlin"))); }

    // Clicks the check box of an item row.
    static void clickCheckBox(ToDoListBox* list, int row)
    {
        // Builds the same style option the row's delegate paints with (check indicator, display
        // text, the row's rectangle), so the style puts the indicator where it is drawn and the
        // click lands on the check box and not on the title.
        const QModelIndex index = list->model()->index(row, 0);
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualRect(index);
        option.features |=
            QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = list->Cell(row);
        const QRect check =
            list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        // An invalid rectangle means the style placed no indicator; the fatal failure ends only
        // this helper, not the calling test.
        ASSERT_TRUE(check.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, check.center());
    }

    // Items are ticked off and created on a day that passes no midnight during the test.
    static QString today() { return QStringLiteral("2011-1-31"); }
    // today() must name the date of this fixed time, since completion and creation dates are
    // compared against it.
    const TestKit::FixedClock clock{QDateTime(QDate(2011, 1, 31), QTime(23, 59, 59))};
};

}

TEST_F(MainWindowTest, ConstructionFollowsTheDesign)
{
    // A window built without a document is shown at once; Document stays null and the label
    // chooser stays empty until a document is opened.
    auto* w = new BasicListWindow(App()->WindowServices);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("My Tavlin List"));
    EXPECT_EQ(w->centralWidget()->size(), QSize(350, 350));
    EXPECT_EQ(w->Document, nullptr);
    // The single empty row is the new-item row, which is there even without a document.
    EXPECT_EQ(Rows(w->MainList), QStringList{QString()});
    EXPECT_EQ(w->Filter().SelectLabel->count(), 0);
    EXPECT_EQ(w->Filter().StaticText1->text(), QStringLiteral("Show:"));
    // The toolbar takes 0 to 60, the filter line sits at about 68, and the list runs from 100 to
    // 330, leaving 20 pixels below it in the 350 high area.
    EXPECT_EQ(w->MainToolbar->geometry(), QRect(0, 0, 350, 60));
    EXPECT_EQ(w->Filter().SelectLabel->geometry(), QRect(68, 68, 215, 22));
    EXPECT_EQ(w->Filter().StaticText1->geometry(), QRect(6, 69, 50, 20));
    EXPECT_EQ(w->MainList->geometry(), QRect(0, 100, 350, 230));
    EXPECT_EQ(w->MainToolbar->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(w->Filter().ReloadTimer->interval(), 300);
    EXPECT_FALSE(w->Filter().ReloadTimer->isActive());

    QStringList ids, labels, tags;
    for (int i = 0; i < w->MainToolbar->ItemCount(); ++i) {
        ids << w->MainToolbar->Item(i)->identifier;
        labels << w->MainToolbar->Item(i)->Label;
        tags << w->MainToolbar->Item(i)->HelpTag;
    }
    // The toolbar order matters: later tests reach Delete Item as Item(2) and compare enabled
    // states in this order.
    EXPECT_EQ(ids, (QStringList{"newitem", "getinfo", "removeitem", "showlabels", "printlist"}));
    EXPECT_EQ(labels,
              (QStringList{"New Item", "Get Info", "Delete Item", "Edit Labels", "Print List"}));
    EXPECT_EQ(tags,
              (QStringList{"Add new item to the list.", "View and edit memo.",
                           "Permanently delete selected items.", "Show and edit labels.", ""}));

    // Resizing keeps the edges the controls are locked to.
    w->resize(w->width() + 100, w->height() + 50);
    // Lets the layout handle the resize before the geometries are read.
    QCoreApplication::processEvents();
    // Worked numbers: 100 more width gives the toolbar 350+100=450 and the chooser 215+100=315,
    // the label keeps its place, and 50 more height gives the list 230+50=280, so the right and
    // bottom edges move with the window.
    EXPECT_EQ(w->MainToolbar->geometry(), QRect(0, 0, 450, 60));
    EXPECT_EQ(w->Filter().SelectLabel->geometry(), QRect(68, 68, 315, 22));
    EXPECT_EQ(w->Filter().StaticText1->geometry(), QRect(6, 69, 50, 20));
    EXPECT_EQ(w->MainList->geometry(), QRect(0, 100, 450, 280));
    EXPECT_GE(w->minimumWidth(), 350);
    EXPECT_GE(w->minimumHeight(), 350);
    w->close();
}

TEST_F(MainWindowTest, RowsShowTheViewInOrderWithTheirBars)
{
    BasicListWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Home"));
    // Dentist has no priority and comes before Groceries at priority 2; Old task has priority 1
    // but is hidden because it is completed and the root has showCompleted off.
    EXPECT_EQ(Rows(w->MainList), (QStringList{"Dentist", "Groceries", "Gift", "Bread", QString()}))
        << "completed items stay hidden and the rows follow priority";

    struct Bar {
        const char* title;
        bool useColor;
        QColor color;
    };
    const Bar bars[] = {
        {"Dentist", false, QColor(0, 0, 0)},
        {"Groceries", true, QColor(190, 250, 190)},
        {"Gift", true, QColor(190, 190, 250)},
        {"Bread", true, QColor(190, 250, 190)},
    };
    for (int row = 0; row < 4; ++row) {
        HTMLTag::Ptr item = w->MainList->getObjectAtIndex(row);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetValue("title", ""), QString::fromLatin1(bars[row].title));
        // Starts the out-parameter at the opposite of the expected value, so the check after the
        // call proves the call wrote it.
        bool useColor = !bars[row].useColor;
        EXPECT_EQ(w->DataSource().MainList_ObjectColorForText(item, useColor), bars[row].color)
            << row;
        EXPECT_EQ(useColor, bars[row].useColor) << row;
        EXPECT_FALSE(w->MainList->CellCheck(row));
    }
    // What is painted: each labelled row carries its label's colour behind its title, and the
    // row without a label carries none.
    QCoreApplication::processEvents(); // the list lays its rows out on the event loop
    // Converting to RGB32 drops alpha, so the pixel comparison below matches the exact label
    // colour.
    const QImage painted =
        w->MainList->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // visualRect is in logical pixels and the image in device pixels; with a ratio of 2, a row
    // with top 40 and height 20 is sampled at image row (40+10)*2=100.
    const qreal ratio = painted.devicePixelRatio();
    auto rowHasColor = [&](int row, const QColor& color) {
        const QRect r = w->MainList->visualRect(w->MainList->model()->index(row, 0));
        // Only one horizontal line through the middle of the row is scanned, and any single pixel
        // of the colour counts as the bar.
        const int y = int((r.top() + r.height() / 2) * ratio);
        for (int x = 0; x < painted.width(); ++x)
            if (painted.pixelColor(x, y) == color)
                return true;
        return false;
    };
    const QColor green(190, 250, 190), blue(190, 190, 250);
    EXPECT_FALSE(rowHasColor(0, green) || rowHasColor(0, blue)) << "Dentist has no bar";
    EXPECT_TRUE(rowHasColor(1, green));
    EXPECT_TRUE(rowHasColor(2, blue));
    EXPECT_FALSE(rowHasColor(2, green));
    EXPECT_TRUE(rowHasColor(3, green));

    // A label number that names no label, or none at all, gives no bar (a black one would
    // hide the title).
    auto loose = std::make_shared<HTMLTag>();
    // 1099 is the label number Old task carries, which no label has, and the empty string stands
    // for no label.
    for (const char* label : {"1099", ""}) {
        loose->SetValue("label", QString::fromLatin1(label));
        bool useColor = true;
        EXPECT_EQ(w->DataSource().MainList_ObjectColorForText(loose, useColor), QColor(0, 0, 0));
        EXPECT_FALSE(useColor) << label;
    }
}

TEST_F(MainWindowTest, AStoredLabelFilterShowsThatLabelInItsOwnOrder)
{
    // Replaces the root's stored filter 0 with 1002 before opening, so the window starts filtered
    // to Shopping.
    BasicListWindow* w =
        open(withRoot(fourItems(), "label=\"0\" title=\"Home\"", "label=\"1002\" title=\"Home\""));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Filter().SelectLabel->currentIndex(), 2);
    EXPECT_EQ(w->Filter().SelectLabel->currentText(), QStringLiteral("Shopping"));
    // Groceries comes before Bread in the all-labels view but after it here, so the label view
    // follows its own order and not priority.
    EXPECT_EQ(Rows(w->MainList), (QStringList{"Bread", "Groceries", QString()}));
    EXPECT_EQ(w->DataSource().MainList_ProvideSelectedLabel(), 1002);
}

TEST_F(MainWindowTest, AStoredFilterThatNamesNoLabelSelectsNoRow)
{
    BasicListWindow* w =
        open(withRoot(fourItems(), "label=\"0\" title=\"Home\"", "label=\"4711\" title=\"Home\""));
    ASSERT_NE(w, nullptr);
    // An unknown stored number leaves the chooser with no current entry, although its three
    // entries (all labels, Personal To-Do, Shopping) are there.
    EXPECT_EQ(w->Filter().SelectLabel->currentIndex(), -1);
    EXPECT_EQ(w->Filter().SelectLabel->count(), 3);
    // Five rows are the four open items plus the new-item row.
    EXPECT_EQ(w->MainList->ListCount(), 5) << "an empty search lists every open item";
    w->close();
    Settle();
    // Closing does not replace the unknown filter with 0.
    EXPECT_TRUE(file().contains("label=\"4711\" title=\"Home\"")) << "the stored filter is kept";
}

TEST_F(MainWindowTest, TickingAndUntickingSetAndClearTheCompletionDate)
{
    BasicListWindow* w = open();
    ASSERT_NE(w, nullptr);
    activate(w);
    HTMLTag::Ptr dentist = w->MainList->getObjectAtIndex(0);
    ASSERT_EQ(dentist->GetValue("title", ""), QStringLiteral("Dentist"));

    // Ticking writes today's date at once; the default "x" in GetValue tells a missing attribute
    // from an empty one.
    clickCheckBox(w->MainList, 0);
    EXPECT_EQ(dentist->GetValue("completed", "x"), today());
    // The ticked row stays in place and checked, even though completed items are otherwise hidden.
    EXPECT_TRUE(w->MainList->CellCheck(0));

    clickCheckBox(w->MainList, 0);
    // Unticking keeps the attribute but empties it, which is why the expected value is the empty
    // string and not the "x" default.
    EXPECT_EQ(dentist->GetValue("completed", "x"), QString());
    EXPECT_FALSE(w->MainList->CellCheck(0));

    clickCheckBox(w->MainList, 1);
    w->close();
    Settle();
    // The created value is the one the builder wrote; only completed is added by the tick on
    // Groceries.
    EXPECT_TRUE(file().contains(
        "title=\"Groceries\" label=\"1002\" memo=\"\" created=\"2010-3-7\" completed=\""
        + today().toUtf8() + "\""));
}

TEST_F(MainWindowTest, ShowCompletedIsPerDocumentWhileItsCheckMarkIsShared)
{
    BasicListWindow* a =
        openDocument(QStringLiteral("a.tavlin"),
                     withRoot(fourItems(), "completed=\"false\"", "completed=\"true\""));
    ASSERT_NE(a, nullptr);
    // One menu action serves every window; a's Commands returns that same QAction.
    QAction* mark = MainMenu()->Child(QStringLiteral("ViewShowCompleted"));
    EXPECT_EQ(a->Commands().getViewShowCompleted(), mark);
    EXPECT_TRUE(mark->isChecked());
    // Six rows: all five items, Old task included, plus the new-item row.
    EXPECT_EQ(a->MainList->ListCount(), 6) << "the completed item shows";

    BasicListWindow* b = openDocument(QStringLiteral("b.tavlin"), fourItems());
    ASSERT_NE(b, nullptr);
    // Opening b sets the shared mark from b's document, so it no longer reflects a.
    EXPECT_FALSE(mark->isChecked()) << "the window set up last decides the mark";

    activate(a);
    // The command takes its new state from the shared mark: b left it cleared, so this trigger
    // checks it and writes true into a, which already held true, and a keeps its six rows.
    ASSERT_TRUE(trigger("ViewShowCompleted"));
    EXPECT_TRUE(mark->isChecked());
    EXPECT_EQ(a->Document->GetValue("completed", ""), QStringLiteral("true"));
    EXPECT_EQ(a->MainList->ListCount(), 6);

    ASSERT_TRUE(trigger("ViewShowCompleted"));
    EXPECT_FALSE(mark->isChecked());
    EXPECT_EQ(a->Document->GetValue("completed", ""), QStringLiteral("false"));
    // Hiding Old task again leaves four items plus the new-item row.
    EXPECT_EQ(a->MainList->ListCount(), 5);

    // Triggers go to the front window only; b's document and rows are untouched.
    EXPECT_EQ(b->Document->GetValue("completed", ""), QStringLiteral("false"));
    EXPECT_EQ(b->MainList->ListCount(), 5);
}

TEST_F(MainWindowTest, ShowCompletedWritesTrueOrFalseAlsoWhenTheAttributeWasMissing)
{
    // Removes the attribute from the root, so the document starts without any showCompleted value
    // and the mark starts cleared.
    BasicListWindow* w = open(withRoot(fourItems(), " completed=\"false\"", ""));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Commands().getViewShowCompleted()->isChecked());
    activate(w);
    ASSERT_TRUE(trigger("ViewShowCompleted"));
    ASSERT_TRUE(trigger("ViewShowCompleted"));
    // After two toggles the attribute is written as "false" and not removed; the "missing" default
    // would show an absent value.
    EXPECT_EQ(w->Document->GetValue("completed", "missing"), QStringLiteral("false"));
    ASSERT_TRUE(trigger("ViewShowCompleted"));
    w->close();
    Settle();
    EXPECT_TRUE(file().contains("completed=\"true\""));
}

TEST_F(MainWindowTest, FontSizeCommandsChangeTheSizeOnceAndStopAtTheLimits)
{
    BasicListWindow* w = open();
    ASSERT_NE(w, nullptr);
    activate(w);
    w->MainList->setFocus();
    // The window starts at 18 points before any command runs.
    ASSERT_EQ(w->MainList->TextSize(), 18);

    struct Step {
        const char* item;
        int repeat;
        int size;
    };
    // Worked steps: 18+1=19; twenty more would reach 39 but stop at 30; one more stays 30; down to
    // 29; forty more stop at 6; one more stays 6; the default is 13.
    const Step steps[] = {
        {"ViewLargerFont", 1, 19},  {"ViewLargerFont", 20, 30}, {"ViewLargerFont", 1, 30},
        {"ViewSmallerFont", 1, 29}, {"ViewSmallerFont", 40, 6}, {"ViewSmallerFont", 1, 6},
        {"ViewDefaultFont", 1, 13},
    };
    for (const Step& step : steps) {
        for (int i = 0; i < step.repeat; ++i)
            ASSERT_TRUE(trigger(step.item));
        EXPECT_EQ(w->MainList->TextSize(), step.size) << step.item;
        // Each change is written to the preferences at once, not only on close.
        EXPECT_EQ(App()->Preferences->GetNumber("todolistfontsize", 0), step.size) << step.item;
    }
    // The same through the window's handlers, with the focus elsewhere.
    w->Filter().SelectLabel->setFocus();
    // With the focus on the chooser, the command still reaches the list: 13 from the default step
    // becomes 14.
    ASSERT_TRUE(trigger("ViewLargerFont"));
    EXPECT_EQ(w->MainList->TextSize(), 14);

    // Keys: Ctrl+Shift+Plus and Ctrl+Minus.
    w->MainList->setFocus();
    // Ctrl+Shift+Plus raises 14 to 15 and Ctrl+Minus lowers it back to 14, both while the list has
    // the focus.
    QTest::keyClick(w->MainList, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w->MainList->TextSize(), 15);
    QTest::keyClick(w->MainList, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(w->MainList->TextSize(), 14);

    w->close();
    Settle();
    EXPECT_TRUE(TestKit::readBytes(preferencesFile()).contains("todolistfontsize"));
}

TEST_F(MainWindowTest, ClosingStoresRectangleFilterAndPreferencesAndWritesTheFile)
{
    BasicListWindow* w = open();
    ASSERT_NE(w, nullptr);
    w->move(40, 30);
    w->resize(500, 600);
    QCoreApplication::processEvents();
    // Index 1 is Personal To-Do, label 1001; choosing it writes the document's label attribute at
    // once.
    w->Filter().SelectLabel->setCurrentIndex(1); // Personal To-Do
    EXPECT_EQ(w->Document->GetValue("label", ""), QStringLiteral("1001")) << "stored at once";
    // Typed search text does not change the filter that is stored.
    w->Filter().SelectLabel->setEditText(QStringLiteral("bre"));
    // The stored place is the content area, without the frame the platform draws around it.
    const QRect place = w->geometry();
    // The stored rectangle is top first, then left, width and height, taken from geometry(), which
    // leaves out the window frame.
    const QString rect = QStringLiteral("%1 %2 %3 %4")
                             .arg(place.top())
                             .arg(place.left())
                             .arg(place.width())
                             .arg(place.height());
    w->close();
    Settle();
    const QByteArray bytes = file();
    // The rectangle goes into the root under the window's class name, after label, title and
    // completed.
    EXPECT_TRUE(
        bytes.contains("<document_properties label=\"1001\" title=\"Home\" completed=\"false\" "
                       "BasicListWindow=\""
                       + rect.toUtf8() + "\">"))
        << bytes.toStdString();
    EXPECT_TRUE(QFileInfo::exists(preferencesFile()));

    // The next opening takes the rectangle and the filter back.
    BasicListWindow* again = open(bytes.mid(128));
    ASSERT_NE(again, nullptr);
    // Reopening from the written bytes puts the window back on the same content rectangle.
    EXPECT_EQ(again->geometry(), place);
    EXPECT_EQ(again->Filter().SelectLabel->currentText(), QStringLiteral("Personal To-Do"));
    // The restored Personal To-Do filter leaves Gift, label 1001, as the only item, plus the
    // new-item row.
    EXPECT_EQ(Rows(again->MainList), (QStringList{"Gift", QString()}));
}

TEST_F(MainWindowTest, ClosingWithAllLabelsStoresZero)
{
    BasicListWindow* w =
        open(withRoot(fourItems(), "label=\"0\" title=\"Home\"", "label=\"1002\" title=\"Home\""));
    ASSERT_NE(w, nullptr);
    // Index 0 is the all-labels entry, which is written as label 0.
    w->Filter().SelectLabel->setCurrentIndex(0);
    w->close();
    Settle();
    EXPECT_TRUE(file().contains("<document_properties label=\"0\""));
}

TEST_F(MainWindowTest, ADeletedFileIsWrittenAgainWithoutRectangleOrPreferences)
{
    BasicListWindow* w = open();
    ASSERT_NE(w, nullptr);
    // The file is removed while the window is still open.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("home.tavlin"))));
    w->close();
    Settle();
    EXPECT_FALSE(file().isEmpty());
    // The rewritten file carries the items but no window rectangle, and no preferences file is
    // made.
    EXPECT_FALSE(file().contains("BasicListWindow="));
    EXPECT_FALSE(QFileInfo::exists(preferencesFile()));
}

TEST_F(MainWindowTest, NewDocumentWithoutAFileAnswersFalseAndItsCloseWritesNothing)
{
    auto* w = new BasicListWindow(App()->WindowServices);
    // Both calls answer false for an empty path and leave the window without a document.
    EXPECT_FALSE(w->NewDocument(QString()));
    EXPECT_FALSE(w->OpenDocument(QString()));
    // The answerer has to exist before close() so that any message raised by the close would be
    // caught and recorded.
    ModalAnswerer answerer;
    w->close();
    Settle();
    EXPECT_TRUE(answerer.texts().isEmpty());
}

TEST_F(MainWindowTest, ANewItemTakesTheFilterLabelAndItsPlace)
{
    BasicListWindow* w =
        open(withRoot(fourItems(), "label=\"0\" title=\"Home\"", "label=\"1002\" title=\"Home\""));
    ASSERT_NE(w, nullptr);
    activate(w);
    w->MainList->setFocus();
    // Clearing the selection first makes the typed letter start a new item rather than edit a
    // selected one.
    w->MainList->SetListIndex(-1);
    QTest::keyClick(w->MainList, 'E');
    QWidget* editor = w->MainList->ActiveCell();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("ggs"));
    QTest::keyClick(editor, Qt::Key_Return);
    // With the Shopping filter the new item follows Bread and Groceries and sits before the
    // new-item row.
    EXPECT_EQ(Rows(w->MainList), (QStringList{"Bread", "Groceries", "Eggs", QString()}));
    HTMLTag::Ptr eggs = w->MainList->getObjectAtIndex(2);
    ASSERT_NE(eggs, nullptr);
    EXPECT_EQ(eggs->GetValue("label", ""), QStringLiteral("1002"));
    // It takes locpriority 2, following Groceries' 1, and refnum 1006 follows 1005, the last
    // refnum in the file.
    EXPECT_EQ(eggs->GetValue("locpriority", ""), QStringLiteral("2"));
    EXPECT_EQ(eggs->GetValue("created", ""), today());
    EXPECT_EQ(eggs->GetValue("refnum", ""), QStringLiteral("1006"));
    w->close();
    Settle();
    EXPECT_TRUE(file().contains("title=\"Eggs\" label=\"1002\""));
}

TEST_F(MainWindowTest, TitleEditsReachTheItem)
{
    BasicListWindow* w = open();
    ASSERT_NE(w, nullptr);
    HTMLTag::Ptr dentist = w->MainList->getObjectAtIndex(0);
    // A title of spaces only is stored as given, not trimmed or refused.
    w->DataSource().MainList_ObjectChangedToValue(dentist, QStringLiteral("  "));
    EXPECT_EQ(dentist->GetValue("title", "x"), QStringLiteral("  "));
}

TEST_F(MainWindowTest, ToolbarItemsFollowTheSelection)
{
    BasicListWindow* w = open();
    ASSERT_NE(w, nullptr);
    QZToolbar* bar = w->MainToolbar;
    auto states = [&] {
        QList<bool> enabled;
        for (int i = 0; i < bar->ItemCount(); ++i)
            enabled << bar->Item(i)->Enabled;
        return enabled;
    };
    w->MainList->SetListIndex(-1);
    // Validation is asked for once here; the later selection changes update the states without
    // another call.
    bar->validateItems();
    EXPECT_EQ(states(), (QList<bool>{true, true, false, true, true}));
    w->MainList->SetListIndex(4); // the new-item row
    // On the new-item row New Item and Delete Item are off; on a real item row all five are on.
    EXPECT_EQ(states(), (QList<bool>{false, true, false, true, true}));
    w->MainList->SetListIndex(1);
    EXPECT_EQ(states(), (QList<bool>{true, true, true, true, true}));
    // Letter case of an identifier does not matter.
    QZToolbarItem odd;
    odd.identifier = QStringLiteral("RemoveItem");
    EXPECT_TRUE(w->Commands().MainToolbar_ValidateItem(&odd));
    odd.identifier = QStringLiteral("other");
    EXPECT_FALSE(w->Commands().MainToolbar_ValidateItem(&odd));
}

TEST_F(MainWindowTest, DeleteItemAsksFirst)
{
    BasicListWindow* w = open();
    ASSERT_NE(w, nullptr);
    // Item(2) is Delete Item, by the toolbar order checked in the construction test.
    QZToolbarItem* remove = w->MainToolbar->Item(2);
    w->MainList->SetListIndex(0);
    {
        // Each answerer is scoped to a block so that it is gone before the list is checked and the
        // next answer is set.
        ModalAnswerer answerer(QStringLiteral("Cancel"));
        w->Commands().MainToolbar_Action(remove);
        // Cancel leaves all five rows; the confirmation text is the one the commands class
        // publishes.
        EXPECT_EQ(answerer.texts(), QStringList{ListWindowCommands::DeleteConfirmationText()});
    }
    EXPECT_EQ(w->MainList->ListCount(), 5);
    {
        ModalAnswerer answerer(QStringLiteral("Delete"));
        w->Commands().MainToolbar_Action(remove);
        EXPECT_EQ(answerer.texts().size(), 1);
    }
    // The Delete answer removes Dentist, the selected row 0.
    EXPECT_EQ(Rows(w->MainList), (QStringList{"Groceries", "Gift", "Bread", QString()}));
    w->close();
    Settle();
    EXPECT_FALSE(file().contains("Dentist"));
}

TEST_F(MainWindowTest, NewItemToolbarItemOpensTheNewItemRow)
{
    BasicListWindow* w = open();
    ASSERT_NE(w, nullptr);
    activate(w);
    w->Commands().MainToolbar_Action(w->MainToolbar->Item(0));
    EXPECT_TRUE(w->MainList->IsEditing());
    // The New Item action selects the last row, the new-item row, and opens its editor.
    EXPECT_EQ(w->MainList->ListIndex(), w->MainList->ListCount() - 1);
}

TEST_F(MainWindowTest, GetInfoIsEnabledWhileARowIsSelected)
{
    BasicListWindow* w = open();
    ASSERT_NE(w, nullptr);
    activate(w);
    QAction* getInfo = MainMenu()->Child(QStringLiteral("FileGetInfo"));
    w->MainList->SetListIndex(-1);
    MainMenu()->UpdateEnabledStates();
    EXPECT_FALSE(getInfo->isEnabled());
    // Unlike Delete Item, Get Info is enabled on the new-item row.
    w->MainList->SetListIndex(4);
    EXPECT_TRUE(getInfo->isEnabled()) << "the new-item row counts";
    w->MainList->SetListIndex(0);
    EXPECT_TRUE(getInfo->isEnabled());
    w->MainList->SetListIndex(-1);
    EXPECT_FALSE(getInfo->isEnabled());
}

TEST_F(MainWindowTest, CloseCommandClosesTheFrontWindowOnly)
{
    BasicListWindow* a = openDocument(QStringLiteral("a.tavlin"), fourItems());
    BasicListWindow* b = openDocument(QStringLiteral("b.tavlin"), fourItems());
    ASSERT_TRUE(a && b);
    QPointer<BasicListWindow> keep(a);
    activate(b);
    // Only b, the front window, closes and writes its rectangle; a stays open, so its file is
    // still the one written before opening.
    ASSERT_TRUE(trigger("FileClose"));
    Settle();
    EXPECT_EQ(MainWindows(), QList<BasicListWindow*>{a});
    EXPECT_TRUE(TestKit::readBytes(path(QStringLiteral("b.tavlin"))).contains("BasicListWindow="));
    EXPECT_FALSE(TestKit::readBytes(path(QStringLiteral("a.tavlin"))).contains("BasicListWindow="));
}

TEST_F(MainWindowTest, TextFromTheFileIsShownAsPlainText)
{
    BasicListWindow* w =
        open(withRoot(withRoot(fourItems(), "title=\"Home\"", "title=\"%60b%62Tom%60/b%62 & [*]\""),
                      "title=\"Shopping\"", "title=\"Salt & Pepper\""));
    ASSERT_NE(w, nullptr);
    // Qt treats [*] in a window title as the modified mark and shows a literal [*] only when
    // written as [*][*], so the test undoes the doubling before comparing with the document's
    // display name.
    EXPECT_EQ(w->windowTitle().replace(QLatin1String("[*][*]"), QLatin1String("[*]")),
              w->Document->getDisplayName());
    // Chooser entry 2 shows label 1 with its ampersand unchanged.
    EXPECT_EQ(w->Filter().SelectLabel->itemText(2), w->Document->getLabelList().at(1)->getText());
}

// Deleting a window in the middle of use (a search armed, a new item being typed, the focus
// inside it): its controls go first, and nothing they raise on the way reaches it.
TEST_F(MainWindowTest, AWindowDeletedInUseIsLeftAlone)
{
    QPointer<BasicListWindow> w = open();
    ASSERT_TRUE(w);
    activate(w);
    w->Filter().SelectLabel->setFocus();
    // Typing into the chooser's line edit arms the 300 ms reload timer.
    QTest::keyClicks(w->Filter().SelectLabel->lineEdit(), QStringLiteral("x"));
    EXPECT_TRUE(w->Filter().ReloadTimer->isActive());
    w->MainList->setFocus();
    w->MainList->EditCell(w->MainList->ListCount() - 1);
    ASSERT_TRUE(w->MainList->IsEditing());
    QTest::keyClicks(w->MainList->ActiveCell(), QStringLiteral("half"));

    // The window is deleted with the timer armed, an editor open and the focus inside it; the
    // QPointer is null right after.
    delete w.data();
    EXPECT_TRUE(w.isNull());
    // Settle lets any pending timer and focus events run, and the menu update must find no window.
    Settle();
    MainMenu()->UpdateEnabledStates();
    EXPECT_TRUE(MainWindows().isEmpty());
}
