// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppQuit.h"

#include "App.h"
#include "listwindow/BasicListWindow.h"

#include <QApplication>

#include <algorithm>

void AppQuit::Start(Reason reason)
{
    mReason = std::max(mReason, reason);
    closeWindows();
}

void AppQuit::closeWindows()
{
    mState = State::ClosingWindows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<BasicListWindow*>(w);
        if (!window)
            continue;
        // Heard of once the close has ended, so that the window is gone when the quit goes on.
        connect(window, &BasicListWindow::closed, this, &AppQuit::windowClosed,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        connect(window->Saving(), &SaveOnClose::stateChanged, this, &AppQuit::savingStateChanged,
                Qt::UniqueConnection);
        if (Unattended())
            window->SetCloseReason(SaveOnClose::Reason::Unattended);
    }
    // quit() alone would skip the windows' close steps, and with them the saves. This stops
    // at the first window that stays: one being written, or one the user was told about.
    QApplication::closeAllWindows();
    const QWidgetList left = QApplication::topLevelWidgets();
    const bool writing = std::any_of(left.begin(), left.end(), [](QWidget* w) {
        auto* window = qobject_cast<BasicListWindow*>(w);
        return window && window->SaveInProgress();
    });
    if (writing) {
        mState = State::WaitingForWrite;
    } else if (App::WindowCount() == 0) {
        mState = State::Ended;
        QCoreApplication::quit();
    } else {
        mState = State::None;
    }
}

void AppQuit::windowClosed()
{
    if (mState == State::WaitingForWrite)
        closeWindows();
}

void AppQuit::savingStateChanged(SaveOnClose::State state)
{
    if (state == SaveOnClose::State::Failed && mState == State::WaitingForWrite)
        mState = State::None;
}
