// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDateTime>
#include <functional>

// The one clock of the program, which tests can replace.
namespace Platform {

// The current local date and time; every "today" and "now" of the program is read here.
QDateTime CurrentDateTime();
// Replaces the clock (tests run as if on a chosen day); an empty clock restores the real one.
void SetClock(std::function<QDateTime()> clock);

}
