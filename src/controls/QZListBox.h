// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QAbstractItemView>
#include <QAccessible>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QPainter;
class QZListBoxDelegate;
class QZListBoxModel;

// One cell of a list box row.
struct QZListBoxCell {
    QString text;
    bool hasCheckBox = false;
    bool checked = false;
    // The text is not kept here: the list box asks for it (Event_CellText) when it is shown or
    // read, so that a long list holds no copy of what its owner has anyway.
    bool textAsked = false;
};

// One row: a cell per column and the owner's tag for the row. A row whose only cell shows a
// text asked for (or none) keeps just its tag and that cell's marks; its cells are made when
// one gets a text of its own or the list has more columns. A long list of one-column rows,
// as the to-do list is, then holds little more than a tag per row.
struct QZListBoxRow {
    QVariant tag;

    // The cell in the column, made (with every column before it) when not yet made.
    QZListBoxCell& cell(int column)
    {
        if (!cells)
            makeCells(column + 1);
        else if (size_t(column) >= cells->size())
            cells->resize(size_t(column) + 1);
        return (*cells)[size_t(column)];
    }
    // The cell in the column as it stands; a column not made is empty.
    QZListBoxCell cell(int column) const
    {
        if (cells)
            return size_t(column) < cells->size() ? (*cells)[size_t(column)] : QZListBoxCell();
        QZListBoxCell plain;
        if (column == 0) {
            plain.hasCheckBox = hasCheckBox;
            plain.checked = checked;
            plain.textAsked = textAsked;
        }
        return plain;
    }
    // Column 0's marks, cheap to set on a row whose cells are not made.
    void setMarks(bool withCheckBox, bool isChecked, bool isTextAsked)
    {
        if (cells) {
            QZListBoxCell& first = (*cells)[0];
            first.hasCheckBox = withCheckBox;
            first.checked = isChecked;
            first.textAsked = isTextAsked;
            return;
        }
        hasCheckBox = withCheckBox;
        checked = isChecked;
        textAsked = isTextAsked;
    }
    void setColumnCount(int count)
    {
        count = std::max(count, 1);
        if (count > 1)
            cell(count - 1);
        if (cells)
            cells->resize(size_t(count));
    }

private:
    void makeCells(int count)
    {
        cells = std::make_unique<std::vector<QZListBoxCell>>(size_t(std::max(count, 1)));
        QZListBoxCell& first = (*cells)[0];
        first.hasCheckBox = hasCheckBox;
        first.checked = checked;
        first.textAsked = textAsked;
    }

    std::unique_ptr<std::vector<QZListBoxCell>> cells;
    // Column 0's marks while cells is not made.
    bool hasCheckBox = false;
    bool checked = false;
    bool textAsked = false;
};

// The list box every window shares: rows of cells in one or more columns, a check box per cell
// where asked for, a tag per row, in-place editing of one cell at a time, and painting that
// the owner may take over cell by cell. Rows are laid out from the top, all DefaultRowHeight()
// high; columns side by side across the width. Since every row has the same height, a row's
// place is worked out from its index: adding, removing or moving rows lays nothing out again,
// however long the list. The scroll bar counts rows.
//
// Events go to the owner through the std::function members below (unset: the default answer,
// false); a subclass handles them by overriding the matching Event_ method and may pass them
// on to the owner by calling the base's.
class QZListBox : public QAbstractItemView {
    Q_OBJECT
public:
    explicit QZListBox(QWidget* parent = nullptr);
    ~QZListBox() override;

    // --- columns
    int ColumnCount() const { return mColumnCount; }
    // At least one; every row gets or loses cells to match.
    void SetColumnCount(int count);
    // Widths in pixels, one per column; a width of 0 or less shares what the others leave.
    // Without widths every column shares the whole width.
    void SetColumnWidths(const QList<int>& widths);
    // The column under x (viewport coordinates), -1 outside every column.
    int ColumnAt(int x) const;

    // --- rows
    int ListCount() const;
    // Appends a row whose cells show texts (missing ones empty); LastIndex becomes its index.
    void AddRow(const QStringList& texts);
    void AddRow(const QString& text) { AddRow(QStringList{text}); }
    // Replaces every row at once (one reset: cheap for many rows; no Change is raised);
    // LastIndex becomes the last row.
    void SetRows(std::vector<QZListBoxRow> rows);
    void RemoveRow(int row);
    void DeleteAllRows() { SetRows({}); }
    // Removes the rows from first to last (inclusive) in one step.
    void RemoveRows(int first, int last);
    // Moves row from so that it ends at index to.
    void MoveRow(int from, int to);
    // The row last added; -1 for none.
    int LastIndex() const { return mLastIndex; }

    // --- cells and tags (rows or columns out of range: empty answers, no change)
    QString Cell(int row, int column = 0) const;
    // What the cell shows, sizes and announces: the start of its text, at most
    // ShownText::kRowChars characters however long the text. Read once per cell while the
    // list paints.
    QString ShownCell(int row, int column = 0) const;
    void SetCell(int row, int column, const QString& text);
    // The cell drops a text of its own and shows its owner's again (Event_CellText).
    void AskCellText(int row, int column);
    bool CellHasCheckBox(int row, int column = 0) const;
    void SetCellHasCheckBox(int row, int column, bool hasCheckBox);
    // Setting a check mark in code raises no CellAction; only the user's click does.
    bool CellCheck(int row, int column = 0) const;
    void SetCellCheck(int row, int column, bool checked);
    // The owner's record for the row (one per row is all any window needs).
    QVariant RowTag(int row) const;
    void SetRowTag(int row, const QVariant& tag);

    // --- selection
    // Selected row, -1 for none.
    int ListIndex() const;
    // Selects the row alone; -1 (or out of range) clears the selection.
    void SetListIndex(int row);
    bool Selected(int row) const;
    int SelCount() const;

    // --- in-place editing
    // Opens the editor on the cell (an open one is committed first).
    void EditCell(int row, int column = 0);
    // The open editor's text field (text, selection), null when none is open.
    QLineEdit* ActiveCell() const;
    bool IsEditing() const { return ActiveCell() != nullptr; }
    // Ends an open edit as a click elsewhere does: its text is committed (CellAction follows).
    void EndEdit();

    // --- drawing
    int DefaultRowHeight() const { return mRowHeight; }
    void SetDefaultRowHeight(int height);
    // Redraws one cell; column -1 the whole row; -1, -1 every cell.
    void InvalidateCell(int row, int column);
    // The top visible row; setting it scrolls that row to the top.
    int ScrollPosition() const;
    void SetScrollPosition(int row);
    // The cell's rectangle in viewport coordinates; empty when out of range.
    QRect CellRect(int row, int column) const;
    // Where the cell's check box is drawn (viewport coordinates); empty without one.
    QRect CheckBoxRect(int row, int column) const;
    // The least row height that shows a check box whole.
    int CheckBoxRowHeight() const;
    // Whether a frame around the rows shows while the list has the keyboard (it does unless
    // the list marks the keyboard's place itself).
    bool FocusFrame() const { return mFocusFrame; }
    void SetFocusFrame(bool shown);
    // Alternating row colours: QAbstractItemView::setAlternatingRowColors.

    // The view's geometry, from the row index and the row height.
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

    // What a screen reader reads for the row: the texts of its cells that are not empty,
    // unless a subclass says more.
    virtual QString AccessibleText(int row) const;
    // What a screen reader adds about the row; nothing unless a subclass says.
    virtual QString AccessibleDescription(int) const { return QString(); }
    // A screen reader's "toggle" of a row with a check box: ticks or unticks it as a click on
    // the box does.
    virtual void AccessibleToggle(int row);
    // What a screen reader calls the field that edits a cell ("Label name"); empty: nothing.
    QString EditorAccessibleName;
    // Tells a screen reader that a row's text changed (a rename ended): it reads the new name.
    void AnnounceRowName(int row);
    // Tells a screen reader that the row is selected, and has the keyboard while the list has
    // it, as a selection by SetListIndex does: for a row selected again quietly.
    void AnnounceSelectedRow(int row);

    // --- events
    // A left press in a cell (x, y within the cell); true: dealt with (no selection, no tick).
    std::function<bool(int row, int column, int x, int y)> CellClick;
    // The paint events draw in cell coordinates: g's origin is the cell's top-left corner.
    // The background of a cell (cell: 0, 0, its width and height), also raised for the empty
    // rows below the last row (row >= ListCount()); true: the handler painted it.
    std::function<bool(QPainter& g, int row, int column, const QRect& cell)> CellBackgroundPaint;
    // The text of a cell, after its background and check box: g is clipped to the text area
    // (right of the check box, full cell height) and has the list's font; true: the handler
    // painted it.
    std::function<bool(QPainter& g, int row, int column, const QRect& textArea)> CellTextPaint;
    // An edit of the cell ended with its text stored, or the user ticked its check box. True
    // tells a subclass that the owner dealt with it.
    std::function<bool(int row, int column)> CellAction;
    // The selection changed.
    std::function<void()> Change;
    // The user double-clicked in the list (with the left button).
    std::function<void()> DoubleClick;
    // What a screen reader hears of a row whose cells hold no text (a picture); unset, the
    // cells' texts.
    std::function<QString(int row)> RowAccessibleText;

protected:
    // The text of a cell marked textAsked; by default empty.
    virtual QString Event_CellText(int row, int column) const;
    // Its first maxChars characters; by default cut from Event_CellText. A subclass whose
    // texts may be long reads no more of them.
    virtual QString Event_CellShownText(int row, int column, qsizetype maxChars) const;
    virtual bool Event_CellClick(int row, int column, int x, int y);
    virtual bool Event_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    virtual bool Event_CellTextPaint(QPainter& g, int row, int column, const QRect& textArea);
    // fromEdit tells a committed edit from a tick.
    virtual bool Event_CellAction(int row, int column, bool fromEdit);
    virtual void Event_Change();
    virtual void Event_DoubleClick();
    // A key typed into the open editor; true: taken. By default Return, Enter and Tab commit
    // the edit and Escape abandons it.
    virtual bool Event_CellKeyDown(int row, int column, QKeyEvent* event);

    // Closes the editor with its text stored (CellAction follows) or abandoned (nothing follows).
    void CommitEdit(QWidget* editor);
    void CancelEdit(QWidget* editor);
    // The row under pos (viewport coordinates), -1 for none.
    int RowAt(const QPoint& pos) const;
    bool IsOnCheckBox(int row, int column, const QPoint& pos) const;
    // Whether the last left press began on a check box.
    bool PressedOnCheckBox() const { return mPressCheckRow >= 0; }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class QZListBoxDelegate;

    // The column's part of a row rectangle.
    QRect cellRectIn(const QRect& rowRect, int column) const;
    // Selection colour, else the alternating colour where asked for, else the base colour.
    void paintDefaultBackground(QPainter& g, int row, const QRect& cell, bool selected) const;
    void noteTextCommitted(int row, int column, const QString& text);
    bool cellInRange(int row, int column) const;
    // Rows wholly shown in the viewport, at least one.
    int rowsInView() const;
    // The rows changed in number or place: the scroll range follows, and everything is redrawn.
    void rowsChanged();
    // Changes a cell in place and redraws its row; nothing for a cell out of range.
    void changeCell(int row, int column, const std::function<void(QZListBoxCell&)>& change);
    // Tells a screen reader about the row's accessible object (its child index in the list).
    void noticeRow(int row, QAccessible::Event type);
    // The same for each row from first to last; a long run (a whole list going) says nothing
    // row by row, which no one could follow anyway.
    void noticeRows(int first, int last, QAccessible::Event type);
    void noticeSelection(const QItemSelection& selection, QAccessible::Event type);

    QZListBoxModel* mModel = nullptr;
    QZListBoxDelegate* mDelegate = nullptr;
    int mColumnCount = 1;
    QList<int> mColumnWidths;
    int mRowHeight = 16;
    int mLastIndex = -1;
    bool mFocusFrame = true;

    int mEditRow = -1; // the cell being edited
    int mEditColumn = 0;
    int mCommittedRow = -1; // set by a commit, acted on once the editor closed
    int mCommittedColumn = 0;

    int mPressCheckRow = -1; // the check box under the last left press
    int mPressCheckColumn = 0;

    // While painting, the cell ShownCell read last, for the paint's other steps.
    bool mPainting = false;
    mutable int mShownRow = -1;
    mutable int mShownColumn = -1;
    mutable QString mShownText;
};
