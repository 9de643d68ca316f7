// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

// Text rules shared by the whole program: comparisons and searches ignore letter case.
namespace TextKit {

bool EqualsCI(const QString& a, const QString& b);
bool ContainsCI(const QString& haystack, const QString& needle);
// Number of fields of text separated by sep (occurrences + 1; 0 for the empty text).
int CountFields(const QString& text, const QString& sep);
// Field n (1-based) of text separated by sep; empty beyond the last.
QString NthField(const QString& text, const QString& sep, int n);

}
