#pragma once
#include <QString>

namespace BenchKit {
// A realistic item title / memo for item i: blanks, escaped characters and non-ASCII text.
QString ItemTitle(int i);
QString ItemMemo(int i);
// The tag stream of n listitem records (as the writer produces them).
QString ItemStream(int n);
}
