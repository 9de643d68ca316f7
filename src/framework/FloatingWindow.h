// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;
class QWindow;

// How the windows that exist once per application (the info and help windows, the About box)
// stand among the document windows: floating over all of them, and back in front when asked for.
// A modal window (a message, the print window, the label editor) stands above them all.
namespace FloatingWindow {

// Keeps a window above every window of the application instead of above the one window that
// happened to be in front when it was made; while a modal window of the application shows, it
// stands among the others, below that window. Call before the window first shows; the window is
// a tool window or a dialog (Qt drops the hint from an ordinary window when it shows).
void FloatAboveApplication(QWidget* window);

// Whether the window floats above the application's windows now: made to, and no modal window
// shown.
bool FloatsAbove(const QWidget* window);

// What such a window is made transient for: on X11 the root window, which window managers read
// as "the whole application"; null where the platform has no such window (offscreen, macOS).
QWindow* ApplicationGroup();

// Shows the window in front, brought back first when it was minimised; with activate it also
// takes the keyboard.
void BringForward(QWidget* window, bool activate);

}
