// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "PrintLayoutColumn.h"

#include <QSize>
#include <memory>
#include <vector>

class QPainter;

// One printed page: its columns side by side, of equal width, left to right.
class TavlinPrintLayout {
public:
    // The page every layout is made for, in points.
    static constexpr int32_t kPageWidth = 576;
    static constexpr int32_t kPageHeight = 720;

    // Paints every column at its place (x = 18 + i × its width, y = 18).
    void Draw(QPainter& g) const;
    void setNotesFiller(bool fillLines);
    // Gives every column an equal share of the surface's width and its whole height.
    void setupColumnsForDraw(QSize surface);
    bool isClipping() const;
    // The first column, in order, that kept blocks over; null when none did.
    PrintLayoutColumn* getClippingColumn() const;

    // Appends a column the page owns and returns it.
    PrintLayoutColumn* addColumn(const QString& identifier);

    // The page's columns, left to right.
    std::vector<std::unique_ptr<PrintLayoutColumn>> Column;
};
