// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintLayoutColumn.h"

#include "PrintLayoutTextBlock.h"

#include <QPainter>

void PrintLayoutColumn::removeAllObjects()
{
    TextBlock.clear();
    if (overflow)
        overflow->removeAllObjects();
    Clipping = false;
}

void PrintLayoutColumn::appendItems(Blocks blocks)
{
    Clipping = false;
    BlockOverflow = {};

    const int32_t maxWidth = Width - 18;
    int32_t y = kTop;
    size_t placed = 0;
    for (; placed < blocks.size(); ++placed) {
        PrintLayoutTextBlock* block = blocks[placed];
        int32_t w = 0, h = 0;
        block->measure(w, h, maxWidth);
        if (y + h > Height) {
            // A block taller than an empty column fits no column at all: it stands alone in
            // this one, cut off at the bottom, so that every page takes at least one block
            // and printing ends.
            const bool alone = TextBlock.isEmpty() && Height > kTop && Width > 18;
            if (!alone)
                break;
            TextBlock.append(block);
            ++placed;
            break;
        }
        TextBlock.append(block);
        y += h + kGap;
    }

    // What is left is measured where it lands: the flow stays linear in the number of blocks.
    if (placed < blocks.size()) {
        const Blocks rest = blocks.subspan(placed);
        if (overflow) {
            overflow->appendItems(rest);
        } else {
            Clipping = true;
            BlockOverflow = rest;
        }
    }
}

void PrintLayoutColumn::Paint(QPainter& g, int32_t x, int32_t y)
{
    const int32_t maxWidth = Width - 18;
    // Where the column ends on the page (the flow runs from 18 down to Height).
    const int32_t bottom = y - kTop + Height;
    int32_t s = 0;
    for (PrintLayoutTextBlock* block : std::as_const(TextBlock)) {
        int32_t w = 0, h = 0;
        block->measure(w, h, maxWidth);
        const bool cut = y + h > bottom;
        if (cut) {
            g.save();
            g.setClipRect(QRect(x, y, qMax(Width, 1), qMax(bottom - y, 0)), Qt::IntersectClip);
        }
        block->Paint(g, x, y, maxWidth, cut ? bottom - y : -1);
        if (block->identifier == QLatin1String("title")) {
            if (s == 0) {
                const auto m = PrintLayoutTextBlock::MetricsOf(g.font());
                s = m.textHeight + (m.textHeight - m.textAscent);
            }
            g.setBrush(Qt::NoBrush);
            // The square keeps the label's own colour, however dark its text was printed.
            g.setPen(QPen(block->SuppressColor ? QColor(Qt::black) : block->TextColor, 1));
            // An outline s wide: the pen's centre half a unit inside the square.
            g.drawRect(QRectF(x + 0.5, y + 1 + 0.5, s - 1, s - 1));
        }
        if (cut)
            g.restore();
        y += h + PrintLayoutColumn::kGap;
    }

    if (NotesFiller) {
        g.setPen(QPen(Qt::black, 1));
        y += 5;
        while (bottom - y >= 15) {
            // A line one unit thick from x to x + Width - 25, both ends included; filled, as
            // the PDF printer drops thin stroked lines under a scale.
            g.fillRect(QRectF(x, y + 20, Width - 25 + 1, 1), Qt::black);
            y += 26;
        }
    }
}
