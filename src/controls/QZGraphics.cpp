// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZGraphics.h"

#include "framework/NumberKit.h"

namespace QZGraphics {

namespace {
// A pixel as it shows when drawn on a fresh (white) picture.
QRgb overWhite(QRgb p)
{
    const int a = qAlpha(p);
    if (a == 255)
        return p;
    // Blends each channel with white by a/255, and the +127 rounds to nearest. For a = 128 and c =
    // 0: (0 + 255*127 + 127) / 255 = 127.
    const auto mix = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(p)), mix(qGreen(p)), mix(qBlue(p)));
}
}

int MaskGrey(QRgb pixel)
{
    // The inverse of AlphaForMaskGrey: an opaque pixel gives grey 0 and a fully transparent one
    // grey 255.
    return 255 - qAlpha(pixel);
}

int AlphaForMaskGrey(int grey)
{
    // Out-of-range greys are clamped first, so -5 gives alpha 255 and 300 gives alpha 0.
    return 255 - qBound(0, grey, 255);
}

QImage PictureAndMask(const QImage& source)
{
    if (source.isNull())
        return {};
    const int w = source.width();
    // Truncating keeps the mask rows (half .. 2*half-1) inside an odd-height source.
    const int half = NumberKit::RealToInt(source.height() / 2.0);
    // A source with no width, or one too short to give a half of at least one row, yields an empty
    // image.
    if (w <= 0 || half <= 0)
        return {};
    // Converting to ARGB32 lets each scan line be read directly as QRgb values.
    const QImage src = source.convertToFormat(QImage::Format_ARGB32);
    QImage result(w, half, QImage::Format_ARGB32);
    for (int y = 0; y < half; ++y) {
        const QRgb* image = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        // Row y of the result pairs image row y with mask row half + y.
        const QRgb* mask = reinterpret_cast<const QRgb*>(src.constScanLine(half + y));
        QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = overWhite(image[x]);
            // The mask pixel is flattened onto white and reduced to one grey level before it
            // becomes the alpha; the picture's own alpha is dropped after that flattening.
            const int grey = qGray(overWhite(mask[x]));
            out[x] = qRgba(qRed(c), qGreen(c), qBlue(c), AlphaForMaskGrey(grey));
        }
    }
    return result;
}

}
