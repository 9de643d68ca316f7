// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZListBoxModel.h"

#include <algorithm>

int QZListBoxModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent has no rows.
    return parent.isValid() ? 0 : count();
}

QVariant QZListBoxModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    // Only column 0 is read. When the parent is a QZListBox, its texts are taken through the list;
    // otherwise the cell's raw text is used.
    const QZListBoxCell& cell = row(index.row()).cell(0);
    const auto* list = qobject_cast<const QZListBox*>(QObject::parent());
    switch (role) {
    case Qt::DisplayRole:
        return list ? list->ShownCell(index.row(), 0) : cell.text;
    case Qt::EditRole:
        return list ? list->Cell(index.row(), 0) : cell.text;
    case Qt::AccessibleTextRole:
        return list ? list->AccessibleText(index.row()) : cell.text;
    case Qt::CheckStateRole:
        if (cell.hasCheckBox)
            return cell.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags QZListBoxModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= count())
        return Qt::NoItemFlags;
    // Every row is enabled, selectable and editable, and it is checkable only when its column-0
    // cell has a check box.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    if (row(index.row()).cell(0).hasCheckBox)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void QZListBoxModel::rowChanged(int i)
{
    const QModelIndex changed = index(i);
    emit dataChanged(changed, changed);
}

void QZListBoxModel::resetRows(std::vector<QZListBoxRow>&& rows)
{
    beginResetModel();
    mRows = std::move(rows);
    // The new vector has no removed rows in front, so the offset starts again at 0.
    mFirst = 0;
    endResetModel();
}

void QZListBoxModel::appendRow(QZListBoxRow row)
{
    const int n = count();
    beginInsertRows(QModelIndex(), n, n);
    mRows.push_back(std::move(row));
    endInsertRows();
}

void QZListBoxModel::removeRows(int first, int last)
{
    beginRemoveRows(QModelIndex(), first, last);
    const auto top = mRows.begin() + qsizetype(mFirst);
    const size_t removed = size_t(last - first + 1);
    // The test compares the rows above the removed range with those below it. For example, with 10
    // rows, removing rows 2 to 3 leaves 2 above and 6 below, so rows 0 and 1 move down into slots
    // 2 and 3, those two slots are cleared and mFirst grows by 2.
    if (first < count() - 1 - last) {
        // Fewer rows above than below: those above move down, and the list starts later.
        std::move_backward(top, top + first, top + last + 1);
        for (auto spent = top; spent != top + qsizetype(removed); ++spent)
            *spent = QZListBoxRow();
        mFirst += removed;
        // The room left above never outgrows the rows themselves.
        if (mFirst > mRows.size() - mFirst) {
            mRows.erase(mRows.begin(), mRows.begin() + qsizetype(mFirst));
            mFirst = 0;
        }
    } else {
        // Otherwise the rows below move up, and mFirst is unchanged.
        mRows.erase(top + first, top + last + 1);
    }
    endRemoveRows();
}

void QZListBoxModel::moveRowTo(int src, int dst)
{
    if (src == dst)
        return;
    // Qt's destination is the index before which the row is inserted, counted before the move:
    // moving row 1 to end at 3 passes 4. A false return means Qt refused the move, and the rows
    // are left untouched.
    if (!beginMoveRows(QModelIndex(), src, src, QModelIndex(), src < dst ? dst + 1 : dst))
        return;
    // Only the rows between the two places shift: a move near the top of a long list does not
    // touch the rows below it.
    const auto at = mRows.begin() + qsizetype(mFirst);
    // Moving down rotates src..dst left by one, and moving up rotates dst..src right by one, so
    // row src ends at dst in both cases.
    if (src < dst)
        std::rotate(at + src, at + src + 1, at + dst + 1);
    else
        std::rotate(at + dst, at + src, at + src + 1);
    endMoveRows();
}
