// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QAccessible>

// Qt asks every installed accessibility factory in turn, for every object: each of the
// program's own is installed once, however often the controls it serves are made.
namespace AccessibleFactory {

void InstallOnce(QAccessible::InterfaceFactory factory);

}
