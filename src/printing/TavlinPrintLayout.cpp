// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavlinPrintLayout.h"

#include "framework/NumberKit.h"

void TavlinPrintLayout::Draw(QPainter& g) const
{
    for (size_t i = 0; i < Column.size(); ++i) {
        PrintLayoutColumn& column = *Column[i];
        // Each column is placed by its own Width, so the columns sit edge to edge only once
        // setupColumnsForDraw has given them all the same width.
        column.Paint(g, 18 + int32_t(i) * column.Width, PrintLayoutColumn::kTop);
    }
}

void TavlinPrintLayout::setNotesFiller(bool fillLines)
{
    for (const auto& column : Column)
        column->NotesFiller = fillLines;
}

void TavlinPrintLayout::setupColumnsForDraw(QSize surface)
{
    // With no columns there is nothing to size, and returning here keeps the share below from
    // being divided by a zero count.
    if (Column.empty())
        return;
    // NumberKit::RealToInt makes the share whole; a 540-point surface over 3 columns gives each
    // column 180 points, and each also takes the full height.
    const int32_t width = NumberKit::RealToInt(double(surface.width()) / double(Column.size()));
    for (const auto& column : Column) {
        column->Width = width;
        column->Height = surface.height();
    }
}

bool TavlinPrintLayout::isClipping() const
{
    return getClippingColumn() != nullptr;
}

PrintLayoutColumn* TavlinPrintLayout::getClippingColumn() const
{
    for (const auto& column : Column) {
        if (column->Clipping)
            return column.get();
    }
    return nullptr;
}

PrintLayoutColumn* TavlinPrintLayout::addColumn(const QString& identifier)
{
    Column.push_back(std::make_unique<PrintLayoutColumn>());
    Column.back()->identifier = identifier;
    return Column.back().get();
}
