// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QAccessibleWidget>
#include <QHash>

// What a screen reader sees of a widget that draws a row of buttons itself (a toolbar, a button
// bar): a tool bar whose children are the buttons, each named, placed, disabled when it is,
// focused when the keyboard's frame is on it, and pressed through its "press" action as a
// click would. Subclasses tell about the buttons.
class ButtonRowAccessible : public QAccessibleWidget {
public:
    explicit ButtonRowAccessible(QWidget* row);
    ~ButtonRowAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // The buttons, by index; an index past the last has no button.
    virtual int buttonCount() const = 0;
    virtual QString buttonText(int index, QAccessible::Text t) const = 0;
    // In the row's own coordinates; empty when there is no such button.
    virtual QRect buttonRect(int index) const = 0;
    // Enabled in itself (the row's own enabled state is added by the caller).
    virtual bool buttonEnabled(int index) const = 0;
    virtual bool buttonPressed(int) const { return false; }
    // The button the keyboard acts on while the row has the focus, or -1.
    virtual int focusedButton() const { return -1; }
    virtual void pressButton(int index) = 0;
    // The button under a point of the row, or -1.
    virtual int buttonAt(QPoint local) const = 0;

private:
    // The children made so far, by index; Qt owns them through their registered ids.
    mutable QHash<int, QAccessible::Id> mChildren;
};
