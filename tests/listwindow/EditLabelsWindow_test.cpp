// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/EditLabelsWindow.h"

#include "AccessibleEvents.h"
#include "LabelEditorTestKit.h"
#include "TestKit.h"
#include "controls/QZToolbarKit.h"
#include "controls/QZWhiteButtonBar.h"
#include "document/DocumentOwner.h"
#include "document/TavlinPortableFormat.h"

#include <QAccessible>
#include <QApplication>
#include <QColorDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace LabelEditorTestKit;

namespace {

// The main window's side of a label deletion: the real question, and a record of the rest.
class QuestionOwner : public DocumentOwner {
public:
    // Holds the parent window that the Remove Label question is shown over; the owner does not own
    // it, and the fixture keeps the window alive longer than the owner.
    explicit QuestionOwner(QWidget* window) : mWindow(window) {}
    // Each callback appends a fixed word to calls, so a test can compare the whole sequence, for
    // example "ask 2", "reload", "buildFilter", after the sheet ends.
    void reloadMainList() override { calls << QStringLiteral("reload"); }
    void BuildSelectLabelMenu() override { calls << QStringLiteral("buildFilter"); }
    // Logs "ask N" before showing the real question window over mWindow, then wraps its answer. A
    // test that reaches this must have queued its answer first with AnswerQuestionWith, because
    // the question runs modally and the triggering click does not return until it is answered.
    RemoveLabelAnswer shouldRemoveLabel(int count) override
    {
        calls << QStringLiteral("ask %1").arg(count);
        return RemoveLabelAnswer(LabelRemoveWindow::Instance(mWindow)->shouldRemove(count));
    }
    // Does nothing and logs nothing, so selection requests never appear in calls.
    void selectLabelByText(const QString&) override {}

    // Public so the tests can read the recorded order directly once the sheet has ended.
    QStringList calls;

private:
    QWidget* mWindow;
};

// Finds a bar button by its caption ("+", "-" or "Edit"). Callers use the result without a null
// check, so the caption has to exist on the bar.
QZWhiteButton* BarButton(EditLabelsWindow& editor, const QString& caption)
{
    return editor.MainButtonBar->FindByCaption(caption);
}

// Centre of a cell's rectangle, in the coordinates the tests also pass to the list's viewport,
// used as a double-click target.
QPoint CellCentre(EditLabelsWindow& editor, int row, int column)
{
    return editor.LabelEditBox->CellRect(row, column).center();
}

// Answers the colour picker, when it shows: a valid colour is chosen, an invalid one cancels.
void AnswerColorPicker(const QColor& choice, QString* title, QColor* start)
{
    // Registers one expected dialog with TestKit before anything opens it.
    TestKit::ExpectsDialogs::ExpectOne();
    // The key or click that opens the picker does not return until the picker closes, which the
    // checks right after it rely on. So the answer is queued beforehand on a zero-delay timer, and
    // that timer fires inside the picker's own modal loop.
    QTimer::singleShot(0, [=] {
        auto* picker = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        // If no colour dialog is the active modal widget when the timer fires, nothing is
        // answered, and title and start keep whatever they held before.
        if (!picker)
            return;
        if (title)
            *title = picker->windowTitle();
        if (start)
            *start = picker->currentColor();
        // An invalid colour, such as a default-constructed QColor(), stands for pressing Cancel.
        // Any valid colour is set and then accepted.
        if (choice.isValid()) {
            picker->setCurrentColor(choice);
            picker->accept();
        } else {
            picker->reject();
        }
    });
}

// Each test gets a fresh window, owner and document. editor and sheetWasModal are filled in by
// runSheet.
class EditLabelsWindowTest : public ::testing::Test {
protected:
    // The document is given a file in the temporary dir, so saveToFile and documentBytes have
    // somewhere real to write. The first two default labels are kept as personal and shopping.
    // DeletingAUsedLabel calls SetUp again for each case, which replaces every member built here.
    void SetUp() override
    {
        // Without a valid temporary dir the document's file path would point nowhere, so the test
        // stops at once.
        ASSERT_TRUE(dir.isValid());
        window = std::make_unique<QWidget>();
        window->resize(350, 350);
        // The parent is shown so that the window-modal sheet has a visible window to block, and so
        // that keyboard tests can activate the sheet.
        window->show();
        owner = std::make_unique<QuestionOwner>(window.get());
        document = std::make_shared<TavlinPortableFormat>();
        document->setFile(dir.filePath(QStringLiteral("Labels.tavlin")));
        document->initWithDefaults();
        // Owner is a plain pointer into owner, which lives as long as the fixture, so it stays
        // valid for the document's whole use.
        document->Owner = owner.get();
        // at(0) and at(1) need the defaults to hold at least two labels. The tests expect them to
        // be named "Personal To-Do" and "Shopping".
        personal = document->getLabelList().at(0);
        shopping = document->getLabelList().at(1);
    }

    // The document's "label" value decides which label createNewListItem gives a new item. It is
    // set to the label's reference number, or 0 for none, only around this call. It is then reset
    // to "0" so that later items and the saved file do not inherit it.
    HTMLTag::Ptr addItem(const QString& title, const LabelListItem::Ptr& label, bool completed)
    {
        document->SetValue(QStringLiteral("label"),
                           QString::number(label ? label->getRefNum() : 0));
        HTMLTag::Ptr item = document->createNewListItem(title);
        // A completed item still counts as a use of its label. DeletingAUsedLabel relies on this
        // when it expects "There are 2 items" for one open item and one done item.
        if (completed)
            item->SetValue(QStringLiteral("completed"), QStringLiteral("2024-5-1"));
        document->SetValue(QStringLiteral("label"), QStringLiteral("0"));
        return item;
    }

    // The document as its file would hold it now.
    QByteArray documentBytes()
    {
        // Saves first, so the bytes show the document's current state. Tests compare two such
        // snapshots to prove that a cancelled action changed nothing.
        EXPECT_TRUE(document->saveToFile());
        return TestKit::readBytes(document->getFile());
    }

    // Opens a new editor on the document, runs the script on the open sheet and then presses
    // OK, as a user would end. Answers whether OK ended it; the sheet has ended exactly once.
    bool runSheet(const std::function<void(EditLabelsWindow&)>& script, bool pressOK = true)
    {
        // Each run makes a new editor that the fixture owns through a raw pointer. A test that
        // runs several sheets must delete it and reset it to nullptr between runs, and TearDown
        // deletes the last one.
        editor = new EditLabelsWindow(window.get());
        editor->Document = document;
        // The spy is attached before the sheet opens, so a finish caused by a key in the script is
        // also counted.
        QSignalSpy finished(editor, &QDialog::finished);
        // DoEditLabels returns while the sheet is still open, which is why the script can drive
        // the sheet right after it.
        editor->DoEditLabels();
        // Recorded now, because once OK has been pressed the sheet is no longer the active modal
        // widget.
        sheetWasModal = QApplication::activeModalWidget() == editor;
        script(*editor);
        // A script may already have ended the sheet by a key. OK is clicked only when the sheet is
        // still showing and pressOK is true.
        if (pressOK && editor->isVisible())
            QTest::mouseClick(editor->DefaultBtn, Qt::LeftButton);
        // A sheet left open fails the test and is closed with done(0), so it cannot block the
        // windows of later tests.
        if (editor->isVisible()) {
            ADD_FAILURE() << "the sheet is still open";
            editor->done(0);
        }
        // Ending the sheet twice, or never, would show up here as a count other than 1.
        EXPECT_EQ(finished.count(), 1);
        // Result is what the tests check to learn whether OK ended the sheet. Every ending that
        // the tests show, Escape included, yields true.
        return editor->Result();
    }

    // Deleting a null pointer does nothing, so tests that already deleted the editor and reset it
    // are covered.
    void TearDown() override { delete editor; }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<QuestionOwner> owner;
    std::shared_ptr<TavlinPortableFormat> document;
    LabelListItem::Ptr personal;
    LabelListItem::Ptr shopping;
    EditLabelsWindow* editor = nullptr;
    bool sheetWasModal = false;
};

// Reads column 1, which holds the names. Column 0 is the colour swatch and carries empty text.
QStringList Names(EditLabelsWindow& editor)
{
    QStringList names;
    for (int row = 0; row < editor.LabelEditBox->ListCount(); ++row)
        names << editor.LabelEditBox->Cell(row, 1);
    return names;
}

// The document's own label order, compared with Names to show that the list and the document
// agree.
QStringList DocumentNames(TavlinPortableFormat& document)
{
    QStringList names;
    for (const LabelListItem::Ptr& label : document.getLabelList())
        names << label->getText();
    return names;
}

// A key as the user types it: to whatever has the keyboard.
void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Keys go to whatever widget has focus, so a test also proves that focus moved where it
    // should. A failed ASSERT here only returns from Type, and the test carries on.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "nothing has the keyboard";
    QTest::keyClick(focus, key, modifiers);
}

// Once a question or picker over the sheet has gone, the keyboard is back in the list.
void KeyboardBackInList(EditLabelsWindow& e)
{
    // Focus comes back only after the question or picker has closed and its events have run, so
    // this polls instead of checking once.
    ASSERT_TRUE(TestKit::waitUntil([&e] { return e.LabelEditBox->hasFocus(); }))
        << "the keyboard did not come back to the list";
}

// Makes the sheet the active window with the keyboard in its list.
void KeyboardInList(EditLabelsWindow& e)
{
    // Keys and focus only behave as they do for a user in an active window, so the test waits for
    // activation before it sets focus.
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    // TabFocusReason makes this focus change look like a tab into the list.
    e.LabelEditBox->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(e.LabelEditBox->hasFocus());
}

// name is used for SCOPED_TRACE, and in one test it is also typed as the new label's name.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// Whether "-" and "Edit" are enabled ("+" always is).
std::pair<bool, bool> MinusAndEdit(EditLabelsWindow& editor)
{
    // Also checks, as a side expectation, that "+" is enabled in every state.
    EXPECT_TRUE(BarButton(editor, QStringLiteral("+"))->Enabled());
    return {BarButton(editor, QStringLiteral("-"))->Enabled(),
            BarButton(editor, QStringLiteral("Edit"))->Enabled()};
}

}

TEST_F(EditLabelsWindowTest, OpensAsASheetListingTheLabelsWithNothingSelected)
{
    const bool result = runSheet([this](EditLabelsWindow& e) {
        EXPECT_TRUE(e.isVisible());
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Edit Labels"));
        // Fixed at 300x288, and minimum equals maximum, so the sheet cannot be resized.
        EXPECT_EQ(e.size(), QSize(300, 288));
        EXPECT_EQ(e.minimumSize(), e.maximumSize());
        EXPECT_EQ(e.windowModality(), Qt::WindowModal);
        EXPECT_EQ(e.parentWidget(), window.get());
        // There is no close button, so the sheet ends only through OK or the keys tested below.
        EXPECT_FALSE(e.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_EQ(e.LabelEditBox->geometry(), QRect(20, 14, 260, 212));
        EXPECT_EQ(e.DefaultBtn->geometry(), QRect(200, 248, 80, 20));
        EXPECT_EQ(e.DefaultBtn->text(), QStringLiteral("OK"));
        EXPECT_TRUE(e.DefaultBtn->isDefault());
        EXPECT_EQ(e.MainButtonBar->geometry(), QRect(20, 245, 168, 20));
        EXPECT_EQ(e.MainButtonBar->focusPolicy(), Qt::TabFocus);

        EXPECT_EQ(Names(e), QStringList({"Personal To-Do", "Shopping"}));
        EXPECT_EQ(e.RowLabel(0), personal);
        EXPECT_EQ(e.RowLabel(1), shopping);
        EXPECT_EQ(e.LabelEditBox->Cell(0, 0), QString());
        // -1 means no row is selected. That is why "-" and "Edit" start disabled.
        EXPECT_EQ(e.LabelEditBox->ListIndex(), -1);
        EXPECT_EQ(e.LabelEditBox->CellRect(0, 0).size(), QSize(24, 20));

        ASSERT_EQ(e.MainButtonBar->ButtonCount(), 3);
        EXPECT_EQ(e.MainButtonBar->Button(0)->Caption, QStringLiteral("+"));
        EXPECT_EQ(e.MainButtonBar->Button(1)->Caption, QStringLiteral("-"));
        EXPECT_EQ(e.MainButtonBar->Button(2)->Caption, QStringLiteral("Edit"));
        const QFontMetricsF metrics(QZToolbarKit::FontNamed(QStringLiteral("System"), 0));
        // The button width is the caption's advance in the System font plus 8, with 23 as the
        // minimum. For an advance of 25.3, int(33.3) gives 33.
        EXPECT_EQ(e.MainButtonBar->Button(2)->Width(),
                  std::max(23, int(metrics.horizontalAdvance(QStringLiteral("Edit")) + 8)));
        EXPECT_EQ(MinusAndEdit(e), std::make_pair(false, false));
    });
    EXPECT_TRUE(sheetWasModal);
    EXPECT_TRUE(result);
}

TEST_F(EditLabelsWindowTest, ADocumentWithoutLabelsShowsAnEmptyListAndOnlyPlus)
{
    // Both default labels are removed first, so the sheet opens on a document with no labels.
    ASSERT_TRUE(document->deleteLabelItem(personal));
    ASSERT_TRUE(document->deleteLabelItem(shopping));
    runSheet([](EditLabelsWindow& e) {
        EXPECT_EQ(e.LabelEditBox->ListCount(), 0);
        EXPECT_EQ(MinusAndEdit(e), std::make_pair(false, false));
        // A double-click in the empty list opens nothing.
        TestKit::doubleClick(e.LabelEditBox->viewport(), Qt::LeftButton, QPoint(100, 50));
        EXPECT_EQ(e.LabelEditBox->ActiveCell(), nullptr);
    });
}

TEST_F(EditLabelsWindowTest, MinusAndEditFollowTheSelection)
{
    runSheet([](EditLabelsWindow& e) {
        ClickCell(e, 1, 1);
        EXPECT_EQ(e.LabelEditBox->ListIndex(), 1);
        EXPECT_EQ(MinusAndEdit(e), std::make_pair(true, true));
        // Clearing the selection in code disables both buttons again. The clicks that follow show
        // that disabled buttons neither open a rename nor delete a row.
        e.LabelEditBox->SetListIndex(-1);
        EXPECT_EQ(MinusAndEdit(e), std::make_pair(false, false));
        // Disabled buttons do nothing.
        ClickBarButton(e, QStringLiteral("Edit"));
        EXPECT_EQ(e.LabelEditBox->ActiveCell(), nullptr);
        ClickBarButton(e, QStringLiteral("-"));
        EXPECT_EQ(e.LabelEditBox->ListCount(), 2);
    });
    EXPECT_EQ(document->getLabelList().size(), 2);
}

TEST_F(EditLabelsWindowTest, PlusAddsANamedNumberedColouredLabelAndOpensItsName)
{
    runSheet([this](EditLabelsWindow& e) {
        ClickBarButton(e, QStringLiteral("+"));
        // The new label is appended to the end of the document's list and becomes row 2, which is
        // then selected.
        ASSERT_EQ(document->getLabelList().size(), 3);
        const LabelListItem::Ptr added = document->getLabelList().last();
        EXPECT_EQ(e.LabelEditBox->ListCount(), 3);
        EXPECT_EQ(e.RowLabel(2), added);
        EXPECT_EQ(e.LabelEditBox->ListIndex(), 2);
        EXPECT_EQ(MinusAndEdit(e), std::make_pair(true, true));
        QLineEdit* cell = e.LabelEditBox->ActiveCell();
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(), QStringLiteral("Untitled label"));
        // The whole default name is selected, so whatever the user types replaces it.
        EXPECT_EQ(cell->selectedText(), QStringLiteral("Untitled label"));
        QTest::keyClicks(cell, QStringLiteral("Errands"));
        // Return commits the typed name to the label itself, as the check on added->getText()
        // shows.
        QTest::keyClick(cell, Qt::Key_Return);
        // Return ends the name, not the sheet.
        EXPECT_TRUE(e.isVisible());
        EXPECT_EQ(added->getText(), QStringLiteral("Errands"));

        ClickBarButton(e, QStringLiteral("+"));
        ASSERT_NE(e.LabelEditBox->ActiveCell(), nullptr);
        // Return without typing keeps "Untitled label" as the fourth label's name.
        QTest::keyClick(e.LabelEditBox->ActiveCell(), Qt::Key_Return);
    });
    const QList<LabelListItem::Ptr>& labels = document->getLabelList();
    ASSERT_EQ(labels.size(), 4);
    EXPECT_EQ(labels[3]->getText(), QStringLiteral("Untitled label"));
    // Reference numbers continue after the defaults (1001 and 1002 are used by the deletion test),
    // so the two added labels get 1003 and 1004.
    EXPECT_EQ(labels[2]->getRefNum(), 1003);
    EXPECT_EQ(labels[3]->getRefNum(), 1004);
    // Each added label gets its own colour, and every channel of it lies between 180 and 230.
    EXPECT_NE(labels[2]->getColor(), labels[3]->getColor());
    for (const LabelListItem::Ptr& label : {labels[2], labels[3]}) {
        const QColor c = label->getColor();
        for (int channel : {c.red(), c.green(), c.blue()}) {
            EXPECT_GE(channel, 180);
            EXPECT_LE(channel, 230);
        }
    }
}

TEST_F(EditLabelsWindowTest, ARenameIsStoredAsTypedUnlessEmptyOrOnlyOtherCase)
{
    struct Case {
        const char* typed;
        const char* stored;
        const char* shown;
    };
    // An empty name keeps the old one. A name that differs only in letter case is shown as typed
    // but stored unchanged. Blank names and markup are stored literally.
    const Case cases[] = {
        {"Groceries", "Groceries", "Groceries"},
        {"", "Shopping", "Shopping"},
        {"SHOPPING", "Shopping", "SHOPPING"},
        {"   ", "   ", "   "},
        {"R&D <b>x</b>", "R&D <b>x</b>", "R&D <b>x</b>"},
    };
    for (const Case& c : cases) {
        // Reset on every pass, because the first case renames the label.
        shopping->setText(QStringLiteral("Shopping"));
        runSheet([&c](EditLabelsWindow& e) {
            ClickCell(e, 1, 1);
            ClickBarButton(e, QStringLiteral("Edit"));
            QLineEdit* cell = e.LabelEditBox->ActiveCell();
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->selectedText(), QStringLiteral("Shopping"));
            // Deletes the selected old name, so the typed text becomes the whole name; the empty
            // case leaves the field empty.
            cell->del();
            QTest::keyClicks(cell, QString::fromUtf8(c.typed));
            QTest::keyClick(cell, Qt::Key_Return);
            EXPECT_EQ(e.LabelEditBox->Cell(1, 1), QString::fromUtf8(c.shown)) << c.typed;
        });
        EXPECT_EQ(shopping->getText(), QString::fromUtf8(c.stored)) << c.typed;
        // Each case opens its own editor, so the previous one is deleted and the pointer cleared
        // before the next runSheet.
        delete editor;
        editor = nullptr;
    }
}

TEST_F(EditLabelsWindowTest, OkWhileANameIsOpenStoresIt)
{
    const bool result = runSheet([](EditLabelsWindow& e) {
        ClickCell(e, 0, 1);
        // The first click selects the row and the double-click on its name cell opens the rename,
        // with the old name selected.
        TestKit::doubleClick(e.LabelEditBox->viewport(), Qt::LeftButton, CellCentre(e, 0, 1));
        QLineEdit* cell = e.LabelEditBox->ActiveCell();
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->selectedText(), QStringLiteral("Personal To-Do"));
        QTest::keyClicks(cell, QStringLiteral("Home"));
        // Clicking OK while the field is open commits "Home" before the sheet ends.
        QTest::mouseClick(e.DefaultBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(personal->getText(), QStringLiteral("Home"));
}

TEST_F(EditLabelsWindowTest, ReturnEscapeAndCommandPeriodEndTheSheetAsOkDoes)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // On macOS Qt maps ControlModifier to the Command key, so the third case is Command-period
    // there.
    const Case cases[] = {
        {"Return", Qt::Key_Return, {}},
        {"Escape", Qt::Key_Escape, {}},
        {"Command-period", Qt::Key_Period, Qt::ControlModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool result = runSheet(
            [&c](EditLabelsWindow& e) {
                e.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
                e.LabelEditBox->setFocus();
                QTest::keyClick(e.LabelEditBox, c.key, c.modifiers);
                EXPECT_FALSE(e.isVisible());
            },
            false);
        EXPECT_TRUE(result);
        delete editor;
        editor = nullptr;
    }
}

TEST_F(EditLabelsWindowTest, EscapeInARenameKeepsTheOldNameAndTheSheet)
{
    const bool result = runSheet(
        [](EditLabelsWindow& e) {
            e.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
            ClickCell(e, 1, 1);
            ClickBarButton(e, QStringLiteral("Edit"));
            QLineEdit* cell = e.LabelEditBox->ActiveCell();
            ASSERT_NE(cell, nullptr);
            QTest::keyClicks(cell, QStringLiteral("Groceries"));
            // Escape inside the field cancels only the rename. The row shows the old name again
            // and the sheet stays open.
            QTest::keyClick(cell, Qt::Key_Escape);
            EXPECT_TRUE(e.isVisible());
            EXPECT_EQ(e.LabelEditBox->ActiveCell(), nullptr);
            EXPECT_EQ(e.LabelEditBox->Cell(1, 1), QStringLiteral("Shopping"));
            // The next Escape is outside the rename.
            QTest::keyClick(e.LabelEditBox, Qt::Key_Escape);
            EXPECT_FALSE(e.isVisible());
        },
        false);
    EXPECT_TRUE(result);
    EXPECT_EQ(shopping->getText(), QStringLiteral("Shopping"));
}

TEST_F(EditLabelsWindowTest, TheSheetRunsBesideTheEventLoopAndEndsWithItsOwnOk)
{
    // A second window with a sheet of its own, opened while the first is open.
    QWidget second;
    second.resize(350, 350);
    second.show();
    // These two sheets are not the fixture's editor, so this test deletes them itself at the end.
    auto* first = new EditLabelsWindow(window.get());
    first->Document = document;
    auto* other = new EditLabelsWindow(&second);
    other->Document = document;
    QSignalSpy firstEnded(first, &QDialog::finished);
    QSignalSpy otherEnded(other, &QDialog::finished);
    // Both calls return while their sheets are open, so the second can open while the first is
    // still showing.
    first->DoEditLabels();
    other->DoEditLabels();
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(other->isVisible());
    // Each blocks only its own window.
    EXPECT_EQ(first->windowModality(), Qt::WindowModal);
    EXPECT_EQ(other->windowModality(), Qt::WindowModal);

    QTest::mouseClick(first->DefaultBtn, Qt::LeftButton);
    EXPECT_EQ(firstEnded.count(), 1);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(first->Result());
    // Ending the first sheet leaves the second open, with its finished signal not yet emitted.
    EXPECT_TRUE(other->isVisible());
    EXPECT_EQ(otherEnded.count(), 0);

    QTest::mouseClick(other->DefaultBtn, Qt::LeftButton);
    EXPECT_EQ(otherEnded.count(), 1);
    delete first;
    delete other;
}

TEST_F(EditLabelsWindowTest, InsertOrPlusInTheListAddsALabelAndOpensItsName)
{
    const KeyCase cases[] = {
        {"Insert", Qt::Key_Insert, Qt::NoModifier},
        {"+", Qt::Key_Plus, Qt::ShiftModifier},
        {"keypad +", Qt::Key_Plus, Qt::KeypadModifier},
    };
    // Every case works on the same document, so the expected label count grows by one per case: 3,
    // then 4, then 5.
    int labels = 2;
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        runSheet([&](EditLabelsWindow& e) {
            KeyboardInList(e);
            Type(c.key, c.modifiers);
            ASSERT_EQ(document->getLabelList().size(), labels + 1);
            EXPECT_EQ(e.LabelEditBox->ListIndex(), labels);
            QLineEdit* cell = e.LabelEditBox->ActiveCell();
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(QApplication::focusWidget(), cell);
            EXPECT_EQ(cell->selectedText(), QStringLiteral("Untitled label"));
            // Types the case name into the field, so each added label ends up with a distinct name
            // that can be checked.
            QTest::keyClicks(cell, QString::fromLatin1(c.name));
            Type(Qt::Key_Return);
            EXPECT_EQ(document->getLabelList().last()->getText(), QString::fromLatin1(c.name));
            // The keyboard is back in the list, the sheet still open.
            EXPECT_TRUE(e.LabelEditBox->hasFocus());
            EXPECT_TRUE(e.isVisible());
        });
        ++labels;
        delete editor;
        editor = nullptr;
    }
}

TEST_F(EditLabelsWindowTest, F2RenamesTheSelectedLabel)
{
    const KeyCase cases[] = {
        {"F2", Qt::Key_F2, Qt::NoModifier},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        shopping->setText(QStringLiteral("Shopping"));
        runSheet([&](EditLabelsWindow& e) {
            KeyboardInList(e);
            // From no selection, the first Down selects row 0 and the second selects row 1,
            // Shopping.
            Type(Qt::Key_Down);
            Type(Qt::Key_Down);
            ASSERT_EQ(e.LabelEditBox->ListIndex(), 1);
            Type(c.key, c.modifiers);
            QLineEdit* cell = e.LabelEditBox->ActiveCell();
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->selectedText(), QStringLiteral("Shopping"));
            QTest::keyClicks(cell, QStringLiteral("Groceries"));
            Type(Qt::Key_Return);
            EXPECT_TRUE(e.isVisible());
        });
        EXPECT_EQ(shopping->getText(), QStringLiteral("Groceries"));
        // Only the selected label is renamed.
        EXPECT_EQ(personal->getText(), QStringLiteral("Personal To-Do"));
        delete editor;
        editor = nullptr;
    }
}

// OK is the sheet's default button: Return presses it also with a label selected, and after
// a Remove Label question that was cancelled.
TEST_F(EditLabelsWindowTest, ReturnOrEnterWithALabelSelectedPressesOk)
{
    // An item on Shopping makes it a used label, so deleting it asks the question that the last
    // two cases cancel.
    addItem(QStringLiteral("Milk"), shopping, false);
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Before the key, with Shopping selected.
        std::function<void(EditLabelsWindow&)> before;
    };
    // Wraps an action that asks the question. The answer is queued as Cancel, then the wrapper
    // waits for focus to come back and checks that Shopping is still selected before the key is
    // typed.
    const auto cancelQuestion = [](std::function<void(EditLabelsWindow&)> ask) {
        return [ask](EditLabelsWindow& e) {
            AnswerQuestionWith(QStringLiteral("Cancel"));
            ask(e);
            KeyboardBackInList(e);
            ASSERT_EQ(e.LabelEditBox->ListIndex(), 1);
        };
    };
    const auto nothing = [](EditLabelsWindow&) {};
    const auto deleteKey = [](EditLabelsWindow&) { Type(Qt::Key_Delete); };
    const auto minusButton = [](EditLabelsWindow& e) { ClickBarButton(e, QStringLiteral("-")); };
    const Case cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, nothing},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, nothing},
        {"Return after Delete was cancelled", Qt::Key_Return, Qt::NoModifier,
         cancelQuestion(deleteKey)},
        {"Return after \"-\" was cancelled", Qt::Key_Return, Qt::NoModifier,
         cancelQuestion(minusButton)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool result = runSheet(
            [&c](EditLabelsWindow& e) {
                KeyboardInList(e);
                Type(Qt::Key_Down);
                Type(Qt::Key_Down);
                ASSERT_EQ(e.LabelEditBox->ListIndex(), 1);
                c.before(e);
                Type(c.key, c.modifiers);
                EXPECT_EQ(e.LabelEditBox->ActiveCell(), nullptr) << "no rename started";
                EXPECT_FALSE(e.isVisible());
            },
            false);
        EXPECT_TRUE(result);
        // The same two names after every case show that no label was deleted or added, and that
        // Return started no rename.
        EXPECT_EQ(DocumentNames(*document), QStringList({"Personal To-Do", "Shopping"}));
        delete editor;
        editor = nullptr;
    }
}

TEST_F(EditLabelsWindowTest, SpaceOrCtrlEOpensTheColourPickerForTheSelectedLabel)
{
    const KeyCase cases[] = {
        {"Space", Qt::Key_Space, Qt::NoModifier},
        {"Ctrl+E", Qt::Key_E, Qt::ControlModifier},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset on each pass, since the first case changes Personal's colour.
        personal->setColor(QColor(190, 190, 250));
        runSheet([&](EditLabelsWindow& e) {
            KeyboardInList(e);
            Type(Qt::Key_Down);
            ASSERT_EQ(e.LabelEditBox->ListIndex(), 0);
            QString title;
            QColor start;
            // Queued before the key, because the key does not return until the picker closes.
            AnswerColorPicker(QColor(200, 100, 50), &title, &start);
            Type(c.key, c.modifiers);
            EXPECT_EQ(title, QStringLiteral("Choose the label color."));
            EXPECT_EQ(start, QColor(190, 190, 250));
            EXPECT_EQ(personal->getColor(), QColor(200, 100, 50));
            EXPECT_EQ(e.LabelEditBox->ActiveCell(), nullptr);
            KeyboardBackInList(e);
        });
        // Shopping keeps its default colour: only the selected label is recoloured.
        EXPECT_EQ(shopping->getColor(), QColor(190, 250, 190));
        delete editor;
        editor = nullptr;
    }
}

TEST_F(EditLabelsWindowTest, DeleteInTheListDeletesTheSelectedLabelAskingAsMinusDoes)
{
    addItem(QStringLiteral("Milk"), shopping, false);
    runSheet([this](EditLabelsWindow& e) {
        KeyboardInList(e);
        // Nothing selected: nothing to delete.
        Type(Qt::Key_Delete);
        EXPECT_EQ(e.LabelEditBox->ListCount(), 2);

        Type(Qt::Key_Down);
        Type(Qt::Key_Down);
        QString message;
        AnswerQuestionWith(QStringLiteral("Cancel"), &message);
        Type(Qt::Key_Delete);
        KeyboardBackInList(e);
        // The question names the count that shouldRemoveLabel received, here the single Milk item.
        EXPECT_TRUE(message.startsWith(QStringLiteral("There are 1 items"))) << message;
        EXPECT_EQ(Names(e), QStringList({"Personal To-Do", "Shopping"}));
        EXPECT_EQ(e.LabelEditBox->ListIndex(), 1);

        // Keep Unlabeled lets the label go. Its row disappears and the selection is cleared.
        AnswerQuestionWith(QStringLiteral("Keep Unlabeled"));
        Type(Qt::Key_Delete);
        KeyboardBackInList(e);
        EXPECT_EQ(Names(e), QStringList({"Personal To-Do"}));
        EXPECT_EQ(e.LabelEditBox->ListIndex(), -1);
        // Nothing selected: Up selects the last row.
        Type(Qt::Key_Up);
        EXPECT_EQ(e.LabelEditBox->ListIndex(), 0);
    });
    EXPECT_EQ(DocumentNames(*document), QStringList({"Personal To-Do"}));
    // Each question logs an ask, but only the deletion that went through reloads the main list and
    // rebuilds the filter menu, once each.
    EXPECT_EQ(owner->calls, QStringList({"ask 1", "ask 1", "reload", "buildFilter"}));
}

TEST_F(EditLabelsWindowTest, TabReachesTheListTheBarAndOkAndTheBarWorksFromTheKeyboard)
{
    const bool result = runSheet(
        [this](EditLabelsWindow& e) {
            KeyboardInList(e);
            // The tab order is list, bar, OK and back to the list. Backtab walks it in reverse.
            Type(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), e.MainButtonBar);
            Type(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), e.DefaultBtn);
            Type(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), e.LabelEditBox);
            Type(Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(QApplication::focusWidget(), e.DefaultBtn);
            Type(Qt::Key_Backtab, Qt::ShiftModifier);
            ASSERT_EQ(QApplication::focusWidget(), e.MainButtonBar);

            // "+" first: it adds a label and the keyboard goes into its name.
            Type(Qt::Key_Space);
            ASSERT_EQ(document->getLabelList().size(), 3);
            QLineEdit* cell = e.LabelEditBox->ActiveCell();
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(QApplication::focusWidget(), cell);
            Type(Qt::Key_Return);

            // Right reaches "-", which deletes the selected (new) label.
            Type(Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), e.MainButtonBar);
            Type(Qt::Key_Right);
            Type(Qt::Key_Space);
            EXPECT_EQ(Names(e), QStringList({"Personal To-Do", "Shopping"}));
            EXPECT_EQ(QApplication::focusWidget(), e.MainButtonBar);
            // With nothing selected only "+" is left to the keyboard; Return presses it, not OK.
            Type(Qt::Key_Right);
            // The bar keeps focus, so Return presses its framed "+" and not the default OK. A
            // third label is added and its name opened.
            Type(Qt::Key_Return);
            EXPECT_TRUE(e.isVisible());
            ASSERT_EQ(document->getLabelList().size(), 3);
            // Escape cancels only the open rename. The new label keeps "Untitled label" and the
            // sheet stays open.
            Type(Qt::Key_Escape);
            EXPECT_TRUE(e.isVisible());

            Type(Qt::Key_Tab);
            // From the list, two Tabs pass the bar and reach OK, which Space then presses.
            Type(Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), e.DefaultBtn);
            Type(Qt::Key_Space);
            EXPECT_FALSE(e.isVisible());
        },
        false);
    EXPECT_TRUE(result);
    EXPECT_EQ(DocumentNames(*document),
              QStringList({"Personal To-Do", "Shopping", "Untitled label"}));
}

TEST_F(EditLabelsWindowTest, DeletingAnUnusedLabelAsksNothing)
{
    // Only Personal is used, so Shopping can go without a question.
    addItem(QStringLiteral("Call mum"), personal, false);
    runSheet([this](EditLabelsWindow& e) {
        ClickCell(e, 1, 1);
        // Any dialog now would be the question, which must not come.
        bool asked = false;
        // Any dialog that appears is checked. If it is the question, it is recorded and closed at
        // once, so the test fails instead of hanging.
        QTimer::singleShot(0, [&asked] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                asked = qobject_cast<LabelRemoveWindow*>(modal) != nullptr;
                if (asked)
                    static_cast<QDialog*>(modal)->done(0);
            }
        });
        ClickBarButton(e, QStringLiteral("-"));
        // Lets the queued timer run, in case no modal loop ran it.
        QCoreApplication::processEvents();
        EXPECT_FALSE(asked);
        EXPECT_EQ(Names(e), QStringList({"Personal To-Do"}));
        // The selection went with the row: nothing is left for "-" or "Edit" to act on.
        EXPECT_EQ(e.LabelEditBox->ListIndex(), -1);
        EXPECT_EQ(MinusAndEdit(e), std::make_pair(false, false));
        ClickBarButton(e, QStringLiteral("-"));
        ClickBarButton(e, QStringLiteral("Edit"));
        EXPECT_EQ(Names(e), QStringList({"Personal To-Do"}));
        EXPECT_EQ(e.LabelEditBox->ActiveCell(), nullptr);
    });
    EXPECT_EQ(DocumentNames(*document), QStringList({"Personal To-Do"}));
    // The deleted label's tag is marked as deleted, not erased.
    EXPECT_TRUE(shopping->getTag()->MarkAsDeleted);
    // No "ask" in calls: an unused label is removed without asking the owner.
    EXPECT_EQ(owner->calls, QStringList({"reload", "buildFilter"}));
}

TEST_F(EditLabelsWindowTest, DeletingAUsedLabelDoesWhatTheAnswerSays)
{
    struct Case {
        const char* answer;
        bool labelGoes;
        bool itemsDeleted;
        const char* itemLabel;
    };
    // Remove Items marks both Shopping items as deleted but leaves their label value alone. Keep
    // Unlabeled sets their label to 0. Cancel changes nothing.
    const Case cases[] = {
        {"Remove Items", true, true, "1002"},
        {"Keep Unlabeled", true, false, "0"},
        {"Cancel", false, false, "1002"},
    };
    for (const Case& c : cases) {
        // A fresh document and owner for each case, so items and calls from the previous case do
        // not carry over.
        SetUp();
        const HTMLTag::Ptr open = addItem(QStringLiteral("Milk"), shopping, false);
        const HTMLTag::Ptr done = addItem(QStringLiteral("Bread"), shopping, true);
        const HTMLTag::Ptr other = addItem(QStringLiteral("Call mum"), personal, false);
        // The filter shows the label about to go.
        document->SetValue(QStringLiteral("label"), QStringLiteral("1002"));
        // Taken after the filter is set, so Cancel can be shown to leave the file byte for byte
        // unchanged.
        const QByteArray before = documentBytes();
        QString message;
        runSheet([&](EditLabelsWindow& e) {
            ClickCell(e, 1, 1);
            AnswerQuestionWith(QString::fromLatin1(c.answer), &message);
            ClickBarButton(e, QStringLiteral("-"));
            EXPECT_EQ(e.LabelEditBox->ListCount(), c.labelGoes ? 1 : 2) << c.answer;
            EXPECT_EQ(e.LabelEditBox->ListIndex(), c.labelGoes ? -1 : 1) << c.answer;
            // "-" and "Edit" stay enabled only while the cancelled label is still selected.
            EXPECT_EQ(MinusAndEdit(e), std::make_pair(!c.labelGoes, !c.labelGoes)) << c.answer;
        });
        EXPECT_TRUE(message.startsWith(QStringLiteral("There are 2 items"))) << message;
        EXPECT_EQ(owner->calls.first(), QStringLiteral("ask 2"));
        for (const HTMLTag::Ptr& item : {open, done}) {
            EXPECT_EQ(item->MarkAsDeleted, c.itemsDeleted) << c.answer;
            EXPECT_EQ(item->GetValue(QStringLiteral("label"), QString()),
                      QLatin1String(c.itemLabel))
                << c.answer;
        }
        EXPECT_FALSE(other->MarkAsDeleted);
        // The Personal item is untouched in every case.
        EXPECT_EQ(other->GetValue(QStringLiteral("label"), QString()), QStringLiteral("1001"));
        if (c.labelGoes) {
            EXPECT_EQ(DocumentNames(*document), QStringList({"Personal To-Do"}));
            EXPECT_EQ(owner->calls, QStringList({"ask 2", "reload", "buildFilter"}));
            // Nothing points at the missing label: the filter is back on every label.
            EXPECT_EQ(document->GetValue(QStringLiteral("label"), QString()), QStringLiteral("0"));
            const HTMLTag::Ptr typed = document->createNewListItem(QStringLiteral("New"));
            EXPECT_EQ(typed->GetValue(QStringLiteral("label"), QString()), QStringLiteral("0"));
        } else {
            // A cancelled deletion leaves the saved bytes identical, and only the question was
            // logged.
            EXPECT_EQ(documentBytes(), before);
            EXPECT_EQ(owner->calls, QStringList({"ask 2"}));
        }
        delete editor;
        editor = nullptr;
    }
}

TEST_F(EditLabelsWindowTest, TheSwatchColumnOpensTheColourPicker)
{
    const QByteArray before = documentBytes();
    runSheet([this](EditLabelsWindow& e) {
        // Cancelled: nothing changes.
        QString title;
        QColor start;
        // An invalid colour cancels the picker. The label keeps 190,250,190, and that colour was
        // also where the picker started.
        AnswerColorPicker(QColor(), &title, &start);
        ClickCell(e, 1, 0);
        EXPECT_EQ(title, QStringLiteral("Choose the label color."));
        EXPECT_EQ(start, QColor(190, 250, 190));
        EXPECT_EQ(shopping->getColor(), QColor(190, 250, 190));

        // A click in the name column never opens it.
        bool opened = false;
        // Catches and rejects a picker, should one open, so that the test checks instead of
        // hanging.
        QTimer::singleShot(0, [&opened] {
            if (auto* picker = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
                opened = true;
                picker->reject();
            }
        });
        ClickCell(e, 0, 1);
        QCoreApplication::processEvents();
        EXPECT_FALSE(opened);

        // Anywhere in the swatch column, confirmed: the label takes the colour.
        AnswerColorPicker(QColor(200, 100, 50), nullptr, nullptr);
        // Clicking one pixel in from the cell's bottom-right corner shows that the whole swatch
        // cell opens the picker, not only the drawn square.
        const QRect cell = e.LabelEditBox->CellRect(0, 0);
        QTest::mouseClick(e.LabelEditBox->viewport(), Qt::LeftButton, {},
                          cell.bottomRight() - QPoint(1, 1));
        EXPECT_EQ(personal->getColor(), QColor(200, 100, 50));
    });
    EXPECT_EQ(shopping->getColor(), QColor(190, 250, 190));
    // The new colour is saved. Restoring the old colour gives back the original bytes, so the
    // colour was the only change.
    EXPECT_NE(documentBytes(), before);
    personal->setColor(QColor(190, 190, 250));
    EXPECT_EQ(documentBytes(), before);
}

TEST_F(EditLabelsWindowTest, RowsAlternateAndSwatchesAreOutlinedInHalfTheColour)
{
    personal->setColor(QColor(200, 100, 50));
    shopping->setColor(QColor(101, 51, 255));
    runSheet([](EditLabelsWindow& e) {
        QWidget* viewport = e.LabelEditBox->viewport();
        const auto pixel = [viewport](const QImage& image, QPoint p) {
            // The grab is taken in device pixels, so logical points are scaled by the image's
            // device pixel ratio.
            return QColor(image.pixel(p * image.devicePixelRatio())).toRgb();
        };
        QImage shot = viewport->grab().toImage();
        const QPoint row0 = e.LabelEditBox->CellRect(0, 0).topLeft();
        const QPoint row1 = e.LabelEditBox->CellRect(1, 0).topLeft();
        // Relative to the cell's top-left corner, the outline runs from (4,2) to (19,17) in half
        // the colour: 200,100,50 becomes 100,50,25. The fill starts one pixel inside that, and
        // just outside it the row's background shows.
        EXPECT_EQ(pixel(shot, row0 + QPoint(4, 2)), QColor(100, 50, 25));
        EXPECT_EQ(pixel(shot, row0 + QPoint(19, 17)), QColor(100, 50, 25));
        EXPECT_EQ(pixel(shot, row0 + QPoint(5, 3)), QColor(200, 100, 50));
        EXPECT_EQ(pixel(shot, row0 + QPoint(18, 16)), QColor(200, 100, 50));
        EXPECT_EQ(pixel(shot, row0 + QPoint(3, 2)), QColor(255, 255, 255));
        EXPECT_EQ(pixel(shot, row0 + QPoint(20, 18)), QColor(255, 255, 255));
        // Half of an odd channel may go either way.
        const QColor outline1 = pixel(shot, row1 + QPoint(4, 2));
        // Half of 101 and 255 is expected as 50 and 127. Green, 51, may come out as 25 or 26.
        EXPECT_EQ(outline1.red(), 50);
        EXPECT_EQ(outline1.blue(), 127);
        EXPECT_NEAR(outline1.green(), 25, 1);
        EXPECT_EQ(pixel(shot, row1 + QPoint(10, 10)), QColor(101, 51, 255));
        // Row 1 carries the alternate stripe 237,241,255, while row 0 is white. The name column
        // checks below show the stripe spanning the whole row.
        EXPECT_EQ(pixel(shot, row1 + QPoint(1, 1)), QColor(237, 241, 255));
        const QPoint name0 = e.LabelEditBox->CellRect(0, 1).topLeft();
        const QPoint name1 = e.LabelEditBox->CellRect(1, 1).topLeft();
        const int nameRight = e.LabelEditBox->CellRect(0, 1).width() - 2;
        EXPECT_EQ(pixel(shot, name0 + QPoint(nameRight, 1)), QColor(255, 255, 255));
        EXPECT_EQ(pixel(shot, name1 + QPoint(nameRight, 1)), QColor(237, 241, 255));
        // Below the last row the list keeps its own background.
        const QColor base = e.LabelEditBox->palette().color(QPalette::Base);
        // 30 pixels below the top of the last row lies outside every row, where the list's Base
        // palette colour shows.
        EXPECT_EQ(pixel(shot, QPoint(nameRight, row1.y() + 30)), base.toRgb());

        // A selected row shows the selection instead of its stripe, and keeps its swatch.
        e.LabelEditBox->SetListIndex(1);
        shot = viewport->grab().toImage();
        EXPECT_NE(pixel(shot, name1 + QPoint(nameRight, 1)), QColor(237, 241, 255));
        EXPECT_EQ(pixel(shot, row1 + QPoint(10, 10)), QColor(101, 51, 255));
        // Selection replaces the stripe, but the swatch fill and its outline stay exactly as they
        // were.
        EXPECT_EQ(pixel(shot, row1 + QPoint(4, 2)), outline1);
    });
}

TEST_F(EditLabelsWindowTest, ScreenReadersHearTheRowsAndTheButtonBar)
{
    runSheet([this](EditLabelsWindow& e) {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(e.LabelEditBox);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->role(), QAccessible::List);
        EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Labels"));
        QAccessibleTableInterface* table = list->tableInterface();
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->rowCount(), 2);
        EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("Personal To-Do"));
        EXPECT_EQ(table->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("Shopping"));

        // The bar's three buttons, named, each pressed as a click would.
        e.LabelEditBox->SetListIndex(1);
        // Refreshes the bar's enabled states for the selection just set in code, before the
        // accessibility states are read.
        e.MainButtonBar->ValidateItems();
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(e.MainButtonBar);
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->childCount(), 3);
        const QStringList names = {"Add Label", "Remove Label", "Edit Label Name"};
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface* button = bar->child(i);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->role(), QAccessible::Button);
            EXPECT_EQ(button->text(QAccessible::Name), names[i]);
            EXPECT_EQ(button->parent(), bar);
            EXPECT_EQ(bar->indexOfChild(button), i);
            EXPECT_FALSE(button->state().disabled);
            ASSERT_NE(button->actionInterface(), nullptr);
            EXPECT_EQ(button->actionInterface()->actionNames(),
                      QStringList{QAccessibleActionInterface::pressAction()});
            const QRect r = button->rect();
            EXPECT_TRUE(bar->rect().contains(r));
            // Hit-testing the centre of each button's rectangle has to return that same button.
            EXPECT_EQ(bar->childAt(r.center().x(), r.center().y()), button);
        }
        // Edit opens the selected label's name.
        bar->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        ASSERT_NE(e.LabelEditBox->ActiveCell(), nullptr);
        EXPECT_EQ(e.LabelEditBox->ActiveCell()->selectedText(), QStringLiteral("Shopping"));
        // Escape cancels this rename, so Shopping keeps its name before Add is pressed.
        QTest::keyClick(e.LabelEditBox->ActiveCell(), Qt::Key_Escape);
        // Add adds a label as "+" does.
        bar->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(document->getLabelList().size(), 3);
        ASSERT_NE(e.LabelEditBox->ActiveCell(), nullptr);
        QTest::keyClick(e.LabelEditBox->ActiveCell(), Qt::Key_Return);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(e.LabelEditBox)
                      ->tableInterface()
                      ->cellAt(2, 0)
                      ->text(QAccessible::Name),
                  QStringLiteral("Untitled label"));

        // Without a selection Remove and Rename are disabled and have nothing to do.
        e.LabelEditBox->SetListIndex(-1);
        e.MainButtonBar->ValidateItems();
        EXPECT_TRUE(bar->child(1)->state().disabled);
        // A disabled button offers no actions, and pressing it anyway adds or removes nothing.
        EXPECT_TRUE(bar->child(1)->actionInterface()->actionNames().isEmpty());
        bar->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(document->getLabelList().size(), 3);
    });
}

namespace {

// Whether target lies in the tree under root, reached child by child as a screen reader walks.
bool Reaches(QAccessibleInterface* root, QAccessibleInterface* target, int depth = 0)
{
    // The depth cap bounds the walk if a tree is deep or loops back on itself. A null child ends
    // that branch.
    if (!root || depth > 12)
        return false;
    if (root == target)
        return true;
    for (int i = 0; i < root->childCount(); ++i) {
        if (Reaches(root->child(i), target, depth + 1))
            return true;
    }
    return false;
}

}

TEST_F(EditLabelsWindowTest, ARenameIsAFocusedNamedTextFieldThatEndsWithTheNewName)
{
    // Kept for the whole test, so the accessibility events raised during it can be read back
    // through AccessibleEvents.
    AccessibleEvents listening;
    runSheet([](EditLabelsWindow& e) {
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        e.LabelEditBox->setFocus();
        e.LabelEditBox->SetListIndex(0);
        QTest::keyClick(e.LabelEditBox, Qt::Key_F2);
        QLineEdit* field = e.LabelEditBox->ActiveCell();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), field);

        // A focused, named, editable text field...
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::EditableText);
        EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Label name"));
        EXPECT_TRUE(iface->state().focused);
        EXPECT_FALSE(iface->state().readOnly);
        ASSERT_NE(iface->textInterface(), nullptr);
        ASSERT_NE(iface->editableTextInterface(), nullptr);
        EXPECT_EQ(iface->textInterface()->text(0, iface->textInterface()->characterCount()),
                  QStringLiteral("Personal To-Do"));
        // ... in the tree under the sheet, with the list as the parent that counts it ...
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(e.LabelEditBox);
        // The field must be reachable from the sheet's own interface by walking children, as a
        // screen reader does.
        EXPECT_TRUE(Reaches(QAccessible::queryAccessibleInterface(&e), iface));
        QAccessibleInterface* parent = iface->parent();
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->object(), e.LabelEditBox);
        EXPECT_GE(parent->indexOfChild(iface), 0);
        EXPECT_EQ(parent->child(parent->indexOfChild(iface)), iface);
        EXPECT_EQ(list->focusChild(), iface);

        // ... whose text and caret follow the typing.
        QTest::keyClicks(field, QStringLiteral("Home"));
        EXPECT_EQ(iface->textInterface()->text(0, iface->textInterface()->characterCount()),
                  QStringLiteral("Home"));
        EXPECT_EQ(iface->textInterface()->cursorPosition(), 4);

        // The rename ends: the row says its new name, and the list has the keyboard back.
        AccessibleEvents::events().clear();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(e.LabelEditBox->ActiveCell(), nullptr);
        const QList<AccessibleEvents::Event> renamed =
            AccessibleEvents::of(QAccessible::NameChanged);
        ASSERT_EQ(renamed.size(), 1);
        EXPECT_EQ(renamed.front().name, QStringLiteral("Home"));
        EXPECT_EQ(renamed.front().parent, e.LabelEditBox);
        EXPECT_EQ(renamed.front().row, 0);
        // Two children again means the two rows remain and the field's child is gone.
        EXPECT_EQ(list->childCount(), 2) << "the field is gone";
    });
    EXPECT_EQ(DocumentNames(*document), (QStringList{"Home", "Shopping"}));
}

TEST_F(EditLabelsWindowTest, TheBarIsNamedAndItsFramedButtonIsTheFocusedOne)
{
    AccessibleEvents listening;
    runSheet([](EditLabelsWindow& e) {
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        e.LabelEditBox->SetListIndex(1);
        e.MainButtonBar->ValidateItems();
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(e.MainButtonBar);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("Label Buttons"));
        // Before the bar has focus, no button counts as focused.
        EXPECT_EQ(bar->focusChild(), nullptr) << "no button is framed without the focus";

        e.MainButtonBar->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(e.MainButtonBar->hasFocus());
        // The last Focus event heard, or null if none has been recorded.
        const auto lastFocus = [] {
            const QList<AccessibleEvents::Event> focus = AccessibleEvents::of(QAccessible::Focus);
            return focus.isEmpty() ? nullptr : focus.back().iface;
        };
        for (const int framed : {0, 1, 2}) {
            SCOPED_TRACE(framed);
            QAccessibleInterface* button = bar->child(framed);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(bar->focusChild(), button);
            EXPECT_TRUE(button->state().focusable);
            for (int other = 0; other < bar->childCount(); ++other)
                EXPECT_EQ(bar->child(other)->state().focused, other == framed) << other;
            // The reader heard the framed button take the focus last, after the bar.
            EXPECT_TRUE(TestKit::waitUntil([&] { return lastFocus() == button; }));
            // Right moves the frame to the next button for the following pass.
            QTest::keyClick(e.MainButtonBar, Qt::Key_Right);
        }
    });
}

TEST_F(EditLabelsWindowTest, DeletingALabelIsHeardThenWhereTheKeyboardIs)
{
    runSheet([](EditLabelsWindow& e) {
        KeyboardInList(e);
        e.LabelEditBox->SetListIndex(1);
        // Delivers the list's queued meta-calls now, so events queued by earlier steps fire before
        // listening starts or are included before the check.
        const auto settle = [&e] {
            QCoreApplication::sendPostedEvents(e.LabelEditBox, QEvent::MetaCall);
        };
        settle();
        // Created after the first settle, so the selection set above is not among the heard
        // events.
        AccessibleEvents listening;
        // An unused label: nothing is asked.
        Type(Qt::Key_Delete);
        settle();
        ASSERT_EQ(Names(e), QStringList({"Personal To-Do"}));
        std::vector<Heard> heard;
        for (const AccessibleEvents::Event& ev : AccessibleEvents::events()) {
            // Keeps only the events about the list or its rows, ignoring the rest of the sheet.
            if (ev.parent == e.LabelEditBox || ev.object == e.LabelEditBox)
                heard.push_back({ev.type, ev.row, ev.name});
        }
        // The row is no longer selected and goes, told by its own index; then the reader is
        // on the list, which keeps the keyboard with no row selected.
        const std::vector<Heard> expected{
            {QAccessible::SelectionRemove, 1, QStringLiteral("Shopping")},
            {QAccessible::ObjectDestroyed, 1, QStringLiteral("Shopping")},
            {QAccessible::Focus, -1, QStringLiteral("Labels")}};
        EXPECT_EQ(heard, expected);
        EXPECT_TRUE(e.LabelEditBox->hasFocus());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(e.LabelEditBox)->focusChild(), nullptr);
    });
}
