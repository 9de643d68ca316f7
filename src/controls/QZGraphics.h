// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QImage>

// Pictures that carry their mask: the mask is the alpha channel, a mask grey g being
// alpha 255 - g (white transparent, black opaque).
namespace QZGraphics {

// A source holding an image over its mask (upper half image, lower half mask) made into one
// masked picture, as wide as the source and half as high. No picture gives no picture.
QImage PictureAndMask(const QImage& source);

// Mask grey of a masked picture's pixel, and the alpha that stands for a mask grey.
int MaskGrey(QRgb pixel);
int AlphaForMaskGrey(int grey);

}
