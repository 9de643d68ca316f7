// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuardedApplication.h"

#include <cstdio>
#include <cstdlib>
#include <new>

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        // Once only: what the handler does may fail the same way.
        static bool failedBefore = false;
        if (failedBefore || !AllocationFailed) {
            std::fputs("Tavlin: out of memory.\n", stderr);
            std::_Exit(1);
        }
        failedBefore = true;
        AllocationFailed();
        return false;
    }
}
