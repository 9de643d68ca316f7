// SPDX-License-Identifier: GPL-3.0-or-later
#include "Startup.h"

#include "App.h"
#include "appkit/MainMenu.h"
#include "appkit/Pictures.h"
#include "document/FileTypes.h"

#include <QGuiApplication>

namespace Startup {

// Sets the window icon only when the process has a QGuiApplication, since qobject_cast gives null
// for a plain QCoreApplication or none at all. The order matters: ApplicationAddMenuHandlers
// returns without binding anything unless NewAppInstance has already registered the application.
void Run()
{
    // Every window, the task bar and Alt+Tab show the application's own icon.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setWindowIcon(Pictures::ApplicationIcon());
    InitFileTypes();
    NewAppInstance();
    ApplicationAddMenuHandlers();
}

void InitFileTypes()
{
    FileTypes::Initialize();
}

void NewAppInstance()
{
    // The elaborated "class App" is needed because the function App() hides the type name in this
    // scope.
    auto* app = new class App();
    // The menu bar is in place before the object becomes the application; it reports to the
    // application what no window took.
    app->MenuBar = MainMenu();
    // Direct connections make the slot run inside the emit, so *handled is written before
    // MainMenu::Dispatch reads it again; a queued call would run after the pointer's variable had
    // gone.
    QObject::connect(
        app->MenuBar, &MainMenu::ApplicationCommand, app,
        [app](const QString& itemName, bool* handled) {
            *handled = app->HandleMenuCommand(itemName);
        },
        Qt::DirectConnection);
    QObject::connect(app->MenuBar, &MainMenu::EnablingApplicationItems, app,
                     &App::Event_EnableMenuItems, Qt::DirectConnection);
    QObject::connect(app->MenuBar, &MainMenu::QuitRequested, app, &App::Quit, Qt::DirectConnection);
    // Registered last, so App() stays null until the menu bar and its three connections are in
    // place.
    RegisterApp(app);
}

void ApplicationAddMenuHandlers()
{
    // Without a registered application, nothing is bound and the menu items fall through to other
    // handlers.
    class App* app = App();
    if (!app)
        return;
    // These names match the item names MainMenu gives its Help items, which is how Dispatch
    // reaches them.
    app->BindMenuHandler(QStringLiteral("AppleAbout"), [app] { return app->AppleAbout_Action(); });
    app->BindMenuHandler(QStringLiteral("HelpTavlinHelp"),
                         [app] { return app->HelpTavlinHelp_Action(); });
    app->BindMenuHandler(QStringLiteral("HelpVisitMorvantaSoftware"),
                         [app] { return app->HelpVisitMorvantaSoftware_Action(); });
    app->BindMenuHandler(QStringLiteral("HelpProvideFeedback"),
                         [app] { return app->HelpProvideFeedback_Action(); });
    app->BindMenuHandler(QStringLiteral("HelpCheckForUpdates"),
                         [app] { return app->HelpCheckForUpdates_Action(); });
}

// Order matters here. MenuBar is cleared before ReleaseMainMenu deletes the menu, so FileClose()
// finds null instead of a deleted object. The registration is cleared before the delete, so App()
// never returns the object being destroyed. A null app is allowed, because delete on null does
// nothing.
void Shutdown()
{
    FileTypes::Release();
    class App* app = App();
    if (app)
        app->MenuBar = nullptr;
    ReleaseMainMenu();
    RegisterApp(nullptr);
    delete app;
}

}
