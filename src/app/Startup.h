// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The process from its entry to its exit: the start-up steps in order, and the release of the
// module-level objects at the end.
namespace Startup {

// The start-up steps, in order: file types, the application object with its menu bar, the
// application's menu handlers.
void Run();
// Creates and registers the document file type.
void InitFileTypes();
// Creates the application object, gives it the shared menu bar and registers it.
void NewAppInstance();
// Binds the application-level menu handlers by item name.
void ApplicationAddMenuHandlers();
// Releases, in order: the file type, the shared menu bar, the application object.
void Shutdown();

}
