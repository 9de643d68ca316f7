// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleNotice.h"

#include <QAccessible>

namespace AccessibleNotice {

namespace {

std::function<void(QAccessibleEvent*)>& observer()
{
    // One observer shared by Send, Listening and SetObserver; it starts empty, so notices go to Qt
    // until a test sets one.
    static std::function<void(QAccessibleEvent*)> current;
    return current;
}

}

void Send(QAccessibleEvent* event)
{
    // A set observer takes every notice, even with no assistive technology active, and Qt then
    // gets none.
    if (observer())
        observer()(event);
    else if (QAccessible::isActive())
        QAccessible::updateAccessibility(event);
}

bool Listening()
{
    return observer() || QAccessible::isActive();
}

void SetObserver(std::function<void(QAccessibleEvent*)> observer_)
{
    observer() = std::move(observer_);
}

}
