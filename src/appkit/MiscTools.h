// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QSize>
#include <QString>

class QWidget;

// A top-level window's place (its content area, WindowPlace) as one line of text
// ("top left width height"), and the key that skips confirmations.
namespace MiscTools {

// Brings the window's size within its bounds (BoundWindowSize), then gives its top, left,
// width and height in pixels, joined by single spaces.
QString getWindowRect(QWidget* window);
// Applies a rectangle text: a top or left of -32000 is passed over; a width or height below the
// window's minimum is passed over, and the size is then raised to the minimum where needed.
// A place off every screen of this session comes back onto the nearest one.
void setWindowRect(QWidget* window, const QString& text);
// The size getWindowRect leaves: below the minimum becomes the minimum; above the maximum
// becomes the minimum too (height tested before width).
QSize BoundWindowSize(QSize size, QSize minimum, QSize maximum);
// True while the Command (Control) key is held.
bool BypassConfirmationKey();

}
