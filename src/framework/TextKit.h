#pragma once
#include <QString>

// Text rules shared by the whole program: comparisons, searches and replacements ignore
// letter case.
namespace TextKit {

bool EqualsCI(const QString& a, const QString& b);
// 0-based index of needle in haystack at or after from, ignoring case; -1 when absent.
qsizetype IndexOfCI(const QString& haystack, const QString& needle, qsizetype from = 0);
bool ContainsCI(const QString& haystack, const QString& needle);
QString ReplaceAllCI(const QString& text, const QString& from, const QString& to);
// Number of fields of text separated by sep (occurrences + 1; 0 for the empty text).
int CountFields(const QString& text, const QString& sep);
// Field n (1-based) of text separated by sep; empty beyond the last.
QString NthField(const QString& text, const QString& sep, int n);

}
