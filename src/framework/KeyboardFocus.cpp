// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/KeyboardFocus.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace KeyboardFocus {

namespace {

std::function<Move(QWidget*)> gMover;

#if QT_CONFIG(xcb)
xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The window that has the keyboard now, as the server has it (a round trip).
xcb_window_t currentFocus(xcb_connection_t* c)
{
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!reply)
        return XCB_NONE;
    const xcb_window_t focus = reply->focus;
    std::free(reply);
    return focus;
}

bool viewable(xcb_connection_t* c, xcb_window_t id)
{
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    if (!reply)
        return false;
    const bool result = reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return result;
}

// Whether window is focus or lies within it (a window manager's frame around ours).
bool within(xcb_connection_t* c, xcb_window_t window, xcb_window_t focus)
{
    for (int depth = 0; window != XCB_NONE && depth < 8; ++depth) {
        if (window == focus)
            return true;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree)
            return false;
        const xcb_window_t parent = tree->parent;
        const bool top = parent == tree->root;
        std::free(tree);
        if (top)
            return false;
        window = parent;
    }
    return false;
}

// Whether keys sent to focus reach the program: one of its windows or a window around one (a
// window manager's frame), or whichever window is under the pointer (where the key that asks
// for the move came from).
bool heldByUs(xcb_connection_t* c, xcb_window_t focus)
{
    if (focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return true;
    if (focus == XCB_NONE)
        return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* w : windows) {
        if (w->testAttribute(Qt::WA_WState_Created) && w->isVisible()
            && within(c, static_cast<xcb_window_t>(w->internalWinId()), focus))
            return true;
    }
    return false;
}
#endif

}

Move To(QWidget* window, unsigned long time)
{
    if (gMover)
        return gMover(window);
    if (!window)
        return Move::Refused;
#if QT_CONFIG(xcb)
    if (xcb_connection_t* c = connection()) {
        const auto id = static_cast<xcb_window_t>(window->winId());
        const xcb_window_t focus = currentFocus(c);
        if (focus == id)
            return Move::Done;
        if (!heldByUs(c, focus))
            return Move::Refused;
        // Given to a window not on the screen the move fails; it is made once the window
        // manager has shown it.
        if (!viewable(c, id))
            return Move::NotYet;
        // The time of the key that asks: a move the user made after it (a click elsewhere)
        // is not undone. The server ignores a move older than the last one.
        const xcb_void_cookie_t cookie = xcb_set_input_focus_checked(
            c, XCB_INPUT_FOCUS_PARENT, id,
            time ? static_cast<xcb_timestamp_t>(time) : XCB_CURRENT_TIME);
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            // Hidden again meanwhile.
            std::free(error);
            return Move::NotYet;
        }
        return currentFocus(c) == id ? Move::Done : Move::Refused;
    }
#else
    Q_UNUSED(time);
#endif
    window->activateWindow();
    return Move::Asked;
}

void SetMoverForTests(std::function<Move(QWidget*)> mover)
{
    gMover = std::move(mover);
}

}
