// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Gives one of the program's windows the keyboard at once, in the window system's own order of
// events: the keys typed after it act in that window, in order, presses, releases and shortcuts
// alike, however late the window manager would have activated it.
namespace KeyboardHandover {

// Moves the keyboard to window now (KeyboardFocus), or as soon as the window is on the screen.
// Keys that still reach the program's windows until the window system reports the keyboard in
// window were sent before the move: they are held, and act in window, as typed there, once
// that report makes it Qt's active window. Qt's active window is thus always the one that has
// the keyboard. A click on another window, window hiding or a modal window ends the hand-over
// early; the keys held then reach window's focused control without its shortcuts.
void Give(QWidget* window);

// Closes window; its native window, to which keys may still be on their way, goes only once
// those have arrived (deleted at once, it would drop them).
void Close(QWidget* window);

// The window keys are held for; null when none is.
QWidget* Receiver();

}
