// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZWhiteButton.h"

#include "QZCanvas.h"
#include "QZToolbarKit.h"
#include "QZWhiteButtonBar.h"
#include "framework/NumberKit.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {
using NumberKit::RealToInt;

QColor grey(int n)
{
    return QColor(n, n, n);
}

// Height of a text wrapped at a width: its line count times the line height.
double wrappedHeight(const QString& text, const QFont& font, QPaintDevice* device, double width)
{
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    // Each line the layout creates gets the full width; the loop ends when the text runs out.
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    // Empty text makes no lines but still counts as one, so an empty caption is as tall as a
    // one-line one.
    return qMax(1, lines) * QFontMetricsF(font, device).lineSpacing();
}
}

QZWhiteButton::QZWhiteButton() = default;
QZWhiteButton::~QZWhiteButton() = default;

void QZWhiteButton::Draw()
{
    if (Owner)
        Owner->DoPaint(this);
}

void QZWhiteButton::Enabled(bool value)
{
    const bool old = mEnabled;
    // The state returns to normal on every call, even with no change, but the repaint happens only
    // when the value changes.
    mEnabled = value;
    mState = 0;
    if (old != value)
        Draw();
}

bool QZWhiteButton::Enabled() const
{
    return mEnabled;
}

bool QZWhiteButton::Active() const
{
    return Owner && Owner->Active();
}

void QZWhiteButton::DoOpen()
{
    if (Open)
        Open();
}

int QZWhiteButton::Width() const
{
    // Auto width measures the caption in the non-bold System font plus 8, never under 23: a
    // 40-pixel caption gives 48, and "+" gives 23.
    if (!mAutoWidth)
        return mWidth;
    QImage scratch(1, 1, QImage::Format_ARGB32);
    QFont font = QZToolbarKit::FontNamed(QStringLiteral("System"), 0);
    font.setBold(false);
    const double w = QFontMetricsF(font, &scratch).horizontalAdvance(Caption);
    return RealToInt(qMax(w + 8.0, 23.0));
}

void QZWhiteButton::Width(int value)
{
    mWidth = value;
}

QFont QZWhiteButton::captionFont() const
{
    // One-character captions such as "+" are drawn bold in the System font; longer ones in the
    // plain SmallSystem font.
    const bool single = Caption.size() == 1;
    QFont font = QZToolbarKit::FontNamed(
        single ? QStringLiteral("System") : QStringLiteral("SmallSystem"), 0);
    if (single)
        font.setBold(true);
    return font;
}

int QZWhiteButton::NeededHeight() const
{
    // Without a caption only the icon counts, and a null icon gives 0.
    if (Caption.isEmpty())
        return Icon.height();
    // Measured on a picture, as the bar paints each button on one.
    QImage scratch(1, 1, QImage::Format_ARGB32);
    const QFont font = captionFont();
    const QFontMetricsF fm(font, &scratch);
    const double sh = wrappedHeight(Caption, font, &scratch, Width());
    // DoPaint's baseline: fixed for one character, else rising a quarter of the height as the
    // button grows; the caption's descent stays within the bottom edge.
    const double needed = Caption.size() == 1 ? fm.ascent() / 2.0 + sh / 2.0 + fm.descent()
                                              : (1.5 * sh + fm.descent()) / 1.25;
    // For longer captions the baseline is 1.5·sh − H/4 and the descent must stay inside H, so H ≥
    // (1.5·sh + descent)/1.25; sh 15 and descent 4 give 21.2, rounded up to 22 and one row more,
    // 23.
    return std::max(Icon.height(), int(std::ceil(needed)) + 1);
}

void QZWhiteButton::AutoWidth(bool value)
{
    mAutoWidth = value;
}

bool QZWhiteButton::isInside(int x, int y) const
{
    // Strict bounds: the outermost column and row on each side count as outside, so a release on
    // the border does not act.
    return 0 < x && x < Width() && 0 < y && y < Height;
}

bool QZWhiteButton::DoMouseDown(int x, int y)
{
    if (!mEnabled)
        return false;
    // A handler that answers true takes the whole press, and drag and release then go to its
    // handlers.
    if (MouseDown && MouseDown(x, y)) {
        mOverideMouse = true;
        return true;
    }
    // Contextual clicks are declined, so the bar does not track them.
    if (QZCanvas::IsContextualClick())
        return false;
    mState = 1;
    Draw();
    return true;
}

void QZWhiteButton::DoMouseDrag(int x, int y)
{
    if (mOverideMouse && MouseDrag)
        MouseDrag(x, y);
    // Repeated reports of the same point do nothing; otherwise the state follows whether the
    // pointer is inside, with a repaint only when it changes, so dragging out and back repaints
    // twice.
    if (x == mDragLastX && y == mDragLastY)
        return;
    mDragLastX = x;
    mDragLastY = y;
    mState = isInside(x, y) ? 1 : 0;
    if (mState != mDragLastState) {
        mDragLastState = mState;
        Draw();
    }
}

void QZWhiteButton::DoMouseUp(int x, int y)
{
    // Overridden presses end here, without touching the state or the drag memory.
    if (mOverideMouse) {
        if (MouseUp)
            MouseUp(x, y);
        mOverideMouse = false;
        return;
    }
    mState = 0;
    // The action runs only for a release inside the button; a release outside just unpresses it.
    if (isInside(x, y) && Owner) {
        // The bar owns this button: if the action closes the bar, the button is gone too.
        QPointer<QZWhiteButtonBar> bar = Owner;
        bar->DoAction(this);
        if (!bar)
            return;
    }
    // Reset so the first drag of the next press always repaints.
    mDragLastState = -1;
    mDragLastX = -1;
    mDragLastY = -1;
    Draw();
}

void QZWhiteButton::DoPaint(QPainter& g)
{
    const int W = QZCanvas::SurfaceWidth(g);
    const int H = QZCanvas::SurfaceHeight(g);
    // Disabled wins over pressed; becoming active and enabled again brings the state back to 0,
    // not to what it was.
    if (!Active() || !mEnabled)
        mState = -1;
    else if (mState == -1)
        mState = 0;

    const bool disabled = mState == -1;
    const bool pressed = mState == 1;
    // Edges as one-pixel lines, both end points included.
    const QColor top = disabled ? grey(175) : grey(125);
    const QColor sides = disabled ? grey(175) : grey(151);
    // The widths of W+1 and H+1 run one past the surface and are clipped there.
    g.fillRect(0, 0, W + 1, 1, top);
    g.fillRect(0, 0, 1, H + 1, sides);
    g.fillRect(W - 1, 0, 1, H + 1, sides);
    g.fillRect(0, H - 1, W + 1, 1, sides);

    const QColor upper = pressed ? grey(175) : grey(251);
    const QColor lower = pressed ? grey(166) : (disabled ? grey(251) : grey(238));
    // Each half is H/2−1 rows: at H 20 the upper face covers rows 1 to 9 and the lower rows 10 to
    // 18, leaving row 19 for the bottom edge.
    const int faceHeight = RealToInt(H / 2.0 - 1.0);
    g.fillRect(1, 1, W - 2, faceHeight, upper);
    g.fillRect(1, RealToInt(H / 2.0), W - 2, faceHeight, lower);

    const QColor captionColour = disabled ? grey(175) : (pressed ? grey(73) : grey(75));
    const bool single = Caption.size() == 1;
    g.setFont(captionFont());
    const QFontMetricsF fm(g.font(), g.device());
    const double sw = fm.horizontalAdvance(Caption);
    const double sh = wrappedHeight(Caption, g.font(), g.device(), W);
    const int x = RealToInt(W / 2.0 - sw / 2.0);
    // One character: the baseline is centred about the middle using the ascent. Longer: sh − (H/2
    // − sh)/2, so sh 15 and H 22 give 15 + 2 = 17.
    const int y =
        single ? RealToInt(fm.ascent() / 2.0 + sh / 2.0) : RealToInt(sh - (H / 2.0 - sh) / 2.0);
    g.setPen(captionColour);
    g.drawText(QPoint(x, y), Caption);

    // The icon is centred on the button and drawn over the caption.
    if (!Icon.isNull()) {
        const int iw = Icon.width();
        const int ih = Icon.height();
        g.drawImage(QPoint(RealToInt(W / 2.0 - iw / 2.0), RealToInt(H / 2.0 - ih / 2.0)), Icon);
    }

    // The Paint hook runs last, so it draws over everything else.
    if (Paint)
        Paint(g);
}
