// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditLabelsWindow.h"

#include "controls/QZDefaultButton.h"
#include "controls/QZListBox.h"
#include "controls/QZToolbarKit.h"
#include "controls/QZWhiteButton.h"
#include "controls/QZWhiteButtonBar.h"
#include "document/TavlinPortableFormat.h"
#include "framework/FitKit.h"
#include "framework/NumberKit.h"
#include "framework/TextKit.h"

#include <QColorDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

const QString kPlus = QStringLiteral("+");
const QString kMinus = QStringLiteral("-");
const QString kEdit = QStringLiteral("Edit");

const QColor kEvenRow(255, 255, 255);
const QColor kOddRow(237, 241, 255);

}

EditLabelsWindow::EditLabelsWindow(QWidget* owner) : QDialog(owner), Owner(owner)
{
    Layout();
    CreateControls();
}

EditLabelsWindow::~EditLabelsWindow()
{
    // The controls whose events reach this window go first, while it is still whole.
    delete LabelEditBox;
    delete MainButtonBar;
}

QString EditLabelsWindow::ColorPrompt()
{
    return QStringLiteral("Choose the label color.");
}

// ---------------------------------------------------------------------------------------------
// Construction

void EditLabelsWindow::Layout()
{
    // A sheet: modal within its main window only, with no close, minimise or maximise button.
    // Only macOS draws sheets; elsewhere it is a dialog over its window.
#ifdef Q_OS_MACOS
    const Qt::WindowFlags kind = Qt::Sheet;
#else
    const Qt::WindowFlags kind = Qt::Dialog;
#endif
    setWindowFlags(kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Edit Labels"));
    setFixedSize(kWidth, kHeight);
    setSizeGripEnabled(false);
}

void EditLabelsWindow::CreateControls()
{
    const QFont systemFont = QZToolbarKit::FontNamed(QStringLiteral("System"), 0);

    LabelEditBox = new QZListBox(this);
    LabelEditBox->setObjectName(QStringLiteral("LabelEditBox"));
    LabelEditBox->setAccessibleName(QStringLiteral("Labels"));
    LabelEditBox->EditorAccessibleName = QStringLiteral("Label name");
    LabelEditBox->setGeometry(20, 14, 260, 212);
    LabelEditBox->setFont(systemFont);
    // The names are drawn on the fixed light stripes (and typed into a field on them): black
    // on white, also under a dark desktop palette. The selection keeps the desktop's colours.
    QPalette stripes = LabelEditBox->palette();
    stripes.setColor(QPalette::Base, kEvenRow);
    stripes.setColor(QPalette::Text, Qt::black);
    stripes.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    LabelEditBox->setPalette(stripes);
    // The swatch column is 24 pixels wide, the name column takes the rest.
    LabelEditBox->SetColumnCount(2);
    LabelEditBox->SetColumnWidths({24, 0});
    // Rows as high as a name needs in the interface font, 20 at the least.
    LabelEditBox->SetDefaultRowHeight(std::max(20, QFontMetrics(systemFont).height() + 4));
    LabelEditBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    LabelEditBox->setDragEnabled(false);
    LabelEditBox->DoubleClick = [this] { LabelEditBox_DoubleClick(); };
    LabelEditBox->CellAction = [this](int row, int column) {
        LabelEditBox_CellAction(row, column);
        return true;
    };
    LabelEditBox->CellClick = [this](int row, int column, int x, int y) {
        return LabelEditBox_CellClick(row, column, x, y);
    };
    LabelEditBox->CellTextPaint = [this](QPainter& g, int row, int column, const QRect& text) {
        return LabelEditBox_CellTextPaint(g, row, column, text);
    };
    LabelEditBox->CellBackgroundPaint = [this](QPainter& g, int row, int column,
                                               const QRect& cell) {
        return LabelEditBox_CellBackgroundPaint(g, row, column, cell);
    };
    LabelEditBox->Change = [this] { LabelEditBox_Change(); };
    LabelEditBox->installEventFilter(this);

    DefaultBtn = new QZDefaultButton(QStringLiteral("OK"), this);
    DefaultBtn->setObjectName(QStringLiteral("DefaultBtn"));
    DefaultBtn->setGeometry(200, 248, 80, 20);
    DefaultBtn->setFont(systemFont);
    DefaultBtn->setAutoDefault(false);
    DefaultBtn->setDefault(true);
    connect(DefaultBtn, &QPushButton::clicked, this, [this] { DefaultBtn_Action(); });

    MainButtonBar = new QZWhiteButtonBar(this);
    MainButtonBar->setObjectName(QStringLiteral("MainButtonBar"));
    MainButtonBar->setAccessibleName(QStringLiteral("Label Buttons"));
    MainButtonBar->setGeometry(20, 245, 168, 20);
    // Reached by Tab only: a click on it leaves the keyboard (and an open name) in the list.
    MainButtonBar->setFocusPolicy(Qt::TabFocus);
    setTabOrder(LabelEditBox, MainButtonBar);
    setTabOrder(MainButtonBar, DefaultBtn);
    MainButtonBar->Open = [this] { MainButtonBar_Open(); };
    MainButtonBar->EnableItem = [this](QZWhiteButton* button) { MainButtonBar_EnableItem(button); };
    MainButtonBar->ItemAction = [this](QZWhiteButton* button) { MainButtonBar_ItemAction(button); };
    // The bar makes its buttons now, so the sheet opens with them validated.
    MainButtonBar->openControl();
    // A larger interface font: the bar and OK grow as high as their captions need, and the
    // sheet with them.
    FitKit::FitDown(this, {255});
    MainButtonBar->FitButtonsToHeight();
}

// ---------------------------------------------------------------------------------------------
// Entry

void EditLabelsWindow::DoEditLabels()
{
    if (Document) {
        for (const LabelListItem::Ptr& label : Document->getLabelList()) {
            if (!label)
                continue;
            LabelEditBox->AddRow(QStringList{QString(), label->getText()});
            LabelEditBox->SetRowTag(LabelEditBox->LastIndex(), QVariant::fromValue(label));
        }
    }
    LabelEditBox->InvalidateCell(-1, -1);
    // Dropped from the top of the main window's content, as a sheet is.
    if (Owner) {
        const QPoint top = Owner->mapToGlobal(QPoint((Owner->width() - width()) / 2, 0));
        move(top);
    }
    // No loop of its own: a loop per sheet would nest, and an earlier sheet could not end
    // before a later one (in another main window) had.
    open();
}

LabelListItem::Ptr EditLabelsWindow::RowLabel(int row) const
{
    if (row < 0 || row >= LabelEditBox->ListCount())
        return nullptr;
    return LabelEditBox->RowTag(row).value<LabelListItem::Ptr>();
}

// ---------------------------------------------------------------------------------------------
// The list

void EditLabelsWindow::LabelEditBox_DoubleClick()
{
    if (LabelEditBox->ListIndex() != -1)
        editSelectedName();
}

void EditLabelsWindow::LabelEditBox_CellAction(int row, int column)
{
    if (column != 1)
        return;
    const LabelListItem::Ptr label = RowLabel(row);
    if (!label)
        return;
    const QString typed = LabelEditBox->Cell(row, 1);
    if (typed.isEmpty()) {
        // No label gets an empty name: the stored one comes back.
        LabelEditBox->SetCell(row, 1, label->getText());
    } else if (!TextKit::EqualsCI(typed, label->getText())) {
        label->setText(typed);
    }
    // The rename has ended: a screen reader says the name the row has now.
    LabelEditBox->AnnounceRowName(row);
}

bool EditLabelsWindow::LabelEditBox_CellClick(int row, int column, int, int)
{
    if (column != 0)
        return false;
    return chooseColor(row);
}

bool EditLabelsWindow::chooseColor(int row)
{
    const LabelListItem::Ptr label = RowLabel(row);
    if (!label)
        return false;
    const QColor chosen = QColorDialog::getColor(label->getColor(), this, ColorPrompt());
    takeKeyboardBack();
    // Cancelled: an invalid colour, and nothing changes.
    if (chosen.isValid()) {
        label->setColor(chosen);
        LabelEditBox->InvalidateCell(row, 0);
    }
    return true;
}

bool EditLabelsWindow::LabelEditBox_KeyDown(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const int row = LabelEditBox->ListIndex();
    const bool selected = row != -1;
    // "+" needs Shift on many layouts.
    if ((key == Qt::Key_Insert && modifiers == Qt::NoModifier)
        || (key == Qt::Key_Plus && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier)) {
        addLabel();
        return true;
    }
    if (key == Qt::Key_E && modifiers == Qt::ControlModifier) {
        if (selected)
            chooseColor(row);
        return true;
    }
    if (modifiers != Qt::NoModifier)
        return false;
    // With nothing selected the first Down (or Up) selects the first (or last) row, not the
    // one after the list's unseen current row.
    if (!selected && (key == Qt::Key_Down || key == Qt::Key_Up) && LabelEditBox->ListCount() > 0) {
        LabelEditBox->SetListIndex(key == Qt::Key_Down ? 0 : LabelEditBox->ListCount() - 1);
        return true;
    }
    if (!selected)
        return false;
    // Return and Enter are left to the sheet: they press OK, its default button.
    switch (key) {
    case Qt::Key_Delete:
        deleteSelectedLabel();
        return true;
    case Qt::Key_F2:
        editSelectedName();
        return true;
    case Qt::Key_Space:
        chooseColor(row);
        return true;
    default:
        return false;
    }
}

bool EditLabelsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Keys an open name editor passes on stay its own business.
    if (watched == LabelEditBox && event->type() == QEvent::KeyPress && !LabelEditBox->IsEditing()
        && LabelEditBox_KeyDown(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool EditLabelsWindow::LabelEditBox_CellTextPaint(QPainter&, int, int, const QRect&)
{
    return false;
}

bool EditLabelsWindow::LabelEditBox_CellBackgroundPaint(QPainter& g, int row, int column,
                                                        const QRect& cell)
{
    if (row > LabelEditBox->ListCount() - 1)
        return false;
    // Stripes on the rows; a selected row shows the list's selection colour instead.
    if (LabelEditBox->Selected(row))
        g.fillRect(cell, LabelEditBox->palette().brush(QPalette::Highlight));
    else
        g.fillRect(cell, row % 2 == 0 ? kEvenRow : kOddRow);
    if (column == 0) {
        if (const LabelListItem::Ptr label = RowLabel(row)) {
            const QColor c = label->getColor();
            const QColor outline(NumberKit::RealToInt(c.red() * 0.5),
                                 NumberKit::RealToInt(c.green() * 0.5),
                                 NumberKit::RealToInt(c.blue() * 0.5));
            g.save();
            g.setRenderHint(QPainter::Antialiasing, false);
            g.setPen(QPen(outline, 0));
            g.setBrush(Qt::NoBrush);
            // A one-pixel outline of the 16 x 16 square at (4, 2), its inside filled.
            g.drawRect(QRect(4, 2, 15, 15));
            g.fillRect(QRect(5, 3, 14, 14), c);
            g.restore();
        }
    }
    return true;
}

void EditLabelsWindow::LabelEditBox_Change()
{
    MainButtonBar->ValidateItems();
}

// ---------------------------------------------------------------------------------------------
// OK and the button bar

void EditLabelsWindow::DefaultBtn_Action()
{
    // A name still being typed counts as a rename.
    LabelEditBox->EndEdit();
    mResult = true;
    accept();
}

void EditLabelsWindow::reject()
{
    LabelEditBox->EndEdit();
    QDialog::reject();
}

void EditLabelsWindow::keyPressEvent(QKeyEvent* event)
{
    // The sheet has no Cancel, and every change is already made: Escape and Command-period end
    // it as OK does. In an open rename the name's editor takes Escape (and keeps the old name).
    const bool escape = event->key() == Qt::Key_Escape;
    const bool commandPeriod =
        event->key() == Qt::Key_Period && event->modifiers().testFlag(Qt::ControlModifier);
    if (escape || commandPeriod) {
        event->accept();
        if (!LabelEditBox->ActiveCell())
            DefaultBtn_Action();
        return;
    }
    QDialog::keyPressEvent(event);
}

void EditLabelsWindow::MainButtonBar_Open()
{
    auto button = std::make_unique<QZWhiteButton>();
    button->Caption = kEdit;
    button->AutoWidth(true);
    MainButtonBar->AddButton(std::move(button));
    // A screen reader says what each button does; the caption stays within the name.
    const std::pair<QString, QString> names[] = {{kPlus, QStringLiteral("Add Label")},
                                                 {kMinus, QStringLiteral("Remove Label")},
                                                 {kEdit, QStringLiteral("Edit Label Name")}};
    for (const auto& [caption, name] : names) {
        if (QZWhiteButton* found = MainButtonBar->FindByCaption(caption))
            found->AccessibleName = name;
    }
}

void EditLabelsWindow::MainButtonBar_EnableItem(QZWhiteButton* button)
{
    if (!button)
        return;
    if (button->Caption == kPlus)
        button->Enabled(true);
    else if (button->Caption == kMinus || button->Caption == kEdit)
        button->Enabled(LabelEditBox->ListIndex() != -1);
}

void EditLabelsWindow::MainButtonBar_ItemAction(QZWhiteButton* button)
{
    if (!button)
        return;
    // The bar takes no focus, so a name may still be open: it is settled first.
    LabelEditBox->EndEdit();
    if (button->Caption == kPlus)
        addLabel();
    else if (button->Caption == kMinus)
        deleteSelectedLabel();
    else if (button->Caption == kEdit)
        editSelectedName();
}

void EditLabelsWindow::addLabel()
{
    if (!Document)
        return;
    const LabelListItem::Ptr label = Document->getNewLabelItem();
    if (!label)
        return;
    LabelEditBox->AddRow(QStringList{QString(), label->getText()});
    LabelEditBox->SetRowTag(LabelEditBox->LastIndex(), QVariant::fromValue(label));
    LabelEditBox->SetListIndex(LabelEditBox->LastIndex());
    editSelectedName();
}

void EditLabelsWindow::deleteSelectedLabel()
{
    const LabelListItem::Ptr label = RowLabel(LabelEditBox->ListIndex());
    if (!label || !Document)
        return;
    const bool deleted = Document->deleteLabelItem(label);
    takeKeyboardBack();
    if (!deleted)
        return;
    // No neighbour inherits the selection: a second click on "-" must not delete a label
    // the user never chose. Cleared first, so that the keyboard's row moves nowhere as the
    // row goes.
    LabelEditBox->SetListIndex(-1);
    // Found again by identity: the row is removed only if it is still the label's.
    for (int row = 0; row < LabelEditBox->ListCount(); ++row) {
        if (RowLabel(row) == label) {
            LabelEditBox->RemoveRow(row);
            break;
        }
    }
    LabelEditBox->AnnounceKeyboard();
}

void EditLabelsWindow::takeKeyboardBack()
{
    // A question or picker over the sheet has gone: the keyboard comes back to where it was
    // here, also where no window manager hands it back.
    if (isVisible())
        activateWindow();
}

void EditLabelsWindow::editSelectedName()
{
    const int row = LabelEditBox->ListIndex();
    if (row < 0 || row >= LabelEditBox->ListCount())
        return;
    LabelEditBox->EditCell(row, 1);
    if (QLineEdit* cell = LabelEditBox->ActiveCell())
        cell->setSelection(0, int(cell->text().size()));
}
