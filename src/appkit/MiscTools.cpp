// SPDX-License-Identifier: GPL-3.0-or-later
#include "MiscTools.h"

#include "framework/NumberKit.h"
#include "framework/TextKit.h"
#include "framework/WindowPlace.h"

#include <QGuiApplication>
#include <QWidget>

namespace MiscTools {

// Each bound is checked on its own; for example, a width of 150 with a minimum width of 200
// becomes 200, while a height between its minimum and maximum is kept.
QSize BoundWindowSize(QSize size, QSize minimum, QSize maximum)
{
    if (size.width() < minimum.width())
        size.setWidth(minimum.width());
    if (size.height() < minimum.height())
        size.setHeight(minimum.height());
    if (size.height() > maximum.height())
        size.setHeight(minimum.height());
    if (size.width() > maximum.width())
        size.setWidth(minimum.width());
    return size;
}

// A null window gives an empty string. The window is resized first when its size lies outside its
// bounds, so the text tells the size it has now; a content area at left 10, top 20, 300 by 200
// gives "20 10 300 200".
QString getWindowRect(QWidget* window)
{
    if (!window)
        return QString();
    const QSize bounded =
        BoundWindowSize(window->size(), window->minimumSize(), window->maximumSize());
    if (bounded != window->size())
        window->resize(bounded);
    const QRect r = WindowPlace::ContentRect(window);
    return QStringLiteral("%1 %2 %3 %4").arg(r.top()).arg(r.left()).arg(r.width()).arg(r.height());
}

void setWindowRect(QWidget* window, const QString& text)
{
    if (!window)
        return;
    const QString blank = QStringLiteral(" ");
    // Field n is the nth word of the text, split at single spaces and read as an integer, in
    // getWindowRect's order: 1 is top, 2 left, 3 width, 4 height.
    const auto field = [&](int n) { return NumberKit::IntVal(TextKit::NthField(text, blank, n)); };
    constexpr int kLeaveAlone = -32000;

    // The fields are taken in order against the window's current place, then applied at once.
    QRect r = WindowPlace::ContentRect(window);
    const int top = field(1);
    if (top != kLeaveAlone)
        r.moveTop(top);
    const int left = field(2);
    if (left != kLeaveAlone)
        r.moveLeft(left);
    const int width = field(3);
    // With a minimum width of 200, a width of 100 keeps the current width; moveTop and moveLeft
    // above keep the size, and setWidth keeps the left edge.
    if (width >= window->minimumWidth())
        r.setWidth(width);
    const int height = field(4);
    if (height >= window->minimumHeight())
        r.setHeight(height);
    r.setSize(r.size().expandedTo(window->minimumSize()));
    WindowPlace::ApplyContentRect(window, r);
}

bool BypassConfirmationKey()
{
    // The modifiers are read from the keyboard now, not from the last event, so a key pressed
    // since then counts.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

}
