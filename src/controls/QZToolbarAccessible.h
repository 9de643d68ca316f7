// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "ButtonRowAccessible.h"

class QZToolbar;

// What a screen reader sees of a toolbar: its items are buttons with the item's label as their
// name and its help tag as their description.
class QZToolbarAccessible : public ButtonRowAccessible {
public:
    explicit QZToolbarAccessible(QZToolbar* toolbar);

    // Makes Qt build this interface for every toolbar (once per application).
    static void InstallFactory();

    int buttonCount() const override;
    QString buttonText(int index, QAccessible::Text t) const override;
    QRect buttonRect(int index) const override;
    bool buttonEnabled(int index) const override;
    void pressButton(int index) override;
    int buttonAt(QPoint local) const override;

private:
    QZToolbar* toolbar() const;
};
