/*
 * Declares the table-backed list: rows and cells addressed by index, a single line editor opened
 * by EditCell and ended by EndEdit, and callback members the owner assigns for painting, clicks
 * and changes.
 */
#pragma once
#include <QTableView>
#include <QVariant>
#include <functional>

class QLineEdit;
class QStandardItemModel;

// Stand-in list box for the label editor until the shared list box arrives.
class EditLabelsList : public QTableView {
    Q_OBJECT
public:
    explicit EditLabelsList(QWidget* parent = nullptr);

    int ListCount() const;
    int ListIndex() const;
    void SetListIndex(int row);
    // Row of the latest AddRow, or -1 before any row is added.
    int LastIndex() const { return mLastIndex; }
    bool Selected(int row) const;
    void AddRow(const QString& text);
    void RemoveRow(int row);
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    QVariant CellTag(int row, int column) const;
    void SetCellTag(int row, int column, const QVariant& tag);
    void EditCell(int row, int column);
    QLineEdit* ActiveCell() const;
    void EndEdit();
    void InvalidateCell(int row, int column);
    void SetColumnWidths(const QString& widths);
    void SetDefaultRowHeight(int height);
    QRect CellRect(int row, int column) const;

    std::function<void()> DoubleClick;
    // Called only when an edit ends with its text stored.
    std::function<void(int row, int column)> CellAction;
    // Gets coordinates within the cell; a true return takes the press.
    std::function<bool(int row, int column, int x, int y)> CellClick;
    // Called with 2 and the cell height minus 4 as x and y. A true return means the text was
    // drawn; false lets the list draw it.
    std::function<bool(QPainter& g, int row, int column, int x, int y)> CellTextPaint;
    // Its return value is ignored.
    std::function<bool(QPainter& g, int row, int column)> CellBackgroundPaint;
    std::function<void()> Change;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    // Typing letters never jumps to a row.
    void keyboardSearch(const QString&) override {}

private:
    // Friend so that the delegate can set mEditor and mCommitted and call EndEdit.
    friend class EditLabelsListDelegate;
    void applyColumnWidths();

    QStandardItemModel* mModel = nullptr;
    int mLastIndex = -1;
    // Width of column 0 until SetColumnWidths changes it.
    int mFixedColumn = 24;
    // Row and column of the open edit, -1 when no edit is open.
    int mEditRow = -1;
    int mEditColumn = -1;
    bool mCommitted = false;
    // Null whenever no editor is open.
    QLineEdit* mEditor = nullptr;
};
