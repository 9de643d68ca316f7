// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QDialog;
class QWidget;

// Where a dialog stands when it shows: over the window it concerns while the user sees that
// window, else in the middle of the screen (not where a window manager puts a window it
// knows nothing about, such as the top left corner).
namespace DialogPlace {

// True when the window is on the screen: shown, not minimised, and put in its place by the
// window manager (a window shown a moment ago is not there yet).
bool IsOnScreen(const QWidget* window);

// Call before the dialog shows. Over a window on the screen (or one just shown, once it is
// there) the dialog centres itself; otherwise it is given the middle of the screen's free area
// as its own place, which window managers keep.
void PlaceOver(QWidget* dialog, const QWidget* over);

// Places the dialog as PlaceOver does and runs it, unless it has gone meanwhile (a quit may
// close the window and take the dialog along) or attended() says nobody is left to answer it.
// The dialog may have gone by the end of its run as well: it belongs on the heap, behind a
// QPointer.
void ExecOver(QDialog* dialog, const QWidget* over, const std::function<bool()>& attended);

}
