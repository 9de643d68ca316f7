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
};
