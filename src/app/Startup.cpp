#include "Startup.h"

#include "App.h"
#include "appkit/MainMenu.h"
#include "document/FileTypes.h"
#include "listwindow/ListWindowHooks.h"

namespace Startup {

void Run()
{
    InitFileTypes();
    NewAppInstance();
    ApplicationAddMenuHandlers();
    InstallWindowHooks();
}

void InitFileTypes()
{
    FileTypes::Initialize();
}

void NewAppInstance()
{
    auto* app = new class App();
    // The menu bar is in place before the object becomes the application.
    app->MenuBar = MainMenu();
    RegisterApp(app);
}

void ApplicationAddMenuHandlers()
{
    class App* app = App();
    if (!app)
        return;
    app->BindMenuHandler(QStringLiteral("AppleAbout"), [app] { return app->_AppleAbout_Action(); });
    app->BindMenuHandler(QStringLiteral("HelpTavlinHelp"),
                         [app] { return app->_HelpTavlinHelp_Action(); });
    app->BindMenuHandler(QStringLiteral("HelpVisitMorvantaSoftware"),
                         [app] { return app->_HelpVisitMorvantaSoftware_Action(); });
    app->BindMenuHandler(QStringLiteral("HelpProvideFeedback"),
                         [app] { return app->_HelpProvideFeedback_Action(); });
    app->BindMenuHandler(QStringLiteral("HelpCheckForUpdates"),
                         [app] { return app->_HelpCheckForUpdates_Action(); });
}

void InstallWindowHooks()
{
    // Every window that a main list window opens without knowing its class is plugged in here.
    ListWindowHooks::Installed() = ListWindowHooks{};
}

void Shutdown()
{
    ListWindowHooks::Installed() = ListWindowHooks{};
    FileTypes::Release();
    class App* app = App();
    if (app)
        app->MenuBar = nullptr;
    ReleaseMainMenu();
    RegisterApp(nullptr);
    delete app;
}

}
