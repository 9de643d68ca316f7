// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QAccessibleWidget>
#include <QHash>

class QZToolbar;

// What a screen reader sees of a toolbar: a tool bar whose items are its children, each a
// button with the item's label as its name and its help tag as its description, disabled when
// the item is, and pressed through its "press" action as a click would.
class QZToolbarAccessible : public QAccessibleWidget {
public:
    explicit QZToolbarAccessible(QZToolbar* toolbar);
    ~QZToolbarAccessible() override;

    // Makes Qt build this interface for every toolbar (once per application).
    static void InstallFactory();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    QZToolbar* toolbar() const;

    // The children made so far, by index; Qt owns them through their registered ids.
    mutable QHash<int, QAccessible::Id> mChildren;
};
