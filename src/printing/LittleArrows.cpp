// SPDX-License-Identifier: GPL-3.0-or-later
#include "LittleArrows.h"

#include "LittleArrowsAccessible.h"
#include "framework/AccessibleNotice.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

LittleArrows::LittleArrows(QWidget* parent) : QWidget(parent)
{
    // Tab reaches it; a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    // Once repeating, steps follow each other every 100 ms.
    mRepeat.setInterval(100);
    connect(&mRepeat, &QTimer::timeout, this, [this] { fire(); });
    // This lets a screen reader get the spin-button view of the arrows rather than a plain widget.
    LittleArrowsAccessible::InstallFactory();
}

void LittleArrows::setValue(int value, int minimum, int maximum)
{
    // Only a change of value is announced. New bounds alone are stored without a notice.
    const bool changed = value != mValue;
    mValue = value;
    mMinimum = minimum;
    mMaximum = maximum;
    if (changed) {
        QAccessibleValueChangeEvent event(this, value);
        AccessibleNotice::Send(&event);
    }
}

QString LittleArrows::valueText() const
{
    // Positive values get a plus sign: 2 reads "+2", 0 reads "0", -3 reads "-3".
    return mValue > 0 ? QStringLiteral("+%1").arg(mValue) : QString::number(mValue);
}

void LittleArrows::fire()
{
    // It acts on the half that is held, and an unset handler is skipped.
    if (mPressed > 0 && Up)
        Up();
    else if (mPressed < 0 && Down)
        Down();
}

void LittleArrows::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The split is at half the height. With a height of 20, a press at y 9 goes up and a press at
    // y 10 goes down.
    mPressed = event->position().y() < height() / 2.0 ? 1 : -1;
    update();
    // The first step happens at once, on the press itself, not on the timer.
    fire();
    // Held down, the arrow repeats after a short pause.
    mRepeat.start(400);
    mRepeat.setInterval(100);
}

void LittleArrows::mouseReleaseEvent(QMouseEvent*)
{
    // Any button's release ends the press, stops the repeat and redraws the halves unpressed.
    mPressed = 0;
    mRepeat.stop();
    update();
}

void LittleArrows::keyPressEvent(QKeyEvent* event)
{
    // The keypad modifier is ignored so the keypad's arrows work. Any other modifier leaves the
    // key to the widget's default handling.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Space:
        if (Up)
            Up();
        break;
    case Qt::Key_Down:
        if (Down)
            Down();
        break;
    default:
        // Unhandled keys go to QWidget's handling and return before the accept, so Tab and the
        // rest behave as they do elsewhere.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void LittleArrows::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel outlines on pixel centres, so antialiasing keeps them
    // sharp.
    const QRectF whole = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double mid = height() / 2.0;
    const QPalette& pal = palette();
    auto half = [&](const QRectF& r, bool up, bool pressed) {
        p.setPen(pal.color(QPalette::Mid));
        p.setBrush(pressed ? pal.color(QPalette::Mid) : pal.color(QPalette::Button));
        p.drawRoundedRect(r, 2, 2);
        QPainterPath arrow;
        const double cx = r.center().x();
        const double cy = r.center().y();
        // The triangle's base sits at cy - dy and its tip at cy + dy. For up, the base is 1.5
        // below the centre and the tip 1.5 above, giving a triangle 6 wide and 3 high.
        const double dy = up ? -1.5 : 1.5;
        arrow.moveTo(cx - 3, cy - dy);
        arrow.lineTo(cx + 3, cy - dy);
        arrow.lineTo(cx, cy + dy);
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(pal.color(QPalette::ButtonText));
        p.drawPath(arrow);
    };
    // The upper half stops half a pixel above the middle and the lower half starts at it, leaving
    // a thin gap between the two buttons.
    half(QRectF(whole.left(), whole.top(), whole.width(), mid - 0.5), true, mPressed > 0);
    half(QRectF(whole.left(), mid, whole.width(), whole.bottom() - mid), false, mPressed < 0);
    // The focus outline is drawn over both halves, around the whole control.
    if (hasFocus()) {
        p.setPen(QPen(pal.color(QPalette::Highlight), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(whole, 2, 2);
    }
}
