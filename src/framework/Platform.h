// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "Clock.h" // the clock stands apart: the document reads it without linking widgets

#include <QUrl>
#include <functional>

// Operating-system services behind functions that tests can replace.
namespace Platform {

// The system beep.
void Beep();
// Replaces the beep (tests count beeps); an empty handler restores the real one.
void SetBeepHandler(std::function<void()> handler);

// Opens a URL in the user's browser; returns whether it was handed over.
bool OpenURL(const QUrl& url);
void SetURLOpener(std::function<bool(const QUrl&)> opener);

// The operating-system version as the old Gestalt "sysv" selector reports it (0xMMmb);
// a fixed answer on this platform, newer than every version the program asks about.
int SystemVersion();

}
