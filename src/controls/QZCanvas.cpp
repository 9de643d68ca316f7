#include "QZCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {
bool sContextualClick = false;
}

QZCanvas::QZCanvas(QWidget* parent)
    : QWidget(parent)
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
    return true;
}

void QZCanvas::drawOnOwnSurface(const std::function<void(QPainter&)>& draw)
{
    if (width() <= 0 || height() <= 0)
        return;
    ensureBacking();
    {
        QPainter g(&mBacking);
        draw(g);
    }
    mBackingIsCurrent = true;
    repaint();
}

void QZCanvas::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    if (ensureBacking() || !mBackingIsCurrent) {
        mBacking.fill(Qt::transparent);
        QPainter g(&mBacking);
        Event_Paint(g);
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

void QZCanvas::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Controls look different in an inactive window.
    if (event->type() == QEvent::ActivationChange)
        update();
}

void QZCanvas::mousePressEvent(QMouseEvent* event)
{
    if (mTracking)
        return; // another button during a press
    const QPoint p = event->position().toPoint();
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
