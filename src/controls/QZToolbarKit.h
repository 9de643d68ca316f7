// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QFont>
#include <QString>

// Fonts of the control kit.
namespace QZToolbarKit {

// The toolbar label font and size, chosen by the operating-system version (asked each call).
QString QZToolbarLabelTextFont();
int QZToolbarLabelTextSize();

// The same choice for a given answer of the version query.
QString LabelTextFontFor(bool queryOK, int version);
int LabelTextSizeFor(bool queryOK, int version);

// A font by name: "System" and "SmallSystem" are the platform's general and small UI fonts;
// size 0 keeps the font's default size.
QFont FontNamed(const QString& name, int size);

}
