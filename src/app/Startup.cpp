// SPDX-License-Identifier: GPL-3.0-or-later
#include "Startup.h"

#include "App.h"
#include "appkit/MainMenu.h"
#include "appkit/Pictures.h"
#include "document/FileTypes.h"
#include "listwindow/EditLabelsWindow.h"
#include "listwindow/InfoWindow.h"
#include "listwindow/LabelRemoveWindow.h"
#include "listwindow/ListWindowHooks.h"
#include "printing/PrintWindow.h"

#include <QApplication>

#include <QGuiApplication>

namespace Startup {

void Run()
{
    // Every window, the task bar and Alt+Tab show the application's own icon.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setWindowIcon(Pictures::ApplicationIcon());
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

void InstallWindowHooks()
{
    // Every window that a main list window opens without knowing its class is plugged in here.
    ListWindowHooks hooks;
    hooks.InfoWindow = [] { return static_cast<InfoWindowLink*>(InfoWindow()); };
    hooks.EditLabels = [](QWidget* window, const ListWindowHooks::DocumentPtr& document,
                          std::function<void()> closed) {
        // A new editor each time; it goes once it has ended, or with its window.
        auto* editor = new EditLabelsWindow(window);
        editor->Document = document;
        QObject::connect(editor, &QDialog::finished, editor, [editor, closed = std::move(closed)] {
            editor->deleteLater();
            if (closed)
                closed();
        });
        editor->DoEditLabels();
    };
    hooks.RemoveLabel = [](QWidget* window, int count) {
        // Asked from the label editor: the question stands over the sheet.
        QWidget* over = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                          : window;
        return DocumentOwner::RemoveLabelAnswer(
            LabelRemoveWindow::Instance(over)->shouldRemove(count));
    };
    hooks.Print = &PrintWindow::Open;
    ListWindowHooks::Installed() = hooks;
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
