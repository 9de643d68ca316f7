// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApplicationLink.h"

#include "MainMenu.h"

namespace {
// The one registered application. RegisterApplication overwrites it without deleting the previous
// one.
ApplicationLink* gApplication = nullptr;
}

ApplicationLink* Application()
{
    return gApplication;
}

void RegisterApplication(ApplicationLink* app)
{
    gApplication = app;
}

RPreferences* AppPreferences()
{
    return gApplication ? gApplication->PreferencesStore() : nullptr;
}

// Both the application and its menu bar are optional, so either being missing yields null.
QAction* FileClose()
{
    if (!gApplication || !gApplication->MenuBar)
        return nullptr;
    return gApplication->MenuBar->Child(QStringLiteral("FileClose"));
}
