// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "controls/QZToolbarItem.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace ControlsTest {

// A top-level window around a control, shown and made active so that controls draw enabled.
inline void showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// An opaque square picture of one colour with a fully opaque mask.
inline QImage solidPicture(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Colour of a pixel without its alpha.
// An opaque grey of level n.
inline QColor grey(int n)
{
    return QColor(n, n, n);
}

inline QColor rgbAt(const QImage& image, int x, int y)
{
    return QColor(image.pixel(x, y)).toRgb();
}

inline QImage renderWidget(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

}
