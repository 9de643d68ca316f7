// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZToolbarItem.h"

#include "QZCanvas.h"
#include "QZGraphics.h"
#include "QZToolbarKit.h"
#include "framework/NumberKit.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
// Side of the square picture that the pressed and disabled icons are made on; larger normal icons
// are cropped to it.
constexpr int kDerivedSize = 32;
const char* const kTransparentKey = "Transparent";

// Label width in pixels on the given device: the advance of the whole string, turned to int by
// NumberKit::RealToInt.
int labelWidth(const QString& label, const QFont& font, QPaintDevice* device)
{
    return NumberKit::RealToInt(QFontMetricsF(font, device).horizontalAdvance(label));
}

// A fresh derived picture: 32 by 32, transparent white, holding p's image and mask at (0, 0).
QImage derivedCopy(const QImage& p)
{
    QImage out(kDerivedSize, kDerivedSize, QImage::Format_ARGB32);
    out.fill(qRgba(255, 255, 255, 0));
    // Converted so each scan line can be read as QRgb values; only the overlap of the two sizes is
    // copied, so a 40 by 40 icon loses its right and bottom 8 pixels and a 16 by 16 one leaves the
    // rest transparent.
    const QImage src = p.convertToFormat(QImage::Format_ARGB32);
    const int w = qMin(kDerivedSize, src.width());
    const int h = qMin(kDerivedSize, src.height());
    for (int y = 0; y < h; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x)
            o[x] = in[x];
    }
    // The transparent setting travels in the text key, not in the pixels.
    out.setText(kTransparentKey, p.text(kTransparentKey));
    return out;
}

// Keeps a derived icon for its state. It takes the normal icon's transparent setting whatever
// drew it (a subclass's drawing too); the list may have been emptied by Close.
void storeDerivedIcon(QList<QImage>& icons, int state, QImage icon, const QImage& normal)
{
    // Close empties the list, and indexing it without this would be out of range.
    if (icons.size() < 4)
        icons.resize(4);
    icon.setText(kTransparentKey, normal.text(kTransparentKey));
    icons[state] = icon;
}
}

// Four empty slots, so the state indexes can be assigned without growing the list.
QZToolbarItem::QZToolbarItem() : mIcon(4) {}

QZToolbarItem::~QZToolbarItem() = default;

QFont QZToolbarItem::LabelFont()
{
    return QZToolbarKit::FontNamed(QZToolbarKit::QZToolbarLabelTextFont(),
                                   QZToolbarKit::QZToolbarLabelTextSize());
}

QImage QZToolbarItem::Icon(int index) const
{
    return index >= 0 && index < mIcon.size() ? mIcon.at(index) : QImage();
}

// Modes 2 and 4 have fixed widths; other modes take the wider of label and normal icon, so a
// 48-pixel label over a 32-pixel icon gives 48.
int QZToolbarItem::WidthForDisplayMode(int mode)
{
    if (mode == 2)
        return 32;
    if (mode == 4)
        return 20;
    // Measured on a scratch surface, as drawing measures on its own.
    QImage scratch(1, 1, QImage::Format_ARGB32);
    const int lw = labelWidth(Label, LabelFont(), &scratch);
    const int iw = Icon(StateNormal).width(); // no icon counts as 0 wide
    return qMax(lw, iw);
}

void QZToolbarItem::Draw(QPainter& g, int state, int mode)
{
    const QImage normal = Icon(StateNormal);
    const int iw = normal.width();
    // Derived icons are made on the first draw in that state and kept in mIcon, so later draws
    // reuse them; with no normal icon nothing is derived and the state draws no picture.
    if (state == StateDisabled && Icon(StateDisabled).isNull() && !normal.isNull())
        CreateDisabledIcon(normal);
    else if (state == StatePressed && Icon(StatePressed).isNull() && !normal.isNull())
        CreatePressedIcon(normal);
    const QImage icon = Icon(state);

    // Outside modes 1 and 3 lw stays the icon width, so the centring below puts the icon at Left;
    // mode 3 draws no icon at all, only the label.
    int lw = iw;
    if (mode == 1 || mode == 3) {
        g.setFont(LabelFont());
        lw = labelWidth(Label, g.font(), g.device());
    }

    if (!icon.isNull()) {
        // Centres the icon over the label: Left 10, label 48 and icon 32 give x = 10 + 24 - 16 =
        // 18.
        const int x = NumberKit::RealToInt(Left + lw / 2.0 - iw / 2.0);
        if (mode == 1) {
            g.drawImage(QPoint(x, 6), icon);
        } else if (mode == 4) {
            const int sx = NumberKit::RealToInt(Left + lw / 2.0 - 8.0);
            g.save();
            g.setRenderHint(QPainter::SmoothPixmapTransform);
            // Mode 4 draws the 32-by-32 source shrunk to 16 by 16, centred on the same column,
            // with smoothing for the scale.
            g.drawImage(QRect(sx, 6, 16, 16), icon, QRect(0, 0, 32, 32));
            g.restore();
        } else if (mode == 2) {
            g.drawImage(QPoint(x, 4), icon); // lw equals iw here: x is Left
        }
    }

    if (mode == 1 || mode == 3) {
        const double h = QZCanvas::SurfaceHeight(g);
        const double textHeight = QFontMetricsF(g.font(), g.device()).lineSpacing();
        // A pressed label first gets a grey copy one pixel lower, under the black text; with a
        // surface 50 high and a 14-pixel line the copy sits at 44 and the label at 43.
        if (state == StatePressed) {
            g.setPen(QColor(130, 130, 130));
            g.drawText(QPoint(Left, NumberKit::RealToInt(h - textHeight / 2.0 + 1.0)), Label);
        }
        g.setPen(state == StateDisabled ? QColor(100, 100, 100) : QColor(0, 0, 0));
        g.drawText(QPoint(Left, NumberKit::RealToInt(h - textHeight / 2.0)), Label);
    }
}

void QZToolbarItem::setIcon(const QImage& p)
{
    // Same guard as storeDerivedIcon, for an item given an icon again after Close.
    if (mIcon.size() < 4)
        mIcon.resize(4);
    // Only a null picture also empties the pressed and disabled slots.
    if (p.isNull()) {
        mIcon[0] = QImage();
        mIcon[1] = QImage();
        mIcon[2] = QImage();
    }
    mIcon[0] = p;
}

void QZToolbarItem::CreateDisabledIcon(const QImage& p)
{
    storeDerivedIcon(mIcon, StateDisabled, DrawDisabled(p), p);
}

void QZToolbarItem::CreatePressedIcon(const QImage& p)
{
    storeDerivedIcon(mIcon, StatePressed, DrawPressed(p), p);
}

void QZToolbarItem::Close()
{
    mIcon.clear();
}

QImage QZToolbarItem::DrawPressed(const QImage& p)
{
    if (p.isNull())
        return {};
    QImage out = derivedCopy(p);
    for (int x = 0; x < kDerivedSize; ++x) {
        for (int y = 0; y < kDerivedSize; ++y) {
            const QRgb c = out.pixel(x, y);
            // The colour test ignores alpha, so transparent white stays too; every other channel
            // drops to 60 percent, so 200 becomes 120, and alpha is kept.
            if (qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255)
                continue; // white stays white
            const auto darker = [](int v) { return NumberKit::RealToInt(v * 0.6); };
            out.setPixel(x, y,
                         qRgba(darker(qRed(c)), darker(qGreen(c)), darker(qBlue(c)), qAlpha(c)));
        }
    }
    return out;
}

QImage QZToolbarItem::DrawDisabled(const QImage& p)
{
    if (p.isNull())
        return {};
    QImage out = derivedCopy(p);
    // No mask grey stays below 150: the icon keeps its colours but fades.
    int table[256];
    // Every grey below 150 maps to 150 and the rest to themselves, so 40 becomes 150 and 200 stays
    // 200.
    for (int v = 0; v < 256; ++v)
        table[v] = qMax(v, 150);
    for (int y = 0; y < kDerivedSize; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < kDerivedSize; ++x) {
            const int grey = table[QZGraphics::MaskGrey(row[x])];
            // Only alpha changes: the raised mask grey is turned back into alpha by QZGraphics,
            // and the colours are kept.
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]),
                           QZGraphics::AlphaForMaskGrey(grey));
        }
    }
    return out;
}
