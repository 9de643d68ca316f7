// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "QZListBox.h"

#include <QAbstractListModel>
#include <vector>

// The rows of a QZListBox. Qt sees one column (column 0's text and check box); the list box and
// its delegate read the other cells from the rows themselves.
class QZListBoxModel : public QAbstractListModel {
public:
    explicit QZListBoxModel(QObject* parent) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int count() const { return int(mRows.size() - mFirst); }
    const QZListBoxRow& row(int i) const { return mRows[mFirst + size_t(i)]; }
    // A row to change in place; rowChanged() tells the view.
    QZListBoxRow& editRow(int i) { return mRows[mFirst + size_t(i)]; }
    void rowChanged(int i);

    void resetRows(std::vector<QZListBoxRow>&& rows);
    void appendRow(QZListBoxRow row);
    void removeRow(int i) { removeRows(i, i); }
    void removeRows(int first, int last);
    // Moves row src so that it ends at index dst.
    void moveRowTo(int src, int dst);

private:
    // The rows from mFirst on; those before it were removed from the top. A removal shifts the
    // shorter side of the list, so deleting near the top of a long list moves few rows.
    std::vector<QZListBoxRow> mRows;
    size_t mFirst = 0;
};
