// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "HTMLTag.h"

#include <QList>
#include <QString>
#include <cstdint>

// The search of a list's item records for a text, ignoring letter case as QString's
// case-insensitive search does, and the walk over long item lists that it shares with the other
// queries.
namespace ItemSearch {

// The items not marked deleted any of whose attribute values, as GetValue gives them for that
// attribute's name, holds the text (every item with an attribute for the empty text), in
// order; completed ones only withCompleted.
QList<HTMLTag::Ptr> ItemsHolding(const QString& text, const QList<HTMLTag::Ptr>& items,
                                 bool withCompleted);

// The items not marked deleted whose label number, as ItemRecord::label reads it, is label
// (every item for label 0), in order; completed ones only withCompleted.
QList<HTMLTag::Ptr> ItemsWithLabel(int32_t label, const QList<HTMLTag::Ptr>& items,
                                   bool withCompleted);

// Records of a long list lie apart in memory: each item and its attribute list is a block of
// its own, and a walk over 100,000 items spends much of its time waiting for them. Asking for
// them some steps ahead lets those waits overlap. (The values themselves lie in file order in
// the bytes the document was read from.)
// Inlined always: as a call of its own the compiler takes it for one without effect.
[[gnu::always_inline]] inline void PrefetchAhead(const QList<HTMLTag::Ptr>& items, qsizetype at)
{
    const qsizetype count = items.size();
    if (at + 16 < count)
        __builtin_prefetch(items[at + 16].get());
    if (at + 8 < count)
        __builtin_prefetch(items[at + 8]->AttributeStorage());
}

}
