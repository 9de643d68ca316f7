// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/RowDragReorder.h"

#include "framework/Platform.h"
#include "listwindow/ToDoListBox.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <numeric>

RowDragReorder::RowDragReorder(ToDoListBox& list) : mList(list)
{
    mDragScrollTimer.setInterval(50);
    QObject::connect(&mDragScrollTimer, &QTimer::timeout, &mList, [this] { scrollStep(); });
}

void RowDragReorder::scrollStep()
{
    const int h = mList.viewport()->height();
    const int rowHeight = mList.DefaultRowHeight();
    const int step = mDragPos.y() < rowHeight ? -1 : mDragPos.y() > h - rowHeight ? 1 : 0;
    if (step == 0 || mMouseDownRow < 0) {
        mDragScrollTimer.stop();
        return;
    }
    mList.verticalScrollBar()->setValue(mList.verticalScrollBar()->value() + step);
    mDropRow = dropRowAt(mDragPos);
    mList.viewport()->update();
}

void RowDragReorder::reset()
{
    mMouseDownRow = -1;
    mPressRow = -1;
    stopDragTracking();
}

void RowDragReorder::rowsReloaded(const QString& attribute)
{
    mRowsInNumberOrder = true;
    mNumberedAttribute = attribute;
}

void RowDragReorder::press(const QPoint& pos, int row, bool left)
{
    reset();
    if (left) {
        mPressPos = pos;
        if (mList.isItemRow(row))
            mPressRow = row;
    }
}

bool RowDragReorder::move(const QPoint& pos, bool leftHeld)
{
    if (!leftHeld || mPressRow < 0)
        return false;
    if (mMouseDownRow < 0 && !mList.PressedOnCheckBox()
        && (pos - mPressPos).manhattanLength() >= QApplication::startDragDistance()) {
        mMouseDownRow = mPressRow;
        mList.viewport()->update();
    }
    if (mMouseDownRow >= 0)
        trackDrag(pos);
    // The selection stays on the pressed row while dragging.
    return true;
}

bool RowDragReorder::release(const QPoint& pos, bool left)
{
    if (left && mMouseDownRow >= 0) {
        const int drop = dropRowAt(pos);
        stopDragTracking();
        DragReorderRows(drop);
        mMouseDownRow = -1;
        mPressRow = -1;
        mList.viewport()->update();
        return true;
    }
    mMouseDownRow = -1;
    mPressRow = -1;
    return false;
}

int RowDragReorder::dropRowAt(const QPoint& pos) const
{
    if (pos.y() < 0)
        return -1;
    const int row = mList.RowAt(QPoint(1, pos.y()));
    return row < 0 ? mList.ListCount() - 1 : row;
}

void RowDragReorder::trackDrag(const QPoint& pos)
{
    mDragPos = pos;
    const int drop = dropRowAt(pos);
    if (drop != mDropRow) {
        mDropRow = drop;
        mList.viewport()->update();
    }
    const int rowHeight = mList.DefaultRowHeight();
    const bool nearEdge = pos.y() < rowHeight || pos.y() > mList.viewport()->height() - rowHeight;
    if (nearEdge && !mDragScrollTimer.isActive())
        mDragScrollTimer.start();
}

void RowDragReorder::stopDragTracking()
{
    mDragScrollTimer.stop();
    if (mDropRow >= 0) {
        mDropRow = -1;
        mList.viewport()->update();
    }
}

void RowDragReorder::paintDropLine()
{
    // The line where the dragged row would land: above the row it moves up to, below the row
    // it moves down to. Nothing lands on the new-item row.
    if (mMouseDownRow < 0 || mDropRow < 0 || mDropRow >= mList.ListCount() - 1
        || mDropRow == mMouseDownRow)
        return;
    const QRect r = mList.CellRect(mDropRow, 0);
    const int y = mDropRow < mMouseDownRow ? r.top() + 1 : r.bottom();
    QPainter painter(mList.viewport());
    painter.setPen(QPen(QColor(125, 125, 125), 2));
    painter.drawLine(r.left() + 1, y, r.right() - 1, y);
}

void RowDragReorder::DragReorderRows(int newPosition)
{
    const int last = mList.ListCount() - 1;
    // Nothing lands on or below the new-item row.
    if (newPosition >= last) {
        Platform::Beep();
        mMouseDownRow = -1;
        return;
    }
    const int src = mMouseDownRow;
    mMouseDownRow = -1;
    if (src < 0 || src >= last || newPosition < 0)
        return;
    const QString attribute = mList.OrderingAttribute();
    if (attribute != mNumberedAttribute)
        mRowsInNumberOrder = false;
    // Rows in the order of their numbers keep it with new numbers for the moved rows alone
    // (and for rows that share a number with them); otherwise every row is numbered by its
    // place. Either way the next reload shows the rows as they now stand.
    std::vector<int32_t> numbers;
    int from = 0;
    if (mRowsInNumberOrder) {
        from = std::min(src, newPosition);
        numbers = numbersForPlaces(from, std::max(src, newPosition), attribute);
    } else {
        numbers.resize(size_t(last));
        std::iota(numbers.begin(), numbers.end(), 0);
    }
    mList.MoveRow(src, newPosition);
    for (size_t k = 0; k < numbers.size(); ++k) {
        const int row = from + int(k);
        const HTMLTag::Ptr tag = mList.getObjectAtIndex(row);
        if (tag && (!mRowsInNumberOrder || ToDoListBox::OrderKeyOf(*tag, attribute) != numbers[k]))
            tag->SetValue(attribute, QString::number(numbers[k]));
    }
    mRowsInNumberOrder = true;
    mNumberedAttribute = attribute;
    mList.viewport()->update();
}

std::vector<int32_t> RowDragReorder::numbersForPlaces(int& first, int last,
                                                      const QString& attribute) const
{
    const int end = mList.ListCount() - 1;
    const auto rowNumber = [&](int row) { return mList.rowNumber(row, attribute); };
    // Rows sharing a number stand in the owner's order: a run of them is renumbered whole
    // or not at all.
    const auto runStart = [&](int row) {
        const int32_t number = rowNumber(row);
        while (row > 0 && rowNumber(row - 1) == number)
            --row;
        return row;
    };
    const auto runEnd = [&](int row) {
        const int32_t number = rowNumber(row);
        while (row + 1 < end && rowNumber(row + 1) == number)
            ++row;
        return row;
    };
    first = runStart(first);
    last = runEnd(last);
    std::vector<int32_t> numbers;
    for (;;) {
        numbers.clear();
        for (int row = first; row <= last; ++row)
            numbers.push_back(rowNumber(row));
        // Each place keeps its number when they all differ: the rows moved take the numbers
        // of the places they land on.
        if (std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal<int32_t>())
            == numbers.end())
            return numbers;
        // Otherwise the places get numbers one apart between those of the rows around them
        // (from 0 at the top of the list).
        const int64_t below = first > 0 ? int64_t(rowNumber(first - 1))
                                        : std::min<int64_t>(numbers.front(), first) - 1;
        const int64_t above =
            last + 1 < end ? int64_t(rowNumber(last + 1)) : int64_t(INT32_MAX) + 1;
        if (above - below > int64_t(numbers.size())) {
            for (size_t k = 0; k < numbers.size(); ++k)
                numbers[k] = int32_t(below + 1 + int64_t(k));
            return numbers;
        }
        // No room: take in the runs on either side.
        if (first > 0)
            first = runStart(first - 1);
        if (last + 1 < end)
            last = runEnd(last + 1);
    }
}
