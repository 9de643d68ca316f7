#include "SearchableComboBox.h"

#include "framework/TextKit.h"

#include <QLineEdit>

SearchableComboBox::SearchableComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    // The combo would pick a row whose text matches what was typed when Return is pressed or
    // the field loses the focus; typed text is a search here, so it stays text.
    if (QLineEdit* edit = lineEdit()) {
        disconnect(edit, &QLineEdit::editingFinished, this, nullptr);
        disconnect(edit, &QLineEdit::returnPressed, this, nullptr);
    }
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
