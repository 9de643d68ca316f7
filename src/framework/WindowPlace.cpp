// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cstdint>

namespace WindowPlace {

namespace {

// The gap between two intervals along one axis (0 when they touch or overlap).
int64_t gap(int64_t firstStart, int64_t firstEnd, int64_t secondStart, int64_t secondEnd)
{
    if (firstEnd < secondStart)
        return secondStart - firstEnd;
    if (secondEnd < firstStart)
        return firstStart - secondEnd;
    return 0;
}

int64_t squaredDistance(const QRect& a, const QRect& b)
{
    const int64_t dx = gap(a.left(), a.right(), b.left(), b.right());
    const int64_t dy = gap(a.top(), a.bottom(), b.top(), b.bottom());
    return dx * dx + dy * dy;
}

// The start that puts a span of the given length inside [areaStart, areaStart + areaLength).
int placeWithin(int start, int length, int areaStart, int areaLength)
{
    if (length >= areaLength)
        return areaStart;
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

// The frame around the window; until the window manager has framed it (a window placed right
// after it is shown), room for a usual title bar and border, so that a window brought back onto
// a screen can be reached by its title bar.
QMargins frameOf(const QWidget* window)
{
    const QRect content = window->geometry();
    const QRect frame = window->frameGeometry();
    const QMargins known(content.left() - frame.left(), content.top() - frame.top(),
                         frame.right() - content.right(), frame.bottom() - content.bottom());
    if (!known.isNull() || window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return known;
    const QStyle* style = window->style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    const int titleBar = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return QMargins(border, titleBar + border, border, border);
}

}

QRect ContentRect(const QWidget* window)
{
    // For a top-level widget, geometry() is the content area on the screen, while pos() and
    // frameGeometry() include a frame once the window manager has drawn one.
    return window ? window->geometry() : QRect();
}

void ApplyContentRect(QWidget* window, const QRect& rect)
{
    if (!window)
        return;
    const QSize size =
        rect.size().expandedTo(window->minimumSize()).boundedTo(window->maximumSize());
    window->setGeometry(
        OntoNearestArea(QRect(rect.topLeft(), size), ScreenAreas(), frameOf(window)));
}

QRect OntoNearestArea(const QRect& rect, const QList<QRect>& areas, const QMargins& frame)
{
    const QRect* nearest = nullptr;
    int64_t nearestDistance = 0;
    for (const QRect& area : areas) {
        if (area.isEmpty())
            continue;
        if (area.intersects(rect))
            return rect;
        const int64_t distance = squaredDistance(rect, area);
        if (!nearest || distance < nearestDistance) {
            nearest = &area;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return rect;
    const QRect framed = rect.marginsAdded(frame);
    const QPoint at(placeWithin(framed.left(), framed.width(), nearest->left(), nearest->width()),
                    placeWithin(framed.top(), framed.height(), nearest->top(), nearest->height()));
    return QRect(at + QPoint(frame.left(), frame.top()), rect.size());
}

QList<QRect> ScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

}
