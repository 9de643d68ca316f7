// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

// The escapes that keep an attribute value from ending its tag early: carriage return, '"',
// '<' and '>' are stored as "%13", "%34", "%60" and "%62". Both ways take one pass over the
// text.
namespace ValueEscapes {
QString encode(const QString& text);
// Undoes encode; the codes match in any letter case.
QString decode(const QString& text);
// The first maxChars characters of what decode gives, reading no more of text than they need.
QString decodePrefix(const QString& text, qsizetype maxChars);
// How many characters decode and decodePrefix have read since the program started, on every
// thread: tests tell from it how much of a long value a step decoded.
qint64 decodedChars();
}
