// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <cstdint>

// The one set of number conversions used everywhere.
namespace NumberKit {

// The leading number of a text: optional blanks, sign, digits, fraction, exponent. Anything
// else stops it; no number gives 0.
double Val(const QString& text);
// Real to integer: truncation toward zero, clamped to the 32-bit range (NaN gives 0).
int32_t RealToInt(double value);
// Val followed by RealToInt.
int32_t IntVal(const QString& text);
// Number text with the pattern "#": whole decimal digits, rounded half away from zero,
// no grouping; zero is written "0".
QString FormatNumber(double value);

}
