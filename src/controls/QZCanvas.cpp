// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {
bool sContextualClick = false;
}

QZCanvas::QZCanvas(QWidget* parent) : QWidget(parent)
{
    // Mouse moves without a button held feed help tags.
    setMouseTracking(true);
}

void QZCanvas::openControl()
{
    if (mOpened)
        return;
    mOpened = true;
    Event_Open();
}

bool QZCanvas::Active() const
{
    return isActiveWindow();
}

bool QZCanvas::IsContextualClick()
{
    return sContextualClick;
}

int QZCanvas::SurfaceWidth(const QPainter& g)
{
    const QPaintDevice* d = g.device();
    return d ? qRound(d->width() / d->devicePixelRatioF()) : 0;
}

int QZCanvas::SurfaceHeight(const QPainter& g)
{
    const QPaintDevice* d = g.device();
    return d ? qRound(d->height() / d->devicePixelRatioF()) : 0;
}

bool QZCanvas::Event_MouseDown(int, int)
{
    return false;
}

void QZCanvas::Event_MouseDrag(int, int) {}
void QZCanvas::Event_MouseUp(int, int) {}
void QZCanvas::Event_MouseMove(int, int) {}

bool QZCanvas::ensureBacking()
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (mBacking.size() == pixels && mBacking.devicePixelRatio() == dpr)
        return false;
    mBacking = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    mBacking.setDevicePixelRatio(dpr);
    mBacking.fill(Qt::transparent);
    mBackingIsCurrent = false;
    mBackingIsWhole = false;
    return true;
}

void QZCanvas::drawOnOwnSurface(const std::function<void(QPainter&)>& draw)
{
    if (width() <= 0 || height() <= 0)
        return;
    ensureBacking();
    {
        QPainter g(&mBacking);
        // A part drawn on a fresh surface would show alone (one button of a bar, the rest
        // blank): lay the whole control under it first.
        if (!mBackingIsWhole) {
            Event_Paint(g);
            mBackingIsWhole = true;
        }
        draw(g);
    }
    mBackingIsCurrent = true;
    repaint();
}

void QZCanvas::refreshAll()
{
    mBackingIsCurrent = false;
    update();
}

void QZCanvas::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    if (ensureBacking() || !mBackingIsCurrent) {
        mBacking.fill(Qt::transparent);
        QPainter g(&mBacking);
        Event_Paint(g);
        mBackingIsWhole = true;
    }
    // Every later paint event (exposure, a new window state) draws afresh.
    mBackingIsCurrent = false;
    QPainter screen(this);
    screen.drawImage(0, 0, mBacking);
}

void QZCanvas::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    openControl();
}

bool QZCanvas::event(QEvent* event)
{
    // Controls look different in an inactive window. A child control hears of its window's
    // activation through WindowActivate and WindowDeactivate (ActivationChange reaches only
    // the window itself); a look drawn outside the paint event must not outlive the change.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate
        || event->type() == QEvent::ActivationChange)
        refreshAll();
    return QWidget::event(event);
}

void QZCanvas::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (mTracking) {
        if (event->button() != mTrackedButton)
            return; // another button during a press
        // The same button pressed again: the release of the last press went elsewhere (a
        // modal window took the mouse). End that press away from everything, or the control
        // would ignore every later click.
        mTracking = false;
        mTrackedButton = Qt::NoButton;
        QPointer<QZCanvas> self(this);
        Event_MouseUp(-1, -1);
        if (!self)
            return;
    }
    sContextualClick = event->button() == Qt::RightButton;
    QPointer<QZCanvas> self(this);
    const bool take = Event_MouseDown(p.x(), p.y());
    sContextualClick = false;
    if (!self)
        return;
    mTracking = take;
    mTrackedButton = take ? event->button() : Qt::NoButton;
    event->accept();
}

void QZCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (mTracking)
        Event_MouseDrag(p.x(), p.y());
    else if (event->buttons() == Qt::NoButton)
        Event_MouseMove(p.x(), p.y());
}

void QZCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mTracking || event->button() != mTrackedButton)
        return;
    mTracking = false;
    mTrackedButton = Qt::NoButton;
    const QPoint p = event->position().toPoint();
    Event_MouseUp(p.x(), p.y());
}
