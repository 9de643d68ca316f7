/*
 * Stores and restores a window's geometry as four blank-separated integers in the order top, left,
 * width, height, and reports whether Control is held. getWindowRect first brings the window's size
 * within its minimum and maximum, resizing the window when that changes anything, then writes the
 * text that setWindowRect reads back field by field.
 */
#include "MiscTools.h"

#include "framework/NumberKit.h"
#include "framework/TextKit.h"

#include <QGuiApplication>
#include <QWidget>

namespace MiscTools {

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

QString getWindowRect(QWidget* window)
{
    if (!window)
        return QString();
    const QSize bounded = BoundWindowSize(window->size(), window->minimumSize(),
                                          window->maximumSize());
    // Reading the geometry resizes the window when its size was out of bounds, so the text always
    // matches the window as it now is.
    if (bounded != window->size())
        window->resize(bounded);
    return QStringLiteral("%1 %2 %3 %4")
        .arg(window->y())
        .arg(window->x())
        .arg(window->width())
        .arg(window->height());
}

void setWindowRect(QWidget* window, const QString& text)
{
    if (!window)
        return;
    const QString blank = QStringLiteral(" ");
    const auto field = [&](int n) { return NumberKit::IntVal(TextKit::NthField(text, blank, n)); };
    // A top or left field equal to this value leaves that coordinate where it is.
    constexpr int kLeaveAlone = -32000;

    // For "40 100 800 600" the window moves to x 100, y 40 and is resized to 800 by 600.
    const int top = field(1);
    if (top != kLeaveAlone)
        window->move(window->x(), top);
    const int left = field(2);
    if (left != kLeaveAlone)
        window->move(left, window->y());
    const int width = field(3);
    // A width or height below the window's minimum is skipped, and the current one is kept.
    if (width >= window->minimumWidth())
        window->resize(width, window->height());
    const int height = field(4);
    if (height >= window->minimumHeight())
        window->resize(window->width(), height);
    // The current size may itself be below the minimum, so both dimensions are raised to it at the
    // end.
    if (window->width() < window->minimumWidth())
        window->resize(window->minimumWidth(), window->height());
    if (window->height() < window->minimumHeight())
        window->resize(window->width(), window->minimumHeight());
}

bool BypassConfirmationKey()
{
    // The live keyboard state is read rather than an event's modifiers, so the answer reflects the
    // moment of the call.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

}
