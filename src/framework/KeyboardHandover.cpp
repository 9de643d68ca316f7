// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/KeyboardHandover.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// The widget a top-level window of the window system shows.
QWidget* WidgetOf(const QWindow* window)
{
    if (!window)
        return nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->windowHandle() == window)
            return w;
    }
    return nullptr;
}

bool IsPopup(const QWidget* window)
{
    return window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip;
}

class Handover : public QObject {
public:
    explicit Handover(QObject* parent) : QObject(parent)
    {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
            // The window system moved the keyboard: its keys go where they belong again. A
            // moment without a focus window is no move (no key arrives then).
            if (mTo && window && window != mFrom)
                end();
        });
    }

    void give(QWidget* window)
    {
        end();
        if (!window || !window->isWindow() || !window->isVisible())
            return;
        window->activateWindow();
        // Without a focus window (the one that had it has just gone) keys may still reach
        // a window of ours, the one under the pointer.
        QWindow* platform = QGuiApplication::focusWindow();
        if (platform == window->windowHandle())
            return;
        mTo = window;
        mFrom = platform;
        qApp->installEventFilter(this);
        mInstalled = true;
        // Shortcuts are matched against the active window, before the key reaches a control.
        QApplication::setActiveWindow(window);
    }

    QWidget* receiver() const { return mTo; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!mTo) {
            end();
            return false;
        }
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return watched->isWidgetType()
                && handOn(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
        case QEvent::Hide:
            if (watched == mTo)
                giveBack();
            return false;
        case QEvent::MouseButtonPress:
            if (watched->isWidgetType()) {
                QWidget* window = static_cast<QWidget*>(watched)->window();
                if (window != mTo && !IsPopup(window)) {
                    // A click chose that window; the window system may think it has the
                    // keyboard already, and then says nothing.
                    end();
                    if (QGuiApplication::focusWindow() == window->windowHandle())
                        QApplication::setActiveWindow(window);
                }
            }
            return false;
        default:
            return false;
        }
    }

private:
    bool handOn(QWidget* receiver, QKeyEvent* event)
    {
        // Only what the window system still sends to the window that had the keyboard, or to
        // one that has just gone; another window shown meanwhile keeps its keys.
        QWidget* window = receiver->window();
        if (window == mTo || IsPopup(window)
            || (window->windowHandle() != mFrom && window->isVisible()))
            return false;
        // A modal window takes every key; the window waiting for the keyboard is blocked.
        if (QApplication::activeModalWidget()) {
            end();
            return false;
        }
        // Qt offers a key that is not taken to the receiver's parents too.
        if (event == mHanded && mHandedBy && receiver->isAncestorOf(mHandedBy))
            return true;
        if (QApplication::activeWindow() != mTo)
            QApplication::setActiveWindow(mTo);
        QWidget* to = mTo->focusWidget() ? mTo->focusWidget() : mTo.data();
        mHanded = event;
        mHandedBy = receiver;
        QCoreApplication::sendEvent(to, event);
        // A shortcut override that is not taken lets the shortcuts of the active window try.
        if (event->type() != QEvent::ShortcutOverride)
            event->accept();
        return true;
    }

    // The window hides before the window system gave it the keyboard: the window that still
    // has it is the active one again.
    void giveBack()
    {
        QWidget* back = WidgetOf(mFrom);
        end();
        if (back && back->isVisible() && QGuiApplication::focusWindow() == back->windowHandle())
            QApplication::setActiveWindow(back);
    }

    void end()
    {
        if (mInstalled)
            qApp->removeEventFilter(this);
        mInstalled = false;
        mTo = nullptr;
        mFrom = nullptr;
        mHanded = nullptr;
        mHandedBy = nullptr;
    }

    QPointer<QWidget> mTo;
    // The window system's focus window when the handover began: keys still reach it.
    QPointer<QWindow> mFrom;
    // The key last handed on and the widget it reached first.
    const QEvent* mHanded = nullptr;
    QPointer<QWidget> mHandedBy;
    bool mInstalled = false;
};

Handover* TheHandover()
{
    // One per application object: tests make more than one in turn.
    static QPointer<Handover> handover;
    if (!handover && qApp)
        handover = new Handover(qApp);
    return handover;
}

}

namespace KeyboardHandover {

void Give(QWidget* window)
{
    if (Handover* handover = TheHandover())
        handover->give(window);
}

QWidget* Receiver()
{
    Handover* handover = TheHandover();
    return handover ? handover->receiver() : nullptr;
}

}
