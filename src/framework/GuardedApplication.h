// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QApplication>
#include <functional>

// The application object of the program: an allocation that fails in an event handler is
// handed to AllocationFailed instead of unwinding through the event loop, which would end the
// program without its windows' close steps.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Called on the event loop's thread once the failed handler has been left; unset, the
    // program ends at once with status 1.
    std::function<void()> AllocationFailed;
};
