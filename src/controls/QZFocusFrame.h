// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QRect>

class QPainter;
class QPalette;

// The frame a list or a text area draws around its contents while it has the keyboard, in a
// darker shade of the colour the other controls frame their focus with.
namespace QZFocusFrame {

// Draws the frame just inside area (two pixels wide).
void Draw(QPainter& g, const QRect& area, const QPalette& palette);

}
