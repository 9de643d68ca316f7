// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>

class QWidget;

// Windows placed control by control keep their designed places and sizes as the least they
// take: where a larger interface font needs more room for a caption or a button, the window
// grows at a chosen vertical line, so that the rest of the design keeps its order.
namespace FitKit {

// The width control needs to show its whole text in its font: a caption's text with its
// margins, a button's text with the style's frame and indicator. A caption that wraps needs
// no more than it has.
int NeededWidth(const QWidget* control);
// The height control needs to show its whole text in its font: the text's line height with the
// control's own frame and margins (a field, a combo box, a button, a caption); a caption that
// wraps needs the height of its lines. Other controls need their least size.
int NeededHeight(const QWidget* control);
// The window grows by extra pixels at the vertical line x of its content: the controls right
// of the line move right, those across it widen, and the window's width (fixed, or least)
// grows as much.
void WidenAt(QWidget* window, int x, int extra);
// The same at the horizontal line y: the controls below it move down, those across it deepen.
void DeepenAt(QWidget* window, int y, int extra);
// At each line x of the design, left to right, the window grows as much as the shown
// controls across that line need.
void FitAcross(QWidget* window, std::initializer_list<int> lines);
// At each line y of the design, top to bottom, the window grows as much as the shown controls
// across that line need in height.
void FitDown(QWidget* window, std::initializer_list<int> lines);
// A control with room beside it widens to its text, never narrower than designed.
void GrowToText(QWidget* control);

}
