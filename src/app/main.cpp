#include "App.h"
#include "Startup.h"
#include "framework/AppVersion.h"
#include "help/AboutWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv)
{
    // Answered before anything needs a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n",
                        AboutWindow::VersionLine(AppVersion::Current()).toUtf8().constData());
            return 0;
        }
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
        QStringList files;
        const QStringList arguments = QApplication::arguments();
        for (qsizetype i = 1; i < arguments.size(); ++i) {
            if (!arguments[i].startsWith(QLatin1Char('-')))
                files.append(QFileInfo(arguments[i]).absoluteFilePath());
        }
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
