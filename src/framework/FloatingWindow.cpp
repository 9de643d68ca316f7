// SPDX-License-Identifier: GPL-3.0-or-later
#include "FloatingWindow.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
// Last: Xlib's macros (None, Bool, Status ...) would clash with Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace FloatingWindow {

namespace {

// The floating windows, bottom first as they were last brought forward, and whether they float
// above the application now (not while a modal window is shown).
QList<QPointer<QWidget>> gWindows;
bool gAbove = true;

#if QT_CONFIG(xcb)
Display* x11Display()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}
#endif

// What the window manager reads: transient for the root window (above the whole application)
// or for the application's leader, a window it does not manage (among the other windows). Qt
// writes the hint from the transient parent when the window shows, not while it is shown.
void setTransientHint(QWidget* window, bool above)
{
    QWindow* handle = window->windowHandle();
    if (!handle)
        return;
    handle->setTransientParent(above ? ApplicationGroup() : nullptr);
#if QT_CONFIG(xcb)
    Display* display = x11Display();
    if (!display)
        return;
    const auto id = static_cast<::Window>(window->winId());
    ::Window target = DefaultRootWindow(display);
    if (!above) {
        XWMHints* hints = XGetWMHints(display, id);
        target = hints && (hints->flags & WindowGroupHint) ? hints->window_group : 0;
        if (hints)
            XFree(hints);
        if (!target)
            return;
    }
    XSetTransientForHint(display, id, target);
    XFlush(display);
#endif
}

bool modalWindowShown()
{
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowModality() != Qt::NonModal)
            return true;
    }
    return false;
}

// Stands the floating windows aside while a modal window shows, so that it comes up above
// them as a message must, and floats them above the application again once it has gone.
void followModalWindows()
{
    const bool above = !modalWindowShown();
    if (above == gAbove)
        return;
    gAbove = above;
    gWindows.removeIf([](const QPointer<QWidget>& window) { return window.isNull(); });
    for (const QPointer<QWidget>& window : std::as_const(gWindows))
        setTransientHint(window, above);
    // Back above the application: the window manager put the modal window's own window over
    // them meanwhile.
    if (above) {
        for (const QPointer<QWidget>& window : std::as_const(gWindows)) {
            if (window && window->isVisible() && !window->isMinimized())
                window->raise();
        }
    }
}

// The last window brought forward is the top one of the floating windows.
void broughtForward(QWidget* window)
{
    const qsizetype at = gWindows.indexOf(window);
    if (at >= 0)
        gWindows.move(at, gWindows.size() - 1);
}

class ModalWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Hide || type == QEvent::WindowActivate)
            && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (type == QEvent::WindowActivate)
                broughtForward(widget);
            else if (widget->isWindow() && widget->windowModality() != Qt::NonModal)
                followModalWindows();
        }
        return false;
    }
};

}

QWindow* ApplicationGroup()
{
#if QT_CONFIG(xcb)
    static QPointer<QWindow> root;
    if (root)
        return root;
    Display* display = x11Display();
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
    if (!window || !qApp)
        return;
    // Transient for one document window, a floating window would sink behind every other one;
    // transient for the root window it is kept above the application's windows as a group.
    static QPointer<ModalWatch> watch;
    if (!watch) {
        watch = new ModalWatch(qApp);
        qApp->installEventFilter(watch);
        gAbove = !modalWindowShown();
    }
    if (!gWindows.contains(window))
        gWindows.append(window);
    window->winId();
    setTransientHint(window, gAbove);
}

bool FloatsAbove(const QWidget* window)
{
    return window && gAbove && gWindows.contains(window);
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
    broughtForward(window);
    if (activate)
        window->activateWindow();
}

}
