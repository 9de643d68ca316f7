// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "document/LabelListItem.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QPainter;
class QPushButton;
class QZListBox;
class QZWhiteButton;
class QZWhiteButtonBar;
class TavlinPortableFormat;

// The label editor: a sheet over a main list window listing its document's labels (swatch and
// name) where the user adds, renames, recolours and deletes them. Every change goes into the
// document at once; there is no Cancel, and OK only closes the sheet.
class EditLabelsWindow : public QDialog {
    Q_OBJECT
public:
    // Created hidden, attached to owner (the main list window).
    explicit EditLabelsWindow(QWidget* owner);
    ~EditLabelsWindow() override;

    static constexpr int kWidth = 300;
    static constexpr int kHeight = 288;

    // Fills the list and shows the sheet, modal within Owner; returns at once. The sheet's end
    // comes with finished(): each sheet ends when its own OK is pressed, whatever other sheets
    // are open.
    void DoEditLabels();
    // True once OK (or Escape, which does what OK does) has closed the sheet.
    bool Result() const { return mResult; }

    void LabelEditBox_DoubleClick();
    void LabelEditBox_CellAction(int row, int column);
    bool LabelEditBox_CellClick(int row, int column, int x, int y);
    bool LabelEditBox_CellTextPaint(QPainter& g, int row, int column, const QRect& textArea);
    bool LabelEditBox_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    void LabelEditBox_Change();
    void DefaultBtn_Action();
    void MainButtonBar_Open();
    void MainButtonBar_EnableItem(QZWhiteButton* button);
    void MainButtonBar_ItemAction(QZWhiteButton* button);

    // The label a row stands for; null for rows out of range.
    LabelListItem::Ptr RowLabel(int row) const;

    // The prompt of the colour picker.
    static QString ColorPrompt();

    QPointer<QWidget> Owner;
    std::shared_ptr<TavlinPortableFormat> Document;

    QZListBox* LabelEditBox = nullptr;
    QPushButton* DefaultBtn = nullptr;
    QZWhiteButtonBar* MainButtonBar = nullptr;

public slots:
    // A close that does not come from OK (the window manager, quitting): a name still being
    // typed is kept, and the sheet closes.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool mResult = false;

private:
    void Layout();
    void CreateControls();
    // Opens the in-place editor on the selected row's name with the whole name selected.
    void editSelectedName();
    void addLabel();
    void deleteSelectedLabel();
    void takeKeyboardBack();
    // Opens the colour picker on the row's label; false for a row without one.
    bool chooseColor(int row);
    // The list's own keys for what the bar and the swatch do; true when the key was used.
    bool LabelEditBox_KeyDown(QKeyEvent* event);
};
