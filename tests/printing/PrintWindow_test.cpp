// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintTestKit.h"
#include "DocumentBuilder.h"
#include "controls/QZListBox.h"
#include "document/RPreferences.h"
#include "document/TavlinPortableFormat.h"
#include "framework/DateKit.h"
#include "framework/Platform.h"
#include "printing/LimitedTextArea.h"
#include "printing/LittleArrows.h"
#include "printing/PrintJob.h"
#include "printing/PrintWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace PrintTestKit;

namespace {

const QColor kShopping(30, 160, 30);

QString documentBody(const QString& rootAttributes, int items)
{
    DocumentBuilder doc;
    doc.title(QStringLiteral("Groceries")).rawRootAttributes(rootAttributes.toUtf8());
    for (int i = 0; i < items; ++i) {
        doc.item(DocumentItem(1001 + i, QStringLiteral("Item %1").arg(i))
                     .label(i % 2 ? 1002 : 0)
                     .memo(i % 3 ? QString() : QStringLiteral("memo %1").arg(i))
                     .created(QStringLiteral("2010-1-1"))
                     .without(QStringLiteral("priority"))
                     .without(QStringLiteral("locpriority")));
    }
    doc.label(QStringLiteral("Personal"), 1001, QStringLiteral("&h00BEBEFA"))
        .label(QStringLiteral("Shopping"), 1002, QStringLiteral("&h001EA01E"));
    return QString::fromUtf8(doc.body());
}

class PrintWindowTest : public ::testing::Test {
protected:
    // The print window holds the program while it shows, and these tests show it themselves.
    const TestKit::ExpectsDialogs expectsPrintWindow;

    void SetUp() override
    {
        Platform::SetBeepHandler([this] { ++beeps; });
        DateKit::SetTodaySource([] { return QDate(2010, 3, 1); });
    }
    void TearDown() override
    {
        delete window;
        Platform::SetBeepHandler({});
        DateKit::SetTodaySource({});
    }

    // A new print window on a document of n items holding the root attributes.
    PrintWindow* open(const QString& rootAttributes = QString(), int items = 6)
    {
        if (!doc) {
            doc = std::make_shared<TavlinPortableFormat>();
            doc->ParseDocument(documentBody(rootAttributes, items));
        }
        delete window;
        window = new PrintWindow(nullptr, &prefs);
        window->LayoutSlice = layoutSlice;
        window->HoldLayoutAtPageForTests(layoutHold);
        window->ProgressDelay = progressDelay;
        window->Document = doc;
        spy = std::make_unique<QSignalSpy>(window, &PrintWindow::previewDrawn);
        window->setup(Rows(doc->getTavlinItemsForLabel(0, true)), doc->getLabelList());
        return window;
    }
    int redraws() const { return int(spy->count()); }

    static void click(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }
    // Presses Tab until the widget has the keyboard, as a user would reach it.
    void tabTo(QWidget* target)
    {
        for (int i = 0; i < 20 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), target)
            << "Tab never reached " << target->objectName().toStdString();
    }
    void activate()
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        window->EditTitleField->setFocus(Qt::TabFocusReason);
    }
    void arrow(bool up)
    {
        QWidget* a = window->LittleArrows1;
        const QPoint at(a->width() / 2, up ? 3 : a->height() - 3);
        QTest::mousePress(a, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(a, Qt::LeftButton, Qt::NoModifier, at);
    }
    QString attr(const char* name) const
    {
        return doc->GetValue(QLatin1String(name), QStringLiteral("(none)"));
    }

    // The preferences store the window is handed.
    RPreferences prefs;
    // Laid out at once, as a short list is; the page-per-turn lay-out has its own tests.
    int layoutSlice = 600000;
    // Where a lay-out waits (0: nowhere), for a test to act while it is under way.
    int layoutHold = 0;
    int progressDelay = 500;
    std::shared_ptr<TavlinPortableFormat> doc;
    QPointer<PrintWindow> window;
    std::unique_ptr<QSignalSpy> spy;
    int beeps = 0;
    QTemporaryDir dir;
};

}

TEST_F(PrintWindowTest, WindowAndControlsFollowTheDesign)
{
    open();
    EXPECT_EQ(window->windowTitle(), "Tavlin Print Settings");
    EXPECT_EQ(window->size(), QSize(673, 480));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(window->isVisible());

    struct Control {
        QWidget* widget;
        QRect geometry;
        QString text;
    };
    const Control controls[] = {
        {window->PrintBtn, {573, 440, 80, 20}, "Print"},
        {window->PushButton2, {481, 440, 80, 20}, "Cancel"},
        {window->PreviewBox, {20, 46, 323, 390}, ""},
        {window->StaticText1, {20, 14, 100, 20}, "Print Preview"},
        {window->ShowPreviewBox, {20, 440, 116, 20}, "Show Preview"},
        {window->StaticText2, {355, 46, 80, 20}, "Title:"},
        {window->EditTitleField, {447, 45, 206, 22}, "Groceries"},
        {window->StaticText3, {355, 79, 80, 20}, "Date:"},
        {window->EditDateField, {447, 78, 99, 22}, DateKit::ShortDate(QDate(2010, 3, 1))},
        {window->StaticText4, {355, 112, 80, 20}, "Memo:"},
        {window->EditMemoField, {447, 111, 206, 88}, ""},
        {window->BevelButton1, {558, 77, 95, 22}, "Tomorrow"},
        {window->StaticText5, {447, 14, 206, 20}, "Customization Options"},
        {window->StaticText6, {355, 211, 80, 20}, "Layout:"},
        {window->FullPageBtn, {447, 211, 95, 105}, "Full Page"},
        {window->FoldedPageBtn, {558, 211, 95, 105}, "Folded"},
        {window->StaticText8, {355, 329, 80, 20}, "Font & Size:"},
        {window->FontPopup, {447, 329, 181, 20}, "System"},
        {window->NotesFillBox, {447, 364, 206, 20}, "Fill space with lines"},
        {window->LittleArrows1, {640, 329, 13, 23}, ""},
        {window->UseColorOption, {447, 396, 176, 20}, "Print Items In Color"},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.widget->objectName().toStdString());
        EXPECT_EQ(c.widget->geometry(), c.geometry);
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(c.widget))
            text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(c.widget))
            text = l->text();
        else if (auto* e = qobject_cast<QLineEdit*>(c.widget))
            text = e->text();
        else if (auto* m = qobject_cast<QPlainTextEdit*>(c.widget))
            text = m->toPlainText();
        else if (auto* f = qobject_cast<QComboBox*>(c.widget))
            text = f->currentText();
        EXPECT_EQ(text, c.text);
    }
    for (QLabel* right : {window->StaticText2, window->StaticText3, window->StaticText4,
                          window->StaticText6, window->StaticText8})
        EXPECT_TRUE(right->alignment() & Qt::AlignRight);
    EXPECT_TRUE(window->PrintBtn->isDefault());
    EXPECT_FALSE(window->ShowPreviewBox->isVisible());
    EXPECT_TRUE(window->ShowPreviewBox->isChecked());
    EXPECT_EQ(window->EditTitleField->maxLength(), 512);
    EXPECT_EQ(window->EditDateField->maxLength(), 512);
    EXPECT_EQ(window->EditTitleField->toolTip(), "Edit the main title of the printed tavlin.");
    EXPECT_EQ(window->EditDateField->toolTip(), "Enter the date shown on the printed tavlin.");
    EXPECT_EQ(window->EditMemoField->toolTip(), "Enter a memo to show at the top of the page.");
    EXPECT_EQ(window->BevelButton1->toolTip(), "Set the date for tomorrow.");
    EXPECT_TRUE(window->EditMemoField->tabChangesFocus());
    // The keyboard reaches them by Tab; a click leaves it where it was.
    for (QWidget* w : std::initializer_list<QWidget*>{window->BevelButton1, window->FullPageBtn,
                                                      window->FoldedPageBtn, window->LittleArrows1})
        EXPECT_EQ(w->focusPolicy(), Qt::TabFocus) << w->objectName().toStdString();
    EXPECT_TRUE(window->FullPageBtn->isChecked());
    EXPECT_FALSE(window->FoldedPageBtn->isChecked());
    EXPECT_FALSE(window->NotesFillBox->isChecked());
    EXPECT_TRUE(window->UseColorOption->isChecked());
    EXPECT_EQ(window->PreviewBox->DefaultRowHeight(), 380);
    EXPECT_EQ(window->PreviewBox->ListCount(), int(window->Pages().size()));
    EXPECT_EQ(window->Pages().size(), 1u);
    EXPECT_EQ(redraws(), 1);
}

// "System", a separator, then the installed fonts; a stored font selects its row, letter case
// ignored; one that is not installed selects "System".
TEST_F(PrintWindowTest, FontMenu)
{
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    const int pick = int(families.size()) - 1;
    open(QStringLiteral("printfont=\"%1\"").arg(families.at(pick).toUpper()));
    QComboBox* menu = window->FontPopup;
    ASSERT_EQ(menu->count(), families.size() + 2);
    EXPECT_EQ(menu->itemText(0), "System");
    auto* model = qobject_cast<QStandardItemModel*>(menu->model());
    ASSERT_TRUE(model);
    EXPECT_EQ(menu->itemData(1, Qt::AccessibleDescriptionRole).toString(), "separator");
    EXPECT_EQ(menu->itemText(2), families.at(0));
    EXPECT_EQ(menu->currentIndex(), pick + 2);
    EXPECT_EQ(window->Composition().titleBlock()->TextFont, families.at(pick));

    doc.reset();
    open(QStringLiteral("printfont=\"No Such Font At All\""));
    EXPECT_EQ(window->FontPopup->currentIndex(), 0);
    EXPECT_EQ(window->Composition().titleBlock()->TextFont, "System");

    // Choosing another font lays the pages out again in it.
    const int before = redraws();
    window->FontPopup->setCurrentIndex(2);
    EXPECT_EQ(redraws(), before + 1);
    EXPECT_EQ(window->Composition().objectList().back()->TextFont, families.at(0));
}

TEST_F(PrintWindowTest, StoredSettingsComeBack)
{
    struct Case {
        QString attributes;
        bool folded;
        bool filler;
        int32_t offset;
    };
    const Case cases[] = {
        {"", false, false, 0},
        {"folded=\"TRUE\" fillerlines=\"true\" printsizeoffset=\"-3\"", true, true, -3},
        {"folded=\"false\" fillerlines=\"TRUE\" printsizeoffset=\"abc\"", false, true, 0},
        {"folded=\"yes\" printsizeoffset=\"100\"", false, false, 8},
        {"printsizeoffset=\"-100\"", false, false, -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes.toStdString());
        doc.reset();
        open(c.attributes);
        EXPECT_EQ(window->FoldedPageBtn->isChecked(), c.folded);
        EXPECT_EQ(window->FullPageBtn->isChecked(), !c.folded);
        EXPECT_EQ(window->NotesFillBox->isChecked(), c.filler);
        EXPECT_EQ(window->FontSizeOffset(), c.offset);
        EXPECT_EQ(window->Pages().front()->Column.size(), c.folded ? 2u : 1u);
        EXPECT_EQ(window->Pages().front()->Column.front()->NotesFiller, c.filler);
        EXPECT_EQ(window->Composition().titleBlock()->TextSizeOffset, c.offset);
    }
}

// The layout buttons are a pair: clicking the one that is off switches both and lays out;
// clicking the one that is on changes nothing.
TEST_F(PrintWindowTest, LayoutButtonsActAsAPair)
{
    open(QString(), 200);
    const size_t fullPages = window->Pages().size();
    click(window->FoldedPageBtn);
    EXPECT_TRUE(window->FoldedPageBtn->isChecked());
    EXPECT_FALSE(window->FullPageBtn->isChecked());
    EXPECT_EQ(redraws(), 2);
    EXPECT_EQ(window->Pages().front()->Column.size(), 2u);
    EXPECT_LT(window->Pages().size(), fullPages);
    EXPECT_EQ(window->PreviewBox->ListCount(), int(window->Pages().size()));

    click(window->FoldedPageBtn);
    EXPECT_TRUE(window->FoldedPageBtn->isChecked());
    EXPECT_FALSE(window->FullPageBtn->isChecked());
    EXPECT_EQ(redraws(), 2);

    click(window->FullPageBtn);
    EXPECT_TRUE(window->FullPageBtn->isChecked());
    EXPECT_FALSE(window->FoldedPageBtn->isChecked());
    EXPECT_EQ(redraws(), 3);
    EXPECT_EQ(window->Pages().size(), fullPages);
}

TEST_F(PrintWindowTest, SizeArrowsStopAtTheLimitsWithABeep)
{
    struct Case {
        QString stored;
        bool up;
        int32_t after;
        bool beep;
    };
    const Case cases[] = {
        {"7", true, 8, false},   {"8", true, 8, true},   {"-7", false, -8, false},
        {"-8", false, -8, true}, {"8", false, 7, false}, {"0", true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.stored + (c.up ? " up" : " down")).toStdString());
        doc.reset();
        open(QStringLiteral("printsizeoffset=\"%1\"").arg(c.stored));
        beeps = 0;
        arrow(c.up);
        EXPECT_EQ(window->FontSizeOffset(), c.after);
        EXPECT_EQ(beeps, c.beep ? 1 : 0);
        EXPECT_EQ(redraws(), c.beep ? 1 : 2);
        EXPECT_EQ(window->Composition().objectList().back()->TextSizeOffset, c.after);
    }
}

// Tab goes down the options as they stand, the buttons and the size arrows included.
TEST_F(PrintWindowTest, TabReachesEveryOptionInTheOrderTheyStand)
{
    open();
    activate();
    const std::vector<QWidget*> order = {
        window->EditDateField,  window->BevelButton1, window->EditMemoField, window->FullPageBtn,
        window->FoldedPageBtn,  window->FontPopup,    window->LittleArrows1, window->NotesFillBox,
        window->UseColorOption, window->PushButton2,  window->PrintBtn,
    };
    for (QWidget* expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected) << expected->objectName().toStdString();
    }
    for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), *it) << (*it)->objectName().toStdString();
    }
}

// Reached by Tab, Space presses "Tomorrow" and the layout buttons as a click does; the size
// arrows step up on Up (and Space) and down on Down, beeping at the limits.
TEST_F(PrintWindowTest, SpacePressesTheButtonsAndUpAndDownStepTheSize)
{
    DateKit::SetTodaySource([] { return QDate(2010, 12, 31); });
    open(QStringLiteral("printsizeoffset=\"7\""), 200);
    activate();
    tabTo(window->BevelButton1);
    QTest::keyClick(window->BevelButton1, Qt::Key_Space);
    EXPECT_EQ(window->EditDateField->text(), DateKit::ShortDate(QDate(2011, 1, 1)));
    EXPECT_EQ(redraws(), 2);
    EXPECT_FALSE(window->PreviewRefresher->isActive());

    tabTo(window->FoldedPageBtn);
    QTest::keyClick(window->FoldedPageBtn, Qt::Key_Space);
    EXPECT_TRUE(window->FoldedPageBtn->isChecked());
    EXPECT_FALSE(window->FullPageBtn->isChecked());
    EXPECT_EQ(window->Pages().front()->Column.size(), 2u);
    EXPECT_EQ(redraws(), 3);
    // The button that is on stays on.
    QTest::keyClick(window->FoldedPageBtn, Qt::Key_Space);
    EXPECT_TRUE(window->FoldedPageBtn->isChecked());
    EXPECT_FALSE(window->FullPageBtn->isChecked());
    EXPECT_EQ(redraws(), 3);
    QTest::keyClick(window->FoldedPageBtn, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), window->FullPageBtn);
    QTest::keyClick(window->FullPageBtn, Qt::Key_Space);
    EXPECT_TRUE(window->FullPageBtn->isChecked());
    EXPECT_FALSE(window->FoldedPageBtn->isChecked());
    EXPECT_EQ(redraws(), 4);

    tabTo(window->LittleArrows1);
    const struct {
        Qt::Key key;
        int32_t after;
        int beeps;
    } steps[] = {
        {Qt::Key_Up, 8, 0},   {Qt::Key_Up, 8, 1},    {Qt::Key_Down, 7, 1},
        {Qt::Key_Down, 6, 1}, {Qt::Key_Space, 7, 1},
    };
    int expectedRedraws = 4;
    for (const auto& step : steps) {
        const int beepsBefore = beeps;
        QTest::keyClick(window->LittleArrows1, step.key);
        EXPECT_EQ(window->FontSizeOffset(), step.after);
        if (beeps == beepsBefore)
            ++expectedRedraws;
        EXPECT_EQ(beeps, step.beeps);
        EXPECT_EQ(redraws(), expectedRedraws);
    }
    EXPECT_EQ(window->Composition().objectList().back()->TextSizeOffset, 7);
}

// A burst of typing lays out once, when the refresher fires after the last keystroke.
TEST_F(PrintWindowTest, TypingRedrawsOnceAfterTheRefresherFires)
{
    open();
    window->RefresherPeriod = 50;
    window->EditTitleField->setFocus();
    window->EditTitleField->clear();
    EXPECT_TRUE(window->PreviewRefresher->isActive());
    QTest::keyClicks(window->EditTitleField, QStringLiteral("Shops"));
    EXPECT_EQ(redraws(), 1);
    EXPECT_TRUE(window->PreviewRefresher->isActive());
    EXPECT_EQ(window->PreviewRefresher->interval(), 50);
    ASSERT_TRUE(spy->wait(5000));
    EXPECT_EQ(redraws(), 2);
    EXPECT_EQ(window->Composition().titleBlock()->Text, "Shops");
    EXPECT_FALSE(window->PreviewRefresher->isActive());

    QTest::keyClicks(window->EditMemoField, QStringLiteral("memo"));
    QTest::keyClicks(window->EditDateField, QStringLiteral("x"));
    ASSERT_TRUE(spy->wait(5000));
    EXPECT_EQ(redraws(), 3);
    EXPECT_EQ(window->Composition().memoBlock()->Text, "memo");
}

// "Tomorrow" on 31 December shows 1 January of the next year at once, printed in long form,
// with no second layout following.
TEST_F(PrintWindowTest, TomorrowCrossesTheYear)
{
    DateKit::SetTodaySource([] { return QDate(2010, 12, 31); });
    open();
    window->RefresherPeriod = 20;
    click(window->BevelButton1);
    EXPECT_EQ(window->EditDateField->text(), DateKit::ShortDate(QDate(2011, 1, 1)));
    EXPECT_EQ(window->Composition().dateBlock()->Text, DateKit::LongDate(QDate(2011, 1, 1)));
    EXPECT_EQ(redraws(), 2);
    EXPECT_FALSE(window->PreviewRefresher->isActive());
    click(window->BevelButton1);
    EXPECT_EQ(window->EditDateField->text(), DateKit::ShortDate(QDate(2011, 1, 1)));
    EXPECT_FALSE(spy->wait(200));
    EXPECT_EQ(redraws(), 3);
}

TEST_F(PrintWindowTest, DateTextThatIsNoDatePrintsAsTyped)
{
    open();
    EXPECT_EQ(window->Composition().dateBlock()->Text, DateKit::LongDate(QDate(2010, 3, 1)));
    window->EditDateField->setText(QStringLiteral("next week"));
    window->PreviewRefresher_Action();
    EXPECT_EQ(window->Composition().dateBlock()->Text, "next week");
}

// Closing, whichever way, stores font, offset, layout and filler lines; the title, date and
// memo start afresh in the next window.
TEST_F(PrintWindowTest, ClosingStoresTheSettingsButNotTheTexts)
{
    const QStringList families = QFontDatabase::families();
    for (const char* how : {"Cancel", "Escape", "Command-period"}) {
        SCOPED_TRACE(how);
        doc.reset();
        open();
        window->FontPopup->setCurrentIndex(2);
        arrow(false);
        arrow(false);
        click(window->FoldedPageBtn);
        click(window->NotesFillBox);
        window->EditTitleField->setText(QStringLiteral("Another title"));
        window->EditMemoField->setPlainText(QStringLiteral("A memo"));
        window->EditDateField->setText(QStringLiteral("someday"));
        EXPECT_EQ(attr("printfont"), "(none)");

        if (QLatin1String(how) == QLatin1String("Cancel"))
            click(window->PushButton2);
        else if (QLatin1String(how) == QLatin1String("Escape"))
            QTest::keyClick(window->EditTitleField, Qt::Key_Escape);
        else {
            QApplication::setActiveWindow(window);
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            QTest::keyClick(window->EditTitleField, Qt::Key_Period, Qt::ControlModifier);
        }
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->PreviewRefresher->isActive());
        EXPECT_EQ(attr("printfont"), families.at(0));
        EXPECT_EQ(attr("printsizeoffset"), "-2");
        EXPECT_EQ(attr("folded"), "true");
        EXPECT_EQ(attr("fillerlines"), "true");
        EXPECT_FALSE(doc->GetStream().contains(QStringLiteral("Another title")));
        EXPECT_FALSE(doc->GetStream().contains(QStringLiteral("A memo")));
        EXPECT_FALSE(doc->GetStream().contains(QStringLiteral("someday")));

        open();
        EXPECT_EQ(window->FontPopup->currentIndex(), 2);
        EXPECT_EQ(window->FontSizeOffset(), -2);
        EXPECT_TRUE(window->FoldedPageBtn->isChecked());
        EXPECT_TRUE(window->NotesFillBox->isChecked());
        EXPECT_EQ(window->EditTitleField->text(), "Groceries");
        EXPECT_EQ(window->EditMemoField->toPlainText(), "");
        EXPECT_EQ(window->EditDateField->text(), DateKit::ShortDate(QDate(2010, 3, 1)));
    }
}

// The settings reach the file with the document and come back from it.
TEST_F(PrintWindowTest, SettingsRoundTripThroughTheFile)
{
    const QString path = dir.filePath(QStringLiteral("list.tavlin"));
    doc = std::make_shared<TavlinPortableFormat>();
    doc->initWithDefaults();
    doc->setFile(path);
    open();
    arrow(true);
    click(window->FoldedPageBtn);
    window->reject();
    ASSERT_TRUE(doc->saveToFile());

    doc = std::make_shared<TavlinPortableFormat>();
    ASSERT_TRUE(doc->initWithFile(path));
    EXPECT_EQ(attr("printfont"), "System");
    EXPECT_EQ(attr("printsizeoffset"), "1");
    EXPECT_EQ(attr("folded"), "true");
    EXPECT_EQ(attr("fillerlines"), "false");
    open();
    EXPECT_TRUE(window->FoldedPageBtn->isChecked());
    EXPECT_EQ(window->FontSizeOffset(), 1);
}

// Unchecking "Print Items In Color" prints every title black and stores the choice at once.
TEST_F(PrintWindowTest, ColourOption)
{
    open();
    EXPECT_TRUE(window->UseColorOption->isChecked());
    EXPECT_GT(PixelsNear(window->Preview(0), kShopping), 10);

    click(window->UseColorOption);
    EXPECT_FALSE(window->UseColorOption->isChecked());
    ASSERT_TRUE(prefs.KeyExists(QStringLiteral("useColorPref")));
    EXPECT_FALSE(prefs.GetBoolean(QStringLiteral("useColorPref"), true));
    EXPECT_EQ(redraws(), 2);
    EXPECT_EQ(ColouredPixels(window->Preview(0)), 0);

    // The next window opens with the stored choice.
    open();
    EXPECT_FALSE(window->UseColorOption->isChecked());
    EXPECT_EQ(ColouredPixels(window->Preview(0)), 0);
    click(window->UseColorOption);
    EXPECT_TRUE(prefs.GetBoolean(QStringLiteral("useColorPref"), false));
    EXPECT_GT(PixelsNear(window->Preview(0), kShopping), 10);
}

TEST_F(PrintWindowTest, PreviewRowPaintsItsPageWithinAMargin)
{
    open();
    QImage cell(303, 380, QImage::Format_RGB32);
    cell.fill(Qt::red);
    {
        QPainter g(&cell);
        EXPECT_FALSE(window->PreviewBox_CellBackgroundPaint(g, 1, 0, cell.rect()));
    }
    EXPECT_EQ(cell.pixel(5, 5), qRgb(255, 0, 0));
    {
        QPainter g(&cell);
        EXPECT_TRUE(window->PreviewBox_CellBackgroundPaint(g, 0, 0, cell.rect()));
    }
    EXPECT_EQ(cell.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(cell.pixel(297, 374), qRgb(255, 255, 255));
    int ink = 0;
    for (int y = 10; y < 370; ++y)
        for (int x = 10; x < 293; ++x)
            ink += qGray(cell.pixel(x, y)) < 128;
    EXPECT_GT(ink, 50);
}

// On the white list each page shows where it ends: an edge around it and a shadow at its
// right and bottom, within the row's margin.
TEST_F(PrintWindowTest, PreviewPageHasAVisibleEdge)
{
    open();
    QImage cell(303, 380, QImage::Format_RGB32);
    {
        QPainter g(&cell);
        ASSERT_TRUE(window->PreviewBox_CellBackgroundPaint(g, 0, 0, cell.rect()));
    }
    // The page spans (10, 10) to (292, 369); its top right and bottom left corners are blank.
    const auto dark = [&](int x, int y) { return qGray(cell.pixel(x, y)) < 235; };
    EXPECT_TRUE(dark(10, 300)) << "left edge";
    EXPECT_TRUE(dark(150, 10)) << "top edge";
    EXPECT_TRUE(dark(293, 200)) << "shadow at the right";
    EXPECT_TRUE(dark(150, 370)) << "shadow below";
    EXPECT_FALSE(dark(5, 5));
    EXPECT_FALSE(dark(298, 375));
    EXPECT_FALSE(dark(20, 360)) << "the page itself stays white";
}

// Page pictures are drawn as their rows come into view and only a few are kept, whatever the
// number of pages.
TEST_F(PrintWindowTest, PreviewDrawsOnlyTheRowsShown)
{
    open(QString(), 600);
    const int pages = int(window->Pages().size());
    ASSERT_GT(pages, 30);
    ASSERT_EQ(window->PreviewBox->ListCount(), pages);
    QApplication::processEvents();
    EXPECT_LE(window->PreviewPicturesHeld(), 2);
    for (int row = 0; row < pages; row += 3) {
        window->PreviewBox->SetScrollPosition(row);
        window->PreviewBox->viewport()->repaint();
    }
    EXPECT_GE(window->PreviewPicturesHeld(), 1);
    EXPECT_LE(window->PreviewPicturesHeld(), PrintWindow::kPreviewPictures);
}

// A full field keeps what it holds and refuses more with a beep; what was there is never cut.
TEST_F(PrintWindowTest, FullFieldsRefuseMoreAndKeepTheirText)
{
    open();
    const QString full = QStringLiteral("a").repeated(2047) + QLatin1Char('z');
    struct Case {
        const char* what;
        int held;     // characters in the field first
        int cursor;   // where the cursor stands (-1: at the end)
        int selected; // characters selected after the cursor
        std::function<void(QWidget*)> input;
        int heldAfter;
        int beepsAfter;
    };
    const auto type = [](const QString& text) {
        return [text](QWidget* w) { QTest::keyClicks(w, text); };
    };
    const auto key = [](Qt::Key k) { return [k](QWidget* w) { QTest::keyClick(w, k); }; };
    const auto paste = [](const QString& text) {
        return [text](QWidget* w) {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
        };
    };
    const Case cases[] = {
        {"typing at the start of a full memo", 2048, 0, 0, type(QStringLiteral("X")), 2048, 1},
        {"Return in a full memo", 2048, 10, 0, key(Qt::Key_Return), 2048, 1},
        {"typing over a selection", 2048, 0, 5, type(QStringLiteral("X")), 2044, 0},
        {"the last character that fits", 2047, 0, 0, type(QStringLiteral("X")), 2048, 0},
        {"a paste larger than the room", 2040, 0, 0, paste(QStringLiteral("P").repeated(20)), 2048,
         1},
        {"Backspace in a full memo", 2048, -1, 0, key(Qt::Key_Backspace), 2047, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        beeps = 0;
        window->EditMemoField->setPlainText(full.right(c.held));
        window->EditMemoField->setFocus();
        QTextCursor cursor = window->EditMemoField->textCursor();
        cursor.setPosition(c.cursor < 0 ? c.held : c.cursor);
        cursor.setPosition(cursor.position() + c.selected, QTextCursor::KeepAnchor);
        window->EditMemoField->setTextCursor(cursor);
        c.input(window->EditMemoField);
        const QString after = window->EditMemoField->toPlainText();
        EXPECT_EQ(after.size(), c.heldAfter);
        EXPECT_EQ(beeps, c.beepsAfter);
        // What the field held is still there, its end included.
        if (c.selected == 0 && c.heldAfter >= c.held) {
            EXPECT_TRUE(after.endsWith(full.right(c.held).right(c.held - std::max(c.cursor, 0))));
        }
    }

    // The one-line fields hold 512 characters the same way.
    for (QLineEdit* field : {window->EditTitleField, window->EditDateField}) {
        beeps = 0;
        const QString line = QStringLiteral("t").repeated(511) + QLatin1Char('E');
        field->setText(line);
        field->setFocus();
        field->setCursorPosition(0);
        QTest::keyClicks(field, QStringLiteral("X"));
        EXPECT_EQ(field->text(), line);
        EXPECT_EQ(beeps, 1);
    }
}

// Answers the print dialog once it shows: prints to the PDF file at path, or cancels for an
// empty path.
class PrintDialogAnswer {
public:
    // choose, when given, sets the dialog's other choices (page range, copies) as a user would.
    explicit PrintDialogAnswer(QString path, std::function<void(QPrintDialog*)> choose = {})
        : mPath(std::move(path)), mChoose(std::move(choose)), mShown([this](QWidget*) { answer(); })
    {
    }
    bool answered() const { return mAnswered; }

private:
    void answer()
    {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || mAnswered)
            return;
        mAnswered = true;
        if (mPath.isEmpty()) {
            dialog->reject();
            return;
        }
        // As a user does: "Print to File (PDF)" with a file name.
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!printers || !file) {
            dialog->reject();
            return;
        }
        EXPECT_EQ(printers->currentText(), "Print to File (PDF)");
        file->setText(mPath);
        if (mChoose)
            mChoose(dialog);
        dialog->accept();
    }

    QString mPath;
    std::function<void(QPrintDialog*)> mChoose;
    bool mAnswered = false;
    TestKit::WhenShown mShown;
};

// Presses "Print" and waits until the pages have gone out (or the job ended otherwise).
bool printAndWait(PrintWindow* window)
{
    QTest::mouseClick(window->PrintBtn, Qt::LeftButton);
    return QTest::qWaitFor([window] { return !window->printJob(); }, 60000);
}

// The files in a folder, hidden ones included.
QStringList filesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// "Print" sends the previewed pages to the printer, one sheet each, then closes the window
// and stores the settings.
TEST_F(PrintWindowTest, PrintSendsThePreviewPages)
{
    open(QString(), 120);
    click(window->FoldedPageBtn);
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    PrintDialogAnswer answer(path);
    ASSERT_TRUE(printAndWait(window));
    ASSERT_TRUE(answer.answered());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(attr("folded"), "true");

    const int pages = int(window->Pages().size());
    ASSERT_GT(pages, 1);
    EXPECT_EQ(PdfPageCount(path), pages);
    EXPECT_TRUE(PdfText(path, 1).contains(QStringLiteral("Groceries")));
    EXPECT_FALSE(PdfText(path, 2).contains(QStringLiteral("Groceries")));
    EXPECT_TRUE(PdfText(path, pages).contains(QStringLiteral("Item 119")));
}

// What was typed a moment before "Print" is on paper, though the refresher had not fired yet.
TEST_F(PrintWindowTest, PrintLaysOutWhatWasJustTyped)
{
    open();
    window->RefresherPeriod = 60000;
    window->EditTitleField->setText(QStringLiteral("Fresh title"));
    window->EditMemoField->setPlainText(QStringLiteral("Fresh memo"));
    ASSERT_TRUE(window->PreviewRefresher->isActive());
    const QString path = dir.filePath(QStringLiteral("fresh.pdf"));
    PrintDialogAnswer answer(path);
    ASSERT_TRUE(printAndWait(window));
    ASSERT_TRUE(answer.answered());
    const QString text = PdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Fresh title")));
    EXPECT_TRUE(text.contains(QStringLiteral("Fresh memo")));
    EXPECT_EQ(PdfPageCount(path), int(window->Pages().size()));
}

// Cancelling the print dialog prints nothing, stores nothing and leaves the window open.
TEST_F(PrintWindowTest, CancelledPrintDialogKeepsTheWindow)
{
    open();
    click(window->FoldedPageBtn);
    PrintDialogAnswer answer{QString()};
    click(window->PrintBtn);
    ASSERT_TRUE(answer.answered());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->FoldedPageBtn->isChecked());
    EXPECT_EQ(attr("printfont"), "(none)");
    EXPECT_EQ(attr("folded"), "(none)");
    click(window->PushButton2);
    EXPECT_EQ(attr("folded"), "true");
}

// A file that cannot be written is no silent success: the window comes back and says so.
TEST_F(PrintWindowTest, PrintingThatFailsIsReported)
{
    open();
    const QString path = dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
    PrintDialogAnswer answer(path);
    QStringList messages;
    TestKit::WhenShown boxes([&](QWidget* shown) {
        if (auto* box = qobject_cast<QMessageBox*>(shown)) {
            messages.append(box->text());
            box->accept();
        }
    });
    ASSERT_TRUE(printAndWait(window));
    ASSERT_TRUE(answer.answered());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 10000));
    EXPECT_EQ(messages, QStringList{QStringLiteral("The list could not be printed.")});
    EXPECT_TRUE(window->isVisible());
}

// The page range and the copies chosen in the print dialog are what comes out; a folded
// sheet is one page.
TEST_F(PrintWindowTest, PrintDialogPageRangeAndCopies)
{
    open(QString(), 120);
    click(window->FoldedPageBtn);
    const int pages = int(window->Pages().size());
    ASSERT_GE(pages, 3);
    QString pageText[4];
    {
        // The pages themselves, one copy each, for comparison.
        const QString all = dir.filePath(QStringLiteral("all.pdf"));
        ASSERT_TRUE(PrintToPdf(window->Composition(), all));
        for (int p = 1; p <= 3; ++p)
            pageText[p] = PdfText(all, p);
    }
    const QString path = dir.filePath(QStringLiteral("range.pdf"));
    PrintDialogAnswer answer(path, [](QPrintDialog* dialog) {
        auto* range = dialog->findChild<QAbstractButton*>(QStringLiteral("printRange"));
        auto* from = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
        auto* to = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
        auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
        ASSERT_TRUE(range && from && to && copies);
        range->click();
        to->setValue(3);
        from->setValue(2);
        to->setValue(3);
        copies->setValue(2);
    });
    ASSERT_TRUE(printAndWait(window));
    ASSERT_TRUE(answer.answered());
    ASSERT_EQ(PdfPageCount(path), 4);
    // Collated, as the dialog offers by default: 2, 3, 2, 3.
    const int expected[] = {2, 3, 2, 3};
    for (int sheet = 1; sheet <= 4; ++sheet)
        EXPECT_EQ(PdfText(path, sheet), pageText[expected[sheet - 1]]) << sheet;
}

// The sheets a job prints: the range, the copies, collated or not, and the order.
TEST(PrintJobSheets, RangeCopiesCollationAndOrder)
{
    const struct {
        const char* ranges; // "" for all pages
        int copies;
        bool collate;
        bool lastFirst;
        std::vector<int> sheets;
    } cases[] = {
        {"", 1, true, false, {0, 1, 2}},       {"2-2", 1, true, false, {1}},
        {"2-3", 2, true, false, {1, 2, 1, 2}}, {"2-3", 2, false, false, {1, 1, 2, 2}},
        {"", 1, true, true, {2, 1, 0}},        {"1,3", 1, true, false, {0, 2}},
        {"3-9", 1, true, false, {2}},          {"5-6", 3, true, false, {}},
        {"", 0, true, false, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ranges);
        const QPageRanges ranges = QPageRanges::fromString(QString::fromLatin1(c.ranges));
        EXPECT_EQ(PrintJob::Sheets(3, ranges, c.copies, c.collate, c.lastFirst), c.sheets);
    }
}

// After the print window closes, printed or not, the document's window is active again and
// its list has the keyboard, whatever a window manager does once the windows above it close.
TEST_F(PrintWindowTest, KeyboardGoesBackToTheDocumentWindow)
{
    doc = std::make_shared<TavlinPortableFormat>();
    doc->ParseDocument(documentBody(QString(), 6));
    const PrintComposition::RowStore rows = Rows(doc->getTavlinItemsForLabel(0, true));

    const struct {
        const char* name;
        Qt::Key key; // pressed in the print window
        bool printed;
    } cases[] = {
        {"printed", Qt::Key_Return, true},
        {"cancelled", Qt::Key_Escape, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget documentWindow;
        documentWindow.resize(300, 200);
        auto* list = new QListWidget(&documentWindow);
        list->addItem(QStringLiteral("Item"));
        documentWindow.show();
        documentWindow.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&documentWindow));
        list->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), list);

        const QString path = dir.filePath(QStringLiteral("%1.pdf").arg(c.name));
        PrintDialogAnswer answer(path);
        TestKit::WhenShown press([&](QWidget* shown) {
            if (qobject_cast<PrintWindow*>(shown))
                QTest::keyClick(shown, c.key);
        });
        PrintWindow::Open(&documentWindow, doc, rows, doc->getLabelList(), &prefs);
        EXPECT_EQ(answer.answered(), c.printed);
        EXPECT_EQ(QFileInfo::exists(path), c.printed);
        EXPECT_TRUE(TestKit::waitUntil([&] {
            return QApplication::activeWindow() == &documentWindow
                && QApplication::focusWidget() == list;
        })) << "active: "
            << (QApplication::activeWindow() ? "another window" : "none");
    }
}

// A long job shows its progress with Cancel while the screen stays drawn; Cancel leaves no
// file behind (nor a part of one) and the print window comes back.
TEST_F(PrintWindowTest, LongPrintShowsProgressAndCancels)
{
    open(QString(), 600);
    window->ProgressDelay = 0;
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    PrintDialogAnswer answer(path);
    QStringList seen;
    // Each step of the progress bar is seen once the step has also set the text.
    TestKit::WhenShown watcher([&](QWidget* shown) {
        PrintJob* job = window ? window->printJob() : nullptr;
        if (!job || shown != job->progressWindow())
            return;
        auto* bar = shown->findChild<QProgressBar*>();
        auto* text = shown->findChild<QLabel*>();
        auto* cancel = shown->findChild<QPushButton*>();
        ASSERT_TRUE(bar && text && cancel);
        const auto look = [&seen, text, cancel] {
            seen.append(text->text());
            // The main windows take no input meanwhile; the progress window does.
            if (seen.size() == 3)
                QTest::mouseClick(cancel, Qt::LeftButton);
        };
        look();
        QObject::connect(bar, &QProgressBar::valueChanged, text, look, Qt::QueuedConnection);
    });
    ASSERT_TRUE(printAndWait(window));
    ASSERT_TRUE(answer.answered());
    ASSERT_GE(seen.size(), 3);
    EXPECT_TRUE(seen.first().startsWith(QStringLiteral("Printing page "))) << seen.first();
    EXPECT_NE(seen.first(), seen.last());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(filesIn(dir), QStringList());
}

// Printing over an existing PDF replaces it only once the new one is complete: a cancelled
// job leaves the old file as it was, a finished one leaves no temporary file beside it.
TEST_F(PrintWindowTest, PrintOverAFileReplacesItWhenComplete)
{
    open(QString(), 300);
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    ASSERT_TRUE(TestKit::writeBytes(path, "older file"));
    window->ProgressDelay = 0;
    {
        PrintDialogAnswer answer(path);
        // Cancelled as soon as it shows its progress.
        TestKit::WhenShown canceller([&](QWidget* shown) {
            if (PrintJob* job = window->printJob(); job && shown == job->progressWindow())
                job->cancel();
        });
        ASSERT_TRUE(printAndWait(window));
        ASSERT_TRUE(answer.answered());
    }
    EXPECT_EQ(TestKit::readBytes(path), QByteArray("older file"));
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("list.pdf")});

    PrintDialogAnswer answer(path);
    ASSERT_TRUE(printAndWait(window));
    EXPECT_EQ(PdfPageCount(path), int(window->Pages().size()));
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("list.pdf")});
}

namespace {

// The name Qt's print dialog offers for a PDF file on X11: the document name less what
// follows its last dot (when something does), then ".pdf".
QString offeredByThePrintDialog(const QString& docName)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("(.*)\\.\\S+")).match(docName);
    return (match.hasMatch() ? match.captured(1) : docName) + QStringLiteral(".pdf");
}

}

// The print dialog offers the title with ".pdf" added, made a valid file name that is not a
// hidden one, whatever the list's title holds.
TEST(PrintDocumentName, OfferedPdfNameIsTheTitleWithPdfAdded)
{
    const struct {
        QString title;
        QString offered;
    } cases[] = {
        {QStringLiteral("Groceries"), QStringLiteral("Groceries.pdf")},
        {QStringLiteral("Plan v1.2 final"), QStringLiteral("Plan v1.2 final.pdf")},
        {QStringLiteral("notes.txt"), QStringLiteral("notes.txt.pdf")},
        {QStringLiteral("Done."), QStringLiteral("Done..pdf")},
        {QStringLiteral(".hidden"), QStringLiteral("hidden.pdf")},
        {QStringLiteral(" . .hidden"), QStringLiteral("hidden.pdf")},
        {QStringLiteral("List 12/14"), QStringLiteral("List 12-14.pdf")},
        {QStringLiteral("a/b/c"), QStringLiteral("a-b-c.pdf")},
        {QStringLiteral("  Errands  "), QStringLiteral("Errands.pdf")},
        {QStringLiteral("Tab\there"), QStringLiteral("Tab-here.pdf")},
        {QStringLiteral("Line\nbreak"), QStringLiteral("Line-break.pdf")},
        {QString(), QStringLiteral("Untitled.pdf")},
        {QStringLiteral("/"), QStringLiteral("-.pdf")},
        {QStringLiteral("."), QStringLiteral("Untitled.pdf")},
        {QStringLiteral(".."), QStringLiteral("Untitled.pdf")},
        {QStringLiteral("..."), QStringLiteral("Untitled.pdf")},
        {QStringLiteral(".pdf"), QStringLiteral("pdf.pdf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const QString name = PrintWindow::pdfFileName(c.title);
        EXPECT_EQ(name, c.offered);
        EXPECT_EQ(offeredByThePrintDialog(name), c.offered);
        EXPECT_EQ(PrintWindow::printDocumentName(c.title) + QStringLiteral(".pdf"), c.offered);
    }
    const QString longName = PrintWindow::pdfFileName(QStringLiteral("\u00e9").repeated(300));
    EXPECT_LE(longName.toUtf8().size(), 255);
    EXPECT_GT(longName.size(), 50);
    EXPECT_TRUE(longName.endsWith(QStringLiteral(".pdf")));
}

// The texts of every column of every page, page by page, to compare two lay-outs.
QStringList pageTexts(const PrintComposition::Pages& pages)
{
    QStringList out;
    for (size_t p = 0; p < pages.size(); ++p) {
        for (const auto& column : pages[p]->Column) {
            QStringList texts;
            for (const PrintLayoutTextBlock* block : std::as_const(column->TextBlock))
                texts.append(block->identifier + QLatin1Char(':') + block->Text);
            out.append(QStringLiteral("page %1 %2: ").arg(p).arg(column->identifier)
                       + texts.join(QLatin1Char('|')));
        }
    }
    return out;
}

// "Print" hands the print dialog the title with ".pdf" added as the document's name, so that
// the PDF file it offers keeps the title whole, dots and all.
TEST_F(PrintWindowTest, ThePrintDialogIsGivenTheTitleAsThePdfFileName)
{
    open();
    window->EditTitleField->setText(QStringLiteral("Plan v1.2 final"));
    bool shown = false;
    QString given;
    TestKit::WhenShown answer([&](QWidget* appeared) {
        auto* dialog = qobject_cast<QPrintDialog*>(appeared);
        if (!dialog || shown)
            return;
        shown = true;
        given = dialog->printer()->docName();
        dialog->reject();
    });
    click(window->PrintBtn);
    ASSERT_TRUE(TestKit::waitUntil([&] { return shown; }));
    EXPECT_EQ(given, QStringLiteral("Plan v1.2 final.pdf"));
    EXPECT_EQ(offeredByThePrintDialog(given), QStringLiteral("Plan v1.2 final.pdf"));
    EXPECT_TRUE(window->isVisible()) << "a cancelled dialog leads back to the settings";
}

// A long list is laid out in slices between turns of the event loop: the first pages show in
// the preview at once, the progress shows in the window, the window keeps taking input,
// "Print" waits for the last page, and the pages are those of a lay-out done at once.
TEST_F(PrintWindowTest, LongLayoutShowsFirstPagesAndProgressWhileTheWindowAnswers)
{
    open(QString(), 600);
    const int pagesAtOnce = int(window->Pages().size());
    ASSERT_GT(pagesAtOnce, 10);

    window->LayoutSlice = 0;
    window->ProgressDelay = 0;
    window->HoldLayoutAtPageForTests(2);
    window->drawPreview();
    EXPECT_TRUE(window->isLayingOut());
    EXPECT_GE(window->PreviewBox->ListCount(), 1)
        << "the first page shows while the rest is laid out";
    ASSERT_NE(window->layoutProgress(), nullptr);
    EXPECT_TRUE(window->layoutProgress()->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), window.data()) << "the settings take input";
    EXPECT_TRUE(window->PrintBtn->isEnabled()) << "a print asked for now waits for the pages";
    ASSERT_TRUE(TestKit::waitUntil([this] { return window->PreviewPicturesHeld() >= 1; }));
    EXPECT_TRUE(window->isLayingOut()) << "the first page is drawn before the last is laid out";
    window->ResumeLayoutForTests();
    ASSERT_TRUE(TestKit::waitUntil([this] { return !window->isLayingOut(); }, 60000));
    EXPECT_EQ(int(window->Pages().size()), pagesAtOnce);
    EXPECT_EQ(window->PreviewBox->ListCount(), pagesAtOnce);
    EXPECT_EQ(window->layoutProgress(), nullptr);
    EXPECT_TRUE(window->PrintBtn->isEnabled());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(redraws(), 2);
}

// A setting changed while a lay-out runs starts it again; the pages that come out are exactly
// those of a lay-out done at once with the final settings.
TEST_F(PrintWindowTest, SettingChangedWhileLayingOutGivesThePagesOfALayoutAtOnce)
{
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"folded", [this] { click(window->FoldedPageBtn); }},
        {"filler lines", [this] { click(window->NotesFillBox); }},
        {"larger", [this] { arrow(true); }},
        {"smaller, folded",
         [this] {
             arrow(false);
             arrow(false);
             click(window->FoldedPageBtn);
         }},
        {"no colour", [this] { click(window->UseColorOption); }},
        {"title and memo",
         [this] {
             window->EditTitleField->setText(QStringLiteral("Another title"));
             window->EditMemoField->setPlainText(QStringLiteral("A memo\nof two lines"));
             window->PreviewRefresher_Action();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.reset();
        layoutSlice = 0;
        layoutHold = 3;
        open(QString(), 600);
        ASSERT_TRUE(TestKit::waitUntil([this] { return window->Pages().size() >= 3; }));
        ASSERT_TRUE(window->isLayingOut());
        c.change();
        // The new lay-out is held again at its third page, then let go.
        ASSERT_TRUE(TestKit::waitUntil([this] { return window->Pages().size() >= 3; }));
        ASSERT_TRUE(window->isLayingOut());
        window->ResumeLayoutForTests();
        ASSERT_TRUE(TestKit::waitUntil([this] { return !window->isLayingOut(); }, 60000));

        const PrintComposition::RowStore rows = Rows(doc->getTavlinItemsForLabel(0, true));
        PrintComposition atOnce;
        const bool useColor = window->UseColorOption->isChecked();
        atOnce.buildBlocks(rows, doc->getLabelList(), useColor, window->EditTitleField->text(),
                           window->getDateText(), window->EditMemoField->toPlainText());
        atOnce.setSuppressColor(!useColor);
        // First the lay-out of the opening settings, done whole, then the final one.
        atOnce.changeFont(QStringLiteral("System"), 0);
        atOnce.layOut(false, false);
        atOnce.changeFont(window->FontPopup->currentText(), window->FontSizeOffset());
        atOnce.layOut(window->FoldedPageBtn->isChecked(), window->NotesFillBox->isChecked());

        ASSERT_EQ(window->Pages().size(), atOnce.pages().size());
        EXPECT_EQ(pageTexts(window->Pages()), pageTexts(atOnce.pages()));
        const int last = atOnce.pageCount() - 1;
        for (const int page : {0, 1, last})
            EXPECT_EQ(window->Composition().renderPage(page), atOnce.renderPage(page)) << page;
        EXPECT_EQ(window->PreviewBox->ListCount(), atOnce.pageCount());
        delete window;
        layoutSlice = 600000;
        layoutHold = 0;
    }
}

// Closing the window while its preview is laid out ends the lay-out: nothing runs on after
// the window has gone, and the settings are stored as after any close.
TEST_F(PrintWindowTest, ClosingWhileLayingOutIsSafe)
{
    const struct {
        const char* name;
        std::function<void(PrintWindow*)> close;
    } cases[] = {
        {"Cancel", [](PrintWindow* w) { click(w->PushButton2); }},
        {"Escape", [](PrintWindow* w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"deleted", [](PrintWindow* w) { delete w; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.reset();
        layoutSlice = 0;
        progressDelay = 0;
        layoutHold = 2;
        open(QString(), 600);
        ASSERT_TRUE(TestKit::waitUntil([this] { return window->Pages().size() >= 2; }));
        ASSERT_TRUE(window->isLayingOut());
        // Let go and closed in the same turn: only the close can stop it now.
        window->ResumeLayoutForTests();
        c.close(window);
        QTest::qWait(50);
        if (window) {
            EXPECT_FALSE(window->isVisible());
            EXPECT_EQ(window->result(), QDialog::Rejected);
            EXPECT_EQ(attr("folded"), "false");
            EXPECT_LT(window->Pages().size(), size_t(20)) << "the lay-out stopped";
        }
    }
}

// "Print" pressed with typing not yet laid out waits for the long lay-out it starts; a
// setting changed meanwhile starts it again, and the printed pages are the whole final ones.
TEST_F(PrintWindowTest, PrintDuringALongLayoutPrintsTheFinalPages)
{
    open(QString(), 600);
    window->RefresherPeriod = 60000;
    window->LayoutSlice = 0;
    window->EditTitleField->setText(QStringLiteral("Fresh title"));
    const QString path = dir.filePath(QStringLiteral("long-layout.pdf"));
    PrintDialogAnswer answer(path);
    click(window->PrintBtn);
    ASSERT_TRUE(window->isLayingOut());
    click(window->FoldedPageBtn);
    ASSERT_TRUE(window->isLayingOut());
    ASSERT_TRUE(TestKit::waitUntil([&] { return answer.answered(); }, 60000));
    ASSERT_TRUE(TestKit::waitUntil([this] { return !window->printJob(); }, 60000));
    const int pages = int(window->Pages().size());
    ASSERT_GT(pages, 5);
    EXPECT_EQ(PdfPageCount(path), pages);
    EXPECT_TRUE(PdfText(path, 1).contains(QStringLiteral("Fresh title")));
    EXPECT_TRUE(PdfText(path, pages).contains(QStringLiteral("Item 599")));
    EXPECT_EQ(attr("folded"), "true");
}

// Return (the default button, "Print") pressed while a long preview is laid out is not
// dropped: the print dialog comes once the lay-out has ended, and prints every page.
TEST_F(PrintWindowTest, ReturnDuringALongLayoutPrintsWhenItEnds)
{
    layoutSlice = 0;
    progressDelay = 0;
    layoutHold = 2;
    open(QString(), 600);
    activate();
    ASSERT_TRUE(TestKit::waitUntil([this] { return window->layoutProgress() != nullptr; }));
    ASSERT_TRUE(window->isLayingOut());
    const QString path = dir.filePath(QStringLiteral("queued.pdf"));
    PrintDialogAnswer answer(path);
    bool laidOutWhenAnswered = false;
    TestKit::WhenShown watcher([&](QWidget* shown) {
        if (qobject_cast<QPrintDialog*>(shown))
            laidOutWhenAnswered = !window->isLayingOut();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(window->isLayingOut());
    window->ResumeLayoutForTests();
    ASSERT_TRUE(TestKit::waitUntil([&] { return answer.answered(); }, 60000));
    EXPECT_TRUE(laidOutWhenAnswered);
    ASSERT_TRUE(TestKit::waitUntil([this] { return !window->printJob(); }, 60000));
    const int pages = int(window->Pages().size());
    ASSERT_GT(pages, 5);
    EXPECT_EQ(PdfPageCount(path), pages);
    EXPECT_TRUE(PdfText(path, pages).contains(QStringLiteral("Item 599")));
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST_F(PrintWindowTest, ScreenReadersHearTheSizeTheFontAndEachPageByName)
{
    open();
    // The size arrows: one spin button named "Size" whose value is the step, raised and
    // lowered by its actions as the arrows are.
    QAccessibleInterface* size = QAccessible::queryAccessibleInterface(window->LittleArrows1);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->role(), QAccessible::SpinBox);
    EXPECT_EQ(size->text(QAccessible::Name), QStringLiteral("Size"));
    EXPECT_EQ(size->text(QAccessible::Value), QStringLiteral("0"));
    ASSERT_NE(size->actionInterface(), nullptr);
    const QStringList actions = size->actionInterface()->actionNames();
    EXPECT_TRUE(actions.contains(QAccessibleActionInterface::increaseAction()));
    EXPECT_TRUE(actions.contains(QAccessibleActionInterface::decreaseAction()));
    size->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    size->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(window->FontSizeOffset(), 2);
    EXPECT_EQ(size->text(QAccessible::Value), QStringLiteral("+2"));
    ASSERT_NE(size->valueInterface(), nullptr);
    EXPECT_EQ(size->valueInterface()->currentValue().toInt(), 2);
    size->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    size->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    size->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(size->text(QAccessible::Value), QStringLiteral("-1"));
    arrow(true);
    EXPECT_EQ(size->text(QAccessible::Value), QStringLiteral("0"));

    // The font menu is named for what it chooses; the font is its value.
    QAccessibleInterface* font = QAccessible::queryAccessibleInterface(window->FontPopup);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->role(), QAccessible::ComboBox);
    EXPECT_EQ(font->text(QAccessible::Name), QStringLiteral("Font"));
    EXPECT_EQ(font->text(QAccessible::Value), window->FontPopup->currentText());
    EXPECT_FALSE(font->text(QAccessible::Value).isEmpty());

    // The preview is named, and each page says its number.
    ASSERT_TRUE(TestKit::waitUntil([this] { return !window->isLayingOut(); }));
    QAccessibleInterface* preview = QAccessible::queryAccessibleInterface(window->PreviewBox);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->text(QAccessible::Name), QStringLiteral("Preview"));
    ASSERT_GE(preview->childCount(), 1);
    for (int page = 0; page < preview->childCount(); ++page)
        EXPECT_EQ(preview->child(page)->text(QAccessible::Name),
                  QStringLiteral("Page %1").arg(page + 1));
}

TEST_F(PrintWindowTest, ScreenReadersHearEachFieldByItsCaption)
{
    open();
    const std::pair<QWidget*, QString> fields[] = {
        {window->EditTitleField, QStringLiteral("Title:")},
        {window->EditDateField, QStringLiteral("Date:")},
        {window->EditMemoField, QStringLiteral("Memo:")},
    };
    for (const auto& [field, name] : fields) {
        SCOPED_TRACE(name.toStdString());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), name);
    }
    window->EditTitleField->setText(QStringLiteral("Errands"));
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(window->EditTitleField)->text(QAccessible::Value),
        QStringLiteral("Errands"));
}
