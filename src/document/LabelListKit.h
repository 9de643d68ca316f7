// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QColor>
#include <QString>

// The text form of a label colour, as the color attribute of a label record holds it.
namespace LabelListKit {

// Reads "&h00RRGGBB" (the form this program writes), "&hRRGGBB", "#RRGGBB", "0xRRGGBB" and a
// decimal integer 0xRRGGBB; blanks around the text are ignored and a leading alpha byte is
// dropped. Unreadable text gives black.
QColor StringToColor(const QString& text);
// Writes "&h00RRGGBB" with upper-case hex digits; StringToColor reads it back to the same colour.
QString ColorToString(const QColor& color);

}
