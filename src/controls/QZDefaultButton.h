// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QPushButton>

// A push button that shows the keyboard on it also while it is its window's default button:
// some styles (Fusion) outline a default button just as they outline a focused one, so Tab
// onto it would change nothing on screen. It then draws the lists' focus frame.
class QZDefaultButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};
