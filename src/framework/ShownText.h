// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

class QFontMetrics;

// What of a text that may be megabytes long is handed to the text layout: only as much as can
// show, so that painting and measuring cost the same for a long text as for a short one. The
// text itself is never cut; only what is shown is.
namespace ShownText {

// Menu entries built from user text (label names) show at most this many characters.
constexpr qsizetype kMenuChars = 40;
// A list row shows, measures and announces at most this many characters of its text: more
// than the widest row can show.
constexpr qsizetype kRowChars = 4096;

// The first maxChars characters of text (one fewer rather than half a surrogate pair).
QString Prefix(const QString& text, qsizetype maxChars);
// How many characters can show in width pixels, with room to spare: any character that
// shows takes a pixel or more.
qsizetype CharsFor(int width);
// text as it shows in width pixels of fm's font: whole when it fits, else cut at the right
// with "…". Lays out at most CharsFor(width) characters.
QString Elided(const QFontMetrics& fm, const QString& text, int width);
// text as a menu entry: at most kMenuChars characters, the last of them "…" when cut.
QString MenuEntry(const QString& text);

}
