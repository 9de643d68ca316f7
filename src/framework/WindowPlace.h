// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QList>
#include <QMargins>
#include <QRect>

class QWidget;

// Where a window stands on the screen, in the one form every window stores: its content area,
// without the frame a window manager draws around it. Reading the frame and writing the content
// (or the other way round) moves a window by the frame's size at every launch.
namespace WindowPlace {

// The window's content area in screen coordinates.
QRect ContentRect(const QWidget* window);
// Moves and sizes the window so that its content covers rect (within the window's minimum and
// maximum size). A rect that lies off every screen of this session (a screen since unplugged,
// another session's larger desktop) is brought onto the nearest screen first, with its frame
// where the frame is already known.
void ApplyContentRect(QWidget* window, const QRect& rect);

// rect itself when it overlaps one of the areas; otherwise rect moved, at its size, so that it
// and the frame around it lie in the nearest area (at that area's top left where they are
// larger than the area). Unchanged without areas.
QRect OntoNearestArea(const QRect& rect, const QList<QRect>& areas, const QMargins& frame = {});
// The areas of this session's screens that windows may use (without panels and docks).
QList<QRect> ScreenAreas();

}
