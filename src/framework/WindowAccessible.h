// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QAccessible>

class QWidget;

// Qt tells screen readers of a plain QWidget window as a "filler" with no name of its own. A
// window given a role here is told as that role (a window or a dialog), named by its title.
namespace WindowAccessible {

// Call before anything asks for the window's accessible interface (in its constructor).
void SetRole(QWidget* window, QAccessible::Role role);

}
