// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

// The escapes that keep an attribute value from ending its tag early: carriage return, '"',
// '<' and '>' are stored as "%13", "%34", "%60" and "%62".
namespace ValueEscapes {
QString encode(const QString& text);
// Undoes encode; the codes match in any letter case.
QString decode(const QString& text);
}
