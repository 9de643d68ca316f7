// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QAccessibleWidget>
#include <QHash>

class QZListBox;

// What a screen reader sees of a list box: a list of rows, one child per row, each named by
// its text (AccessibleText), described by AccessibleDescription, selected as the list shows it,
// checkable with its check box's state where the row has one, and ticked through its "toggle"
// action as a click on the box would. While a cell is edited, its editor (a text field) is the
// list's last child and, with the keyboard in it, the list's focused child.
class QZListBoxAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit QZListBoxAccessible(QZListBox* list);
    ~QZListBoxAccessible() override;

    // Makes Qt build this interface for every list box (once per application).
    static void InstallFactory();

    void* interface_cast(QAccessible::InterfaceType type) override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // QAccessibleTableInterface: one column, a row per list row.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int columnCount() const override { return 1; }
    int rowCount() const override;
    int selectedCellCount() const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    QString columnDescription(int) const override { return QString(); }
    QString rowDescription(int) const override { return QString(); }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // While a row just added is told of, the list counts only the children before it: Qt's
    // AT-SPI bridge (Qt 6.4) sends an added child's index as its parent's child count, and a
    // reader must hear the row's own index. -1 ends it.
    void SetRowBeingAdded(int row) { mRowBeingAdded = row; }

private:
    QZListBox* list() const;
    // The open editor's interface, null while no cell is edited.
    QAccessibleInterface* editor() const;
    void dropChildren();

    // The rows made so far, by index; Qt owns them through their registered ids.
    mutable QHash<int, QAccessible::Id> mChildren;
    int mRowBeingAdded = -1;
};
