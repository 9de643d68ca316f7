// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "ButtonRowAccessible.h"

class QZWhiteButtonBar;

// What a screen reader sees of a white button bar: its buttons, each named by its
// AccessibleName (else its caption), pressed while the mouse holds it down, and focused while
// it is the framed one.
class QZWhiteButtonBarAccessible : public ButtonRowAccessible {
public:
    explicit QZWhiteButtonBarAccessible(QZWhiteButtonBar* bar);

    // Makes Qt build this interface for every white button bar (once per application).
    static void InstallFactory();

    int buttonCount() const override;
    QString buttonText(int index, QAccessible::Text t) const override;
    QRect buttonRect(int index) const override;
    bool buttonEnabled(int index) const override;
    bool buttonPressed(int index) const override;
    int focusedButton() const override;
    void pressButton(int index) override;
    int buttonAt(QPoint local) const override;

private:
    QZWhiteButtonBar* bar() const;
};
