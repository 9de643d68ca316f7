// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

class QWidget;
class RPreferences;

// A window's place kept in the preferences under name + ".window": the window's side of
// RPreferences::SaveWindowLocation and RestoreWindowLocation (content area, WindowPlace).
namespace WindowLocation {

// Stores the window's place, and its size unless positionOnly; a null window stores nothing.
void Save(RPreferences& prefs, const QWidget* window, const QString& name, bool positionOnly);
// Applies a stored place, and a stored size when there is one; a place off every screen comes
// back onto the nearest one. A null window is left alone.
void Restore(const RPreferences& prefs, QWidget* window, const QString& name);

}
