// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QAccessibleWidget>

class QComboBox;

// What a screen reader sees of the label filter: a combo box named by its caption ("Show:"),
// whose text is its value, with the pop-up list and the text field as its children. Qt's own
// combo box on Linux takes its text as its name, so the reader would hear "All Labels" or the
// search instead of what the field is for.
class SearchableComboBoxAccessible : public QAccessibleWidget {
public:
    explicit SearchableComboBoxAccessible(QComboBox* combo);

    // Makes Qt build this interface for every searchable combo box (once per application).
    static void InstallFactory();

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QComboBox* combo() const;
};
