#include "App.h"
#include "CommandLine.h"
#include "Startup.h"
#include "framework/AppVersion.h"
#include "help/AboutWindow.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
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

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavlin"));
    QApplication::setOrganizationName(QStringLiteral("Morvanta Software"));
    QApplication::setDesktopFileName(QStringLiteral("tavlin"));

    int status = 0;
    try {
        Startup::Run();
        App::InstallTerminationHandlers();
        auto* app = App();
        app->Event_Open();

        // Files named on the command line (a file manager's "Open with") each open in a window.
        const QStringList& files = commandLine.Files;
        if (files.isEmpty()) {
            app->Event_NewDocument();
        } else {
            for (const QString& file : files)
                app->Event_OpenDocument(file);
        }

        // With no window there is nothing to work with, and no way to reach the program.
        if (App::WindowCount() > 0)
            status = application.exec();
        else
            status = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tavlin: unhandled exception: %s\n", e.what());
        status = 1;
    } catch (...) {
        std::fprintf(stderr, "Tavlin: unhandled exception\n");
        status = 1;
    }
    App::RemoveTerminationHandlers();
    Startup::Shutdown();
    return status;
}
