// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogPlace.h"

#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace DialogPlace {

bool IsOnScreen(const QWidget* window)
{
    if (!window)
        return false;
    window = window->window();
    const QWindow* handle = window->windowHandle();
    return window->isVisible() && !window->isMinimized() && handle && handle->isExposed();
}

void PlaceOver(QWidget* dialog, const QWidget* over)
{
    if (!dialog)
        return;
    QPointer<const QWidget> window = over ? over->window() : nullptr;
    // The window may close meanwhile (a quit) and take the dialog along.
    const QPointer<QWidget> placed = dialog;
    // A window shown a moment ago is on its way: the window manager places it first (briefly
    // waited for), and the dialog then stands over it, not where it was before.
    if (window && window->isVisible() && !window->isMinimized() && !IsOnScreen(window)) {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!window || IsOnScreen(window))
                loop.quit();
        });
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        poll.start();
        loop.exec();
    }
    if (!placed || IsOnScreen(window))
        return;
    QScreen* screen =
        window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    dialog->adjustSize();
    // Until the window manager has framed it, room for a usual title bar and border.
    const QStyle* style = dialog->style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, dialog);
    const int titleBar = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dialog);
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(), dialog->size() + QSize(2 * border, titleBar + 2 * border));
    frame.moveCenter(area.center());
    // Its title bar stays on the screen, where it can be reached.
    frame.moveTopLeft(
        QPoint(std::max(frame.left(), area.left()), std::max(frame.top(), area.top())));
    // Moved before it exists, a window's position is its frame's.
    dialog->move(frame.topLeft());
}

void ExecOver(QDialog* dialog, const QWidget* over, const std::function<bool()>& attended)
{
    const QPointer<QDialog> shown = dialog;
    PlaceOver(dialog, over);
    if (shown && attended())
        shown->exec();
}

}
