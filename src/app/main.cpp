// SPDX-License-Identifier: GPL-3.0-or-later
#include "App.h"
#include "CommandLine.h"
#include "ResourceCheck.h"
#include "SingleInstance.h"
#include "Startup.h"
#include "framework/AppVersion.h"
#include "framework/GuardedApplication.h"
#include "help/AboutWindow.h"

#include <QApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <exception>
#include <new>

int main(int argc, char** argv)
{
    // Past a file size limit (ulimit -f) a write then fails with EFBIG, which a save reports
    // and survives, instead of the signal ending the program and its unsaved edits.
    ::signal(SIGXFSZ, SIG_IGN);

    // --help, --version and usage errors are answered before anything needs a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine commandLine =
        CommandLine::Parse(arguments, AboutWindow::VersionLine(AppVersion::Current()));
    if (!commandLine.Run) {
        std::fputs(commandLine.Output.toLocal8Bit().constData(), stdout);
        std::fputs(commandLine.Error.toLocal8Bit().constData(), stderr);
        return commandLine.Status;
    }

    // Files named on the command line (a file manager's "Open with") each open in a window.
    const QStringList& files = commandLine.Files;
    // A launch that will be the running Tavlin begins at once to read the large documents it
    // names, on workers, while it connects to the display and builds its menus and windows.
    std::unique_ptr<QLockFile> instanceLock;
    App::BegunReads begun;
    try {
        if (!files.isEmpty() && (instanceLock = SingleInstance::LockIfFree()))
            begun = App::BeginReads(files, App::LaunchOpenSettings());
    } catch (const std::bad_alloc&) {
        // They are then read when their windows open.
    }

    GuardedApplication application(argc, argv);
    application.AllocationFailed = [] { App::EndAfterAllocationFailure(); };
    QApplication::setApplicationName(QStringLiteral("Tavlin"));
    QApplication::setOrganizationName(QStringLiteral("Morvanta Software"));
    // The desktop file is named after the AppStream id; Wayland shells match windows by it.
    QApplication::setDesktopFileName(QStringLiteral("com.morvanta.Tavlin"));
    if (int checked = 0; ResourceCheck::RunIfAsked(checked))
        return checked;

    // One Tavlin per user: a second launch hands its files to the one that runs, which opens
    // them or brings their windows forward; it waits for as long as that one lives.
    SingleInstance instance;
    const SingleInstance::Role role = instance.Start(files, std::move(instanceLock));
    if (role == SingleInstance::HandedOver)
        return 0;
    if (role == SingleInstance::Cancelled)
        return 1;

    int status = 0;
    try {
        // Those not begun yet (the default document) from now on.
        App::BeginReads(files, App::LaunchOpenSettings(), begun);
        Startup::Run();
        App::InstallTerminationHandlers();
        auto* app = App();
        app->Event_Open();

        instance.FilesArrived = [](const QStringList& wanted) {
            class App* running = App();
            return running && running->OpenHandedOver(wanted);
        };
        app->OpenFiles(files, std::move(begun));

        // With no window there is nothing to work with, and no way to reach the program.
        status = App::WindowCount() > 0 ? application.exec() : 1;
        // A quit also ends before the loop, when a termination signal came while a message
        // of the launch was up: its end says how the program ends.
        if (app->Quitting().state() == AppQuit::State::Ended)
            status = app->Quitting().ExitStatus();
    } catch (const std::bad_alloc&) {
        // Before the event loop (the files named at launch): as on the loop.
        App::EndAfterAllocationFailure();
        status = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tavlin: unhandled exception: %s\n", e.what());
        status = 1;
    } catch (...) {
        std::fprintf(stderr, "Tavlin: unhandled exception\n");
        status = 1;
    }
    instance.FilesArrived = nullptr;
    App::RemoveTerminationHandlers();
    Startup::Shutdown();
    return status;
}
