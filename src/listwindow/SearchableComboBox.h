// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QComboBox>
#include <QString>

// The "Show:" field of the main window: an editable combo box whose rows are label filters
// and whose text doubles as a search field. Typed text never inserts or picks a row by itself
// (no completion, no insertion, no selection on Return or focus loss); the window decides.
class SearchableComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit SearchableComboBox(QWidget* parent = nullptr);

    // Selects the first row whose text (or, where it holds one, whose data) equals text,
    // ignoring case; nothing changes when no row matches. Selecting the row already selected
    // puts its text back and reports the change again, as choosing it does.
    void selectByText(const QString& text);

    void hidePopup() override;

signals:
    // The user chose a row from the popup list (with the mouse or the keys), also the row
    // already selected. Stepping through the rows with the arrow keys in the field is no choice
    // from the popup.
    void chosenFromPopup(int row);

private:
    // The popup has just closed: a row it chose is being reported.
    bool mPopupClosing = false;
};
