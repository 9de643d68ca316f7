// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QAccessibleWidget>
#include <QHash>

class QZWhiteButtonBar;

// What a screen reader sees of a white button bar: a tool bar whose buttons are its children,
// each named by its AccessibleName (else its caption), disabled when the button is, and
// pressed through its "press" action as a click would.
class QZWhiteButtonBarAccessible : public QAccessibleWidget {
public:
    explicit QZWhiteButtonBarAccessible(QZWhiteButtonBar* bar);
    ~QZWhiteButtonBarAccessible() override;

    // Makes Qt build this interface for every white button bar (once per application).
    static void InstallFactory();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    QZWhiteButtonBar* bar() const;

    // The children made so far, by index; Qt owns them through their registered ids.
    mutable QHash<int, QAccessible::Id> mChildren;
};
