// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QList>
#include <QString>
#include <cstdint>
#include <span>

class PrintLayoutTextBlock;
class QPainter;

// One column of a printed page. A flow keeps, from the top down, the blocks that fit and
// passes the rest to its overflow column; the last column of a chain keeps them for the next
// page. Lengths are points; the page passes y = 18, where the flow starts.
class PrintLayoutColumn {
public:
    using Blocks = std::span<PrintLayoutTextBlock* const>;

    // Top of the first block, gap after every block.
    static constexpr int32_t kTop = 18;
    static constexpr int32_t kGap = 7;

    // Draws the placed blocks, a check-box square beside each item title and, when asked, the
    // filler lines below the last block.
    void Paint(QPainter& g, int32_t x, int32_t y);
    // Flows blocks into this column and its chain. The blocks must stay where they are while
    // the chain holds them (BlockOverflow refers to their tail).
    void appendItems(Blocks blocks);
    // Empties the chain and clears Clipping along it.
    void removeAllObjects();

    int32_t Width = 0;
    int32_t Height = 0;
    QList<PrintLayoutTextBlock*> TextBlock;
    QString identifier;
    bool NotesFiller = false;
    // The next column of the chain; not owned.
    PrintLayoutColumn* overflow = nullptr;
    bool Clipping = false;
    // The blocks the last flow left over (the tail of the blocks it was given).
    Blocks BlockOverflow;
};
