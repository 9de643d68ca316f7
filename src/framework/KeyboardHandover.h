// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Gives a window the keyboard at once, however late the window manager activates it: until
// then the keys the window system still sends to the window that had it act in the new one,
// in order, its shortcuts included.
namespace KeyboardHandover {

// Asks the window manager to activate window and, while it has not, takes window as the
// active window: keys that reach the program's other windows go to its focused control. It
// ends once the window system moves the keyboard, the window hides (the keyboard goes back
// to the window that had it) or a click chooses another window.
void Give(QWidget* window);

// The window keys are handed to; null when none is.
QWidget* Receiver();

}
