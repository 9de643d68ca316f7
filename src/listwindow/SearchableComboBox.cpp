// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchableComboBox.h"

#include "SearchableComboBoxAccessible.h"
#include "framework/TextKit.h"

#include <QLineEdit>
#include <QTimer>

SearchableComboBox::SearchableComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    SearchableComboBoxAccessible::InstallFactory();
    // The combo would pick a row whose text matches what was typed when Return is pressed or
    // the field loses the focus; typed text is a search here, so it stays text.
    if (QLineEdit* edit = lineEdit()) {
        disconnect(edit, &QLineEdit::editingFinished, this, nullptr);
        disconnect(edit, &QLineEdit::returnPressed, this, nullptr);
    }
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (!mPopupClosing)
            return;
        mPopupClosing = false;
        emit chosenFromPopup(row);
    });
}

void SearchableComboBox::hidePopup()
{
    // The popup closes first and then reports its row, at once; a popup closed without a
    // choice (Escape, a click elsewhere) reports nothing, so the mark lapses on the next turn.
    QComboBox::hidePopup();
    mPopupClosing = true;
    QTimer::singleShot(0, this, [this] { mPopupClosing = false; });
}

void SearchableComboBox::selectByText(const QString& text)
{
    for (int i = 0; i < count(); ++i) {
        // A row that shows a long name shortened holds the whole name as its data.
        const QVariant name = itemData(i);
        if (!TextKit::EqualsCI(name.isValid() ? name.toString() : itemText(i), text))
            continue;
        if (i != currentIndex()) {
            setCurrentIndex(i);
        } else {
            setEditText(itemText(i));
            emit currentIndexChanged(i);
        }
        return;
    }
}
