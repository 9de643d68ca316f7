// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QPoint>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <vector>

class QPainter;
class ToDoListBox;

// Reorders a to-do list's rows by dragging one with the mouse, and renumbers the rows moved.
class RowDragReorder {
public:
    explicit RowDragReorder(ToDoListBox& list);

    // Forgets the press and ends a drag under way without a drop.
    void reset();
    // A mouse press at pos on row: a left press on an item row may start a drag.
    void press(const QPoint& pos, int row, bool left);
    // The mouse moved with the left button held; true: the drag (or its start) took the move.
    bool move(const QPoint& pos, bool leftHeld);
    // The button went up at pos; true: it dropped the dragged row.
    bool release(const QPoint& pos, bool left);
    // Draws where the dragged row would land.
    void paintDropLine();
    // The item row being dragged; -1 when none.
    int draggedRow() const { return mMouseDownRow; }

    // The rows now stand as a reload ordered them by their numbers in attribute.
    void rowsReloaded(const QString& attribute);
    // A row was added whose number breaks the order: the next drag numbers every row.
    void orderBroken() { mRowsInNumberOrder = false; }

private:
    // Moves the dragged row to newPosition and gives the rows numbers in their new order.
    void DragReorderRows(int newPosition);
    // The numbers the places from first on take after a drag within first to last (rows in
    // number order), so that the rows stay in number order: at least first to last, widened
    // to the rows that share a number with them or must make room (first moves up to the
    // first place numbered).
    std::vector<int32_t> numbersForPlaces(int& first, int last, const QString& attribute) const;
    // Where a drag released at pos would drop: the row under it, the new-item row below the
    // rows, -1 above the list.
    int dropRowAt(const QPoint& pos) const;
    void trackDrag(const QPoint& pos);
    void stopDragTracking();
    // A drag held near the top or bottom edge scrolls the rows, so that any place can be reached.
    void scrollStep();

    ToDoListBox& mList;
    int mMouseDownRow = -1; // item row being dragged
    int mPressRow = -1;     // item row under the last left press
    QPoint mPressPos;
    int mDropRow = -1; // where the current drag would drop, for its marker
    QPoint mDragPos;
    QTimer mDragScrollTimer;

    // The rows stand as a reload orders them by their numbers in mNumberedAttribute (each
    // number at least the one above; rows sharing one in the owner's order), so a drag
    // renumbers only the rows it moves.
    bool mRowsInNumberOrder = false;
    QString mNumberedAttribute;
};
