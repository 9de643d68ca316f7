// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/KeyboardHandover.h"

#include "framework/KeyboardFocus.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QScopedValueRollback>
#include <QWidget>
#include <QWindow>

#include <utility>

// Qt's entry for a key as the window system delivers it, shortcuts first (QtTest types with it).
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key,
                                    Qt::KeyboardModifiers modifiers, const QString& text,
                                    bool autoRepeat, ushort count);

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

// The top-level widget of a window of the window system or of a control; null for neither.
QWidget* WindowOf(QObject* object)
{
    if (object->isWindowType())
        return WidgetOf(static_cast<QWindow*>(object));
    if (object->isWidgetType())
        return static_cast<QWidget*>(object)->window();
    return nullptr;
}

bool IsPopup(const QWidget* window)
{
    return window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip;
}

// Qt's active window is the one that has the keyboard, as the window system last reported it.
// (Made active while another has it, Qt would ask the window manager to activate it, late.)
void FollowTheKeyboard()
{
    QWidget* holder = WidgetOf(QGuiApplication::focusWindow());
    if (holder && holder->isVisible() && !IsPopup(holder) && QApplication::activeWindow() != holder)
        QApplication::setActiveWindow(holder);
}

struct HeldKey {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool autoRepeat;
    ushort count;
};

class Handover : public QObject {
public:
    explicit Handover(QObject* parent) : QObject(parent)
    {
        // Always there: the time of the last input event dates the moves.
        qApp->installEventFilter(this);
        // Reported in order with the keys: when the keyboard's arrival in a window is reported,
        // every key the window system sent before has been received.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &Handover::focusMoved);
    }

    void give(QWidget* window)
    {
        if (!window || !window->isWindow() || !window->isVisible())
            return;
        mTo = window;
        mWaiting = false;
        move();
    }

    void close(QWidget* window)
    {
        if (!window)
            return;
        if (!mTo) {
            window->close();
            return;
        }
        // QWidget::close() destroys the native window at once, and with it the keys still on
        // their way to it: the window closes as close() would, and its native window goes when
        // the window is deleted.
        QCloseEvent event;
        QCoreApplication::sendEvent(window, &event);
        if (!event.isAccepted())
            return;
        window->hide();
        if (window->testAttribute(Qt::WA_DeleteOnClose))
            mClosing.append(window);
    }

    QWidget* receiver() const { return mTo; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            // Keys played again carry a time of Qt's own, not the window system's.
            if (event->spontaneous() && !mReplaying)
                mLastTime = static_cast<QInputEvent*>(event)->timestamp();
            break;
        default:
            break;
        }
        if (type == QEvent::MouseButtonPress && event->spontaneous() && watched->isWindowType())
            clicked(static_cast<QWindow*>(watched));
        if (!mTo)
            return false;
        switch (type) {
        case QEvent::ShortcutOverride:
            // Taken, so that no shortcut of the window it reached acts on a key that is held.
            // It reaches the window first, and its focused control only if it has one.
            if (mayHold(WindowOf(watched))) {
                event->accept();
                return true;
            }
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // The window system's keys arrive at a window before any of its controls.
            if (watched->isWindowType() && mayHold(WindowOf(watched))) {
                const auto* key = static_cast<QKeyEvent*>(event);
                mHeld.append({type, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                              ushort(key->count())});
                return true;
            }
            return false;
        case QEvent::Expose:
            if (mWaiting && mTo->windowHandle() == watched && mTo->windowHandle()->isExposed())
                move();
            return false;
        case QEvent::Hide:
            // Gone before it had the keyboard: the keys kept for it have nowhere to go.
            if (watched == mTo.data()) {
                mHeld.clear();
                finish();
                FollowTheKeyboard();
            }
            return false;
        default:
            return false;
        }
    }

private:
    void move()
    {
        mWaiting = false;
        switch (KeyboardFocus::To(mTo, mLastTime)) {
        case KeyboardFocus::Move::Done:
            // Nothing is on its way to another window when Qt has the keyboard there already.
            if (QGuiApplication::focusWindow() == mTo->windowHandle())
                arrived();
            return;
        case KeyboardFocus::Move::Asked:
            return;
        case KeyboardFocus::Move::NotYet:
            mWaiting = true;
            return;
        case KeyboardFocus::Move::Refused:
            notArrived();
            return;
        }
    }

    void focusMoved(QWindow* window)
    {
        // A moment without a focus window is no move: no key arrives then.
        if (!mTo || !window)
            return;
        // Reports of other windows are older moves (the window system reports this one after
        // them), or moves nobody asked for that the keyboard's arrival here follows.
        if (window == mTo->windowHandle())
            arrived();
    }

    // The window has the keyboard and is Qt's active window: the keys held for it act there
    // as typed, shortcuts included, before any key typed after them.
    void arrived()
    {
        QPointer<QWidget> to = mTo;
        finish();
        FollowTheKeyboard();
        // A key that gives the keyboard to another window starts a new hand-over, which holds
        // the keys after it.
        while (!mHeld.isEmpty() && !mTo) {
            const HeldKey key = mHeld.takeFirst();
            QWidget* target =
                to && to->isVisible() ? to.data() : WidgetOf(QGuiApplication::focusWindow());
            if (!target || !target->windowHandle())
                continue;
            const QScopedValueRollback replaying(mReplaying, true);
            qt_handleKeyEvent(target->windowHandle(), key.type, key.key, key.modifiers, key.text,
                              key.autoRepeat, key.count);
        }
    }

    // The keyboard went elsewhere (a click, someone else's move): the keys typed for the window
    // before that still reach its focused control; its shortcuts cannot act while another
    // window is active.
    void notArrived()
    {
        QPointer<QWidget> to = mTo;
        finish();
        FollowTheKeyboard();
        const QList<HeldKey> held = std::exchange(mHeld, {});
        for (const HeldKey& key : held) {
            if (!to || !to->windowHandle())
                break;
            QKeyEvent event(key.type, key.key, key.modifiers, key.text, key.autoRepeat, key.count);
            QCoreApplication::sendEvent(to->windowHandle(), &event);
        }
    }

    bool mayHold(const QWidget* window)
    {
        // A menu shown takes the keys; so does a modal window, and the window waiting for the
        // keyboard is blocked behind it.
        if (!window || IsPopup(window) || QApplication::activePopupWidget())
            return false;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != mTo) {
            notArrived();
            return false;
        }
        return true;
    }

    void clicked(QWindow* window)
    {
        QWidget* widget = WidgetOf(window);
        if (!widget || widget == mTo || IsPopup(widget) || !widget->isVisible()
            || widget->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
            return;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != widget)
            return;
        if (!mTo && QGuiApplication::focusWindow() == window)
            return;
        // A click chose that window. The keys typed before it still reach the window they were
        // typed for; the keys after it are this one's, whenever the window manager gets round
        // to giving it the keyboard, so the program gives it now, dated by the click.
        if (mTo)
            notArrived();
        give(widget);
    }

    void finish()
    {
        mTo = nullptr;
        mWaiting = false;
        for (const QPointer<QWidget>& window : std::as_const(mClosing)) {
            if (window)
                window->deleteLater();
        }
        mClosing.clear();
    }

    QPointer<QWidget> mTo;
    // The window is not on the screen yet: the move is made once it is exposed.
    bool mWaiting = false;
    // Keys the window system sent before the keyboard reached mTo, in order.
    QList<HeldKey> mHeld;
    // Closed windows kept until the keys sent to them have arrived (deleted, they would drop
    // them).
    QList<QPointer<QWidget>> mClosing;
    unsigned long mLastTime = 0;
    bool mReplaying = false;
};

QPointer<Handover> gHandover;

void MakeHandover()
{
    // One per application object: tests make more than one in turn.
    if (!gHandover && qobject_cast<QApplication*>(QCoreApplication::instance()))
        gHandover = new Handover(qApp);
}

}

// Made with the application object, so that it knows the time of the first keys.
Q_COREAPP_STARTUP_FUNCTION(MakeHandover)

namespace KeyboardHandover {

void Give(QWidget* window)
{
    MakeHandover();
    if (gHandover)
        gHandover->give(window);
}

void Close(QWidget* window)
{
    MakeHandover();
    if (gHandover)
        gHandover->close(window);
    else if (window)
        window->close();
}

QWidget* Receiver()
{
    return gHandover ? gHandover->receiver() : nullptr;
}

}
