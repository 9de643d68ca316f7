// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;

// Moves the window system's keyboard focus between the program's own windows itself, as a
// program that holds the keyboard may, instead of asking the window manager to: the window
// system's own order of events then decides which window each later key reaches.
namespace KeyboardFocus {

enum class Move {
    // The window has the keyboard now: every key typed from here on reaches it.
    Done,
    // The platform moves it later and reports the move (no X11: offscreen, Wayland).
    Asked,
    // The window is not on the screen yet: try again once it is exposed.
    NotYet,
    // The keyboard is not the program's to give: another program has it, or someone moved it
    // after the event that asks for the move.
    Refused,
};

// Moves the keyboard to the top-level window. time is the window system's time of the input
// event that asks for the move (0 when there is none): a later move by someone else stands.
Move To(QWidget* window, unsigned long time);

// Replaces the window system in tests; an empty function restores it.
void SetMoverForTests(std::function<Move(QWidget*)> mover);

}
