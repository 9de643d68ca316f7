// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZListBoxAccessible.h"

#include "QZListBox.h"
#include "framework/AccessibleFactory.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>

namespace {

// One row, found by its index in the list: it reads the row afresh on every question, so it
// never tells of a row that has since changed.
class RowAccessible : public QAccessibleInterface,
                      public QAccessibleTableCellInterface,
                      public QAccessibleActionInterface {
public:
    // Keeps the list as a QPointer and the row as a bare index, so the object stands for whatever
    // row sits at that index when it is asked.
    RowAccessible(QZListBox* list, int row) : mList(list), mRow(row) {}

    // Fails once the list is destroyed (the QPointer reads null) or once rows are removed from
    // under the index.
    bool isValid() const override { return mList && mRow < mList->ListCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        // The window comes from the list's own accessible object; with the list gone, there is
        // none.
        QAccessibleInterface* p = parent();
        return p ? p->window() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(mList.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    // Only Name and Description are answered. Both go to the list's virtual methods, so a subclass
    // decides what is read.
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return QString();
        switch (t) {
        case QAccessible::Name:
            return mList->AccessibleText(mRow);
        case QAccessible::Description:
            return mList->AccessibleDescription(mRow);
        default:
            return QString();
        }
    }
    // Row texts are read-only here: a screen reader cannot rename a row.
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // Takes the column-0 index's rectangle in viewport coordinates; an empty rectangle means
        // the row is out of range.
        const QRect local = mList->visualRect(mList->model()->index(mRow, 0));
        if (local.isEmpty())
            return {};
        // Screen readers expect screen coordinates, so the corner is mapped from the viewport to
        // global.
        return QRect(mList->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    // An invalid row reports only invalid, with no other flag set.
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = mList->Selected(mRow);
        // Focused only while the list itself has the keyboard and this row is current; an open
        // editor keeps the list from counting as focused.
        s.focused = mList->hasFocus() && mList->currentIndex().row() == mRow;
        s.disabled = !mList->isEnabled();
        const QRect shown = mList->viewport()->rect();
        // Invisible when the list is hidden or the row is scrolled out of the viewport, even
        // though it still exists.
        s.invisible = !mList->isVisible()
            || !shown.intersects(mList->visualRect(mList->model()->index(mRow, 0)));
        // The check state comes from column 0 alone, the only cell this object stands for.
        if (mList->CellHasCheckBox(mRow, 0)) {
            s.checkable = true;
            s.checked = mList->CellCheck(mRow, 0);
        }
        // The multi-select flags follow the list's selection mode.
        if (mList->selectionMode() == QAbstractItemView::MultiSelection)
            s.multiSelectable = true;
        if (mList->selectionMode() == QAbstractItemView::ExtendedSelection)
            s.extSelectable = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    // A row with a check box is ticked as a click on the box would; other rows offer nothing.
    QStringList actionNames() const override
    {
        // The toggle is offered only while the list is enabled and column 0 has a check box.
        if (isValid() && mList->isEnabled() && mList->CellHasCheckBox(mRow, 0))
            return {toggleAction()};
        return {};
    }
    void doAction(const QString& name) override
    {
        // actionNames is checked again at call time, so a request made before the box went or the
        // list was disabled does nothing.
        if (name == toggleAction() && actionNames().contains(name))
            mList->AccessibleToggle(mRow);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // QAccessibleTableCellInterface.
    bool isSelected() const override { return isValid() && mList->Selected(mRow); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // A row is one cell wide at column 0, matching the cellAt rule that only column 0 has an
    // object.
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return mRow; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    // The QPointer lets a row object outlive its list without pointing at freed memory.
    QPointer<QZListBox> mList;
    int mRow;
};

// Any object other than a list box or its viewport gets null.
QAccessibleInterface* listFactory(const QString&, QObject* object)
{
    // Asked with the most derived class name first: every kind of list box is one.
    if (auto* list = qobject_cast<QZListBox*>(object))
        return new QZListBoxAccessible(list);
    // The list's viewport holds the open editor: as Qt does for its own views, the viewport
    // stands for the list, so that the editor's parent is a list that counts it as a child.
    if (auto* list = object ? qobject_cast<QZListBox*>(object->parent()) : nullptr;
        list && object == list->viewport())
        return new QZListBoxAccessible(list);
    return nullptr;
}

}

QZListBoxAccessible::QZListBoxAccessible(QZListBox* list)
    : QAccessibleWidget(list, QAccessible::List)
{
}

QZListBoxAccessible::~QZListBoxAccessible()
{
    // The row objects registered by child() are deleted along with the list's object.
    dropChildren();
}

void QZListBoxAccessible::InstallFactory()
{
    AccessibleFactory::InstallOnce(listFactory);
}

QZListBox* QZListBoxAccessible::list() const
{
    // widget() is the QZListBox given to the constructor, so the cast holds.
    return static_cast<QZListBox*>(widget());
}

void QZListBoxAccessible::dropChildren()
{
    // Each id was registered in child(); deleting it by id also unregisters it.
    for (QAccessible::Id id : std::as_const(mChildren))
        QAccessible::deleteAccessibleInterface(id);
    mChildren.clear();
}

void* QZListBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The table interface is added on top of what QAccessibleWidget offers.
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* QZListBoxAccessible::editor() const
{
    QLineEdit* open = list()->ActiveCell();
    // Null while no cell is being edited.
    return open ? QAccessible::queryAccessibleInterface(open) : nullptr;
}

int QZListBoxAccessible::childCount() const
{
    // While mRowBeingAdded is 0 or more, the count stops at that index, so rows from it on and the
    // editor are not counted.
    if (mRowBeingAdded >= 0)
        return mRowBeingAdded;
    // The rows, then the open editor while a cell is being edited.
    return rowCount() + (list()->ActiveCell() ? 1 : 0);
}

QAccessibleInterface* QZListBoxAccessible::child(int index) const
{
    // The slot just past the last row is the editor's. With 3 rows and an editor open, child(3) is
    // the editor and child(2) is the last row; with no editor, child(3) is null.
    if (index == rowCount())
        return editor();
    if (index < 0 || index >= rowCount())
        return nullptr;
    // Row objects are cached by index, so repeated questions get the same object until modelChange
    // drops it.
    if (const auto found = mChildren.constFind(index); found != mChildren.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto* row = new RowAccessible(list(), index);
    mChildren.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

int QZListBoxAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Only the editor has an object here (row objects return null), so a match by object finds it;
    // it sits at index rowCount().
    if (QLineEdit* open = list()->ActiveCell(); child && open && child->object() == open)
        return rowCount();
    for (auto it = mChildren.constBegin(); it != mChildren.constEnd(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key() < rowCount() ? it.key() : -1;
    }
    return -1;
}

QAccessibleInterface* QZListBoxAccessible::childAt(int x, int y) const
{
    // The editor is checked first because it lies over the row it edits.
    if (QLineEdit* open = list()->ActiveCell();
        open && QRect(open->mapToGlobal(QPoint(0, 0)), open->size()).contains(x, y))
        return editor();
    const QPoint local = list()->viewport()->mapFromGlobal(QPoint(x, y));
    if (!list()->viewport()->rect().contains(local))
        return nullptr;
    // A point in the viewport below the last row gives row -1, which child() answers with null.
    return child(list()->indexAt(local).row());
}

QAccessibleInterface* QZListBoxAccessible::focusChild() const
{
    // The editor wins while it holds the keyboard; otherwise the current row does, but only while
    // the list has focus.
    if (QLineEdit* open = list()->ActiveCell(); open && open->hasFocus())
        return editor();
    const int current = list()->currentIndex().row();
    return list()->hasFocus() && current >= 0 ? child(current) : nullptr;
}

QAccessibleInterface* QZListBoxAccessible::cellAt(int row, int column) const
{
    return column == 0 ? child(row) : nullptr;
}

int QZListBoxAccessible::rowCount() const
{
    return list()->ListCount();
}

int QZListBoxAccessible::selectedCellCount() const
{
    // One cell per row, so the count of selected cells equals the count of selected rows.
    return selectedRowCount();
}

int QZListBoxAccessible::selectedRowCount() const
{
    return list()->SelCount();
}

QList<QAccessibleInterface*> QZListBoxAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    for (int row : selectedRows())
        cells.append(child(row));
    return cells;
}

QList<int> QZListBoxAccessible::selectedRows() const
{
    QList<int> rows;
    // The selection model's indexes come in no set order; they are sorted to list the rows top
    // down.
    for (const QModelIndex& index : list()->selectionModel()->selectedIndexes())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool QZListBoxAccessible::isRowSelected(int row) const
{
    return list()->Selected(row);
}

bool QZListBoxAccessible::selectRow(int row)
{
    // Rows out of range, and a list that selects nothing, refuse the request.
    if (row < 0 || row >= rowCount() || list()->selectionMode() == QAbstractItemView::NoSelection)
        return false;
    if (list()->selectionMode() == QAbstractItemView::SingleSelection)
        list()->SetListIndex(row);
    else
        list()->selectionModel()->select(list()->model()->index(row, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
}

bool QZListBoxAccessible::unselectRow(int row)
{
    // A row that is not selected, or is out of range, reports failure and changes nothing.
    if (!isRowSelected(row))
        return false;
    list()->selectionModel()->select(list()->model()->index(row, 0),
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

void QZListBoxAccessible::modelChange(QAccessibleTableModelChangeEvent* event)
{
    // A row's object stands for an index. Rows read their list afresh, so a changed row keeps
    // its object; where rows came or went, the objects from there on would now stand for other
    // rows, and a screen reader that still holds them would tell of the wrong row: they go, and
    // the rows get new ones when next asked for.
    int first = rowCount();
    switch (event->modelChangeType()) {
    case QAccessibleTableModelChangeEvent::ModelReset:
        first = 0;
        break;
    case QAccessibleTableModelChangeEvent::RowsInserted:
    case QAccessibleTableModelChangeEvent::RowsRemoved:
        // For example, with 10 rows and rows removed from 4, the objects for 0 to 3 stay, and 4 on
        // are dropped and made again when asked for.
        first = std::max(0, event->firstRow());
        break;
    default:
        break;
    }
    for (auto it = mChildren.begin(); it != mChildren.end();) {
        if (it.key() >= first) {
            QAccessible::deleteAccessibleInterface(it.value());
            // erase returns the next entry, so the loop goes on without stepping past it.
            it = mChildren.erase(it);
        } else {
            ++it;
        }
    }
}
