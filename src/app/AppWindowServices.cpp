// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppWindowServices.h"

#include "App.h"
#include "listwindow/EditLabelsWindow.h"
#include "listwindow/InfoWindow.h"
#include "listwindow/LabelRemoveWindow.h"
#include "printing/PrintWindow.h"

#include <QApplication>

AppWindowServices::AppWindowServices(class App* app) : mApp(app) {}

RPreferences* AppWindowServices::Preferences()
{
    // Answers null once the App is gone, because mApp is a QPointer that clears itself when the
    // App is destroyed. Otherwise it answers the App's store, which stays null until the first new
    // or opened document sets up the preferences.
    return mApp ? mApp->Preferences.get() : nullptr;
}

InfoWindowLink* AppWindowServices::InfoWindow()
{
    // With no application there is no info window. Otherwise the shared info window is asked for
    // with the preferences store, which may still be null.
    if (!mApp)
        return nullptr;
    return ::InfoWindow(Preferences());
}

void AppWindowServices::EditLabels(QWidget* window, const DocumentPtr& document,
                                   std::function<void()> closed)
{
    if (!mApp)
        return;
    // A new editor each time; it goes once it has ended, or with its window.
    auto* editor = new EditLabelsWindow(window);
    editor->Document = document;
    // The editor is the connection's context, so the connection goes with the editor. deleteLater
    // puts the deletion off to the event loop, so the closed callback still runs while the editor
    // exists.
    QObject::connect(editor, &QDialog::finished, editor, [editor, closed = std::move(closed)] {
        editor->deleteLater();
        if (closed)
            closed();
    });
    editor->DoEditLabels();
}

DocumentOwner::RemoveLabelAnswer AppWindowServices::RemoveLabel(QWidget* window, int count)
{
    // Without an application the answer is cancel, so no label is removed.
    if (!mApp)
        return DocumentOwner::RemoveLabelCancel;
    // Asked from the label editor: the question stands over the sheet.
    QWidget* over = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window;
    return DocumentOwner::RemoveLabelAnswer(LabelRemoveWindow::Instance(over)->shouldRemove(count));
}

void AppWindowServices::Print(QWidget* window, const DocumentPtr& document,
                              const QMap<int32_t, HTMLTag::Ptr>& rows,
                              const QList<LabelListItem::Ptr>& labels)
{
    if (!mApp)
        return;
    PrintWindow::Open(window, document, rows, labels, Preferences());
}
