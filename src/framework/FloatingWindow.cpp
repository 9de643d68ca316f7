// SPDX-License-Identifier: GPL-3.0-or-later
#include "FloatingWindow.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
// Last: Xlib's macros (None, Bool, Status ...) would clash with Qt's headers.
#include <X11/Xlib.h>
#endif

namespace FloatingWindow {

QWindow* ApplicationGroup()
{
#if QT_CONFIG(xcb)
    static QPointer<QWindow> root;
    if (root)
        return root;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return nullptr;
    // Stands for the root window only as a transient parent: Qt neither draws on it nor
    // listens to it, and never destroys a window it did not make.
    root = QWindow::fromWinId(WId(DefaultRootWindow(display)));
    return root;
#else
    return nullptr;
#endif
}

void FloatAboveApplication(QWidget* window)
{
    if (!window)
        return;
    // Transient for one document window, a floating window would sink behind every other one;
    // transient for the root window it is kept above the application's windows as a group.
    window->winId();
    if (QWindow* handle = window->windowHandle())
        handle->setTransientParent(ApplicationGroup());
}

void BringForward(QWidget* window, bool activate)
{
    if (!window)
        return;
    // show() and raise() leave a minimised window where it is: it comes back first.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    if (activate)
        window->activateWindow();
}

}
