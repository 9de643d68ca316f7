// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "document/HTMLTag.h"
#include "listwindow/ToDoListBox.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace BenchKit {
// A realistic item title / memo for item i: blanks, escaped characters and non-ASCII text.
QString ItemTitle(int i);
QString ItemMemo(int i);
// The tag stream of n listitem records (as the writer produces them).
QString ItemStream(int n);
// A whole document file of n items (ItemStream) under three labels, 1001 to 1003, whose root
// holds the given label filter.
QByteArray DocumentBytes(int n, int filter = 0);
// Argument that makes the benchmark program load the document file given after it once, print
// the load's wall time in nanoseconds and end: a first load in a fresh process.
inline constexpr const char* kColdLoadArg = "--tavlin-cold-load";
int ColdLoadChild(const char* path);
// Argument that makes the program load the document file given after it, save it (mode
// after the file, see save_bench.cpp), print its resident memory before and at the peak of
// the save (MB) and the save's time (ms), and end.
inline constexpr const char* kSaveMemoryArg = "--tavlin-save-memory";
int SaveMemoryChild(const char* path, const char* mode);

// A to-do list over item records read from a file's bytes, as in a document window: n items
// titled "Item i" but the first, titled firstTitle; each record holds its title, then what
// attributesOf(i) gives (stored form, each attribute after a blank), then its priority. Each
// row reads its record, ticked when the record holds a completion date. A benchmark sets the
// list's other events before Show.
struct ListOverParsedItems {
    ListOverParsedItems(int n, const QString& firstTitle,
                        const std::function<QByteArray(int)>& attributesOf);
    // Fills the list, shows it (500 x 400) with its first row selected, and lets it paint.
    void Show();

    HTMLTag root;
    QList<HTMLTag::Ptr> items;
    ToDoListBox list;
};
}
