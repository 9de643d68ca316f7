// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QAccessibleWidget>

class QComboBox;

// What a screen reader sees of a combo box named for what it chooses (its accessible name or
// the caption whose buddy it is): a combo box whose text is its value, with the pop-up list
// and, when it is editable, the text field as its children. Qt's own combo box on Linux takes
// its text as its name, so the reader would hear the choice ("System", "All Labels") instead
// of what the box is for.
class NamedComboBoxAccessible : public QAccessibleWidget {
public:
    explicit NamedComboBoxAccessible(QComboBox* combo);

    // Makes Qt build this interface for every combo box that is not editable and has an
    // accessible name (once per application).
    static void InstallFactory();

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

protected:
    QComboBox* combo() const;
};
