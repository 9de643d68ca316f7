// SPDX-License-Identifier: GPL-3.0-or-later
#include "Clock.h"

namespace Platform {

namespace {
std::function<QDateTime()>& clock()
{
    static std::function<QDateTime()> current;
    return current;
}
}

QDateTime CurrentDateTime()
{
    // An empty function means no clock was set, so the system's local time is read.
    return clock() ? clock()() : QDateTime::currentDateTime();
}

void SetClock(std::function<QDateTime()> current)
{
    clock() = std::move(current);
}

}
