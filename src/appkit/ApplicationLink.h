// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "framework/MenuCommandTarget.h"

class MainMenu;
class RPreferences;

// What the menu bar and the windows need of the application object, which sits above them.
// The application registers itself at start-up; until then (and in tests of a single window)
// there is none, and everything below does without.
class ApplicationLink : public MenuCommandTarget {
public:
    // The shared menu bar that the application shows (set at start-up; not owned).
    class MainMenu* MenuBar = nullptr;

    // The one preferences store; null until the application opened it.
    virtual RPreferences* PreferencesStore() = 0;
    // Before a menu shows: the application enables its own items.
    virtual void Event_EnableMenuItems() = 0;
    // "Quit" that no window took: every window through its close steps, then the end.
    virtual void Quit() = 0;
};

// The registered application; null before start-up and after shutdown.
ApplicationLink* Application();
void RegisterApplication(ApplicationLink* app);

// The application's preferences store; null without an application or before it opened one.
RPreferences* AppPreferences();

// The "Close" item of the application's menu bar; null without an application or menu bar.
class QAction* FileClose();
