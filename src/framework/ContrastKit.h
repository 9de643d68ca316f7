// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QColor>

class QWidget;

// Text colours that stay readable on the background they are drawn on, whatever the desktop's
// palette: a designed colour is kept where it reads well, and replaced where it does not.
namespace ContrastKit {

// The least contrast between a text and its background that reads well (WCAG AA, body text).
constexpr double kReadable = 4.5;

// The contrast ratio of two colours, 1 (the same) to 21 (black and white), as WCAG defines it.
double ContrastRatio(const QColor& a, const QColor& b);
// preferred when it reads well on background, else black or white, whichever reads better.
QColor ReadableOn(const QColor& background, const QColor& preferred);
// colour where it reads well on background, else the lightest darker shade of its hue that
// does (a pale label colour printed as text on white paper).
QColor DarkenedToRead(const QColor& background, const QColor& colour);
// Gives a caption the designed text colour where it reads well on the window's background,
// and the one that does where it does not (a dark desktop palette behind black text).
void SetCaptionColour(QWidget* caption, const QColor& designed);

}
