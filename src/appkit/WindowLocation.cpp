// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowLocation.h"

#include "document/RPreferences.h"
#include "framework/WindowPlace.h"

#include <QWidget>

namespace WindowLocation {

void Save(RPreferences& prefs, const QWidget* window, const QString& name, bool positionOnly)
{
    if (!window)
        return;
    // The current content area is passed whole; with positionOnly the preferences keep only its
    // place.
    prefs.SaveWindowLocation(WindowPlace::ContentRect(window), name, positionOnly);
}

void Restore(const RPreferences& prefs, QWidget* window, const QString& name)
{
    if (!window)
        return;
    // The current content area goes in; nothing is applied when no place is stored under the name.
    if (const std::optional<QRect> place =
            prefs.RestoreWindowLocation(WindowPlace::ContentRect(window), name))
        WindowPlace::ApplyContentRect(window, *place);
}

}
