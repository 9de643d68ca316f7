// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the main window as a new user first meets it, with a few items, into a PNG file for
// the README: scripts/screenshot runs it on the offscreen platform, so no display is needed and
// the picture follows the program.
#include "app/App.h"
#include "app/Startup.h"
#include "document/MorvantaKit.h"
#include "listwindow/BasicListWindow.h"
#include "listwindow/ToDoListBox.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavlin"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    // The user's folders are temporary: nothing of the real ones is read or written.
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("program"));
    MorvantaKit::SetBaseFolders(home.filePath(QStringLiteral("program")),
                                home.filePath(QStringLiteral("Documents")),
                                home.filePath(QStringLiteral("Preferences")));
    Startup::Run();
    App()->Event_NewDocument();
    BasicListWindow* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<BasicListWindow*>(w))
            window = candidate;
    if (!window || !window->Document) {
        std::fprintf(stderr, "no main window\n");
        return 1;
    }
    const auto labels = window->Document->getLabelList();
    struct Item {
        const char* title;
        int label; // index into the labels, -1 for none
        bool done;
    };
    const Item items[] = {{"Buy bread and butter", 1, false},
                          {"Call the dentist", 0, false},
                          {"Water the plants", -1, true},
                          {"Book train tickets", 0, false}};
    for (const Item& item : items) {
        HTMLTag::Ptr record = window->Document->createNewListItem(QString::fromUtf8(item.title));
        if (item.label >= 0 && item.label < labels.size())
            record->SetValue(QStringLiteral("label"),
                             QString::number(labels[item.label]->getRefNum()));
        if (item.done)
            record->SetValue(QStringLiteral("completed"), QStringLiteral("2026-12-1"));
    }
    window->Document->SetValue(QStringLiteral("completed"), QStringLiteral("true"));
    window->MainList->reload();
    window->MainList->SetListIndex(1);
    QApplication::processEvents();
    const bool saved = window->grab().save(QString::fromLocal8Bit(argv[1]));
    QApplication::closeAllWindows();
    Startup::Shutdown();
    if (!saved) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
