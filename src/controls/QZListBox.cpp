// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZListBox.h"

#include "QZFocusFrame.h"
#include "QZListBoxAccessible.h"
#include "QZListBoxDelegate.h"
#include "QZListBoxModel.h"
#include "framework/AccessibleNotice.h"

#include "framework/ShownText.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

QZListBox::QZListBox(QWidget* parent)
    : QAbstractItemView(parent), mModel(new QZListBoxModel(this)),
      mDelegate(new QZListBoxDelegate(this))
{
    setModel(mModel);
    setItemDelegate(mDelegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The editor opens through EditCell only.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll range and the row layout are computed from ListCount and mRowHeight, so every
    // change in how many rows there are, or in their order, redoes both.
    connect(mModel, &QAbstractItemModel::rowsInserted, this, [this] { rowsChanged(); });
    connect(mModel, &QAbstractItemModel::rowsRemoved, this, [this] { rowsChanged(); });
    connect(mModel, &QAbstractItemModel::rowsMoved, this, [this] { rowsChanged(); });
    connect(mModel, &QAbstractItemModel::modelReset, this, [this] { rowsChanged(); });
    // A screen reader hears rows come and go: a new row once it is there, a row going while it
    // still is.
    connect(mModel, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                // Announced after insertion, when the new rows pass noticeRow's range check.
                noticeRows(first, last, QAccessible::ObjectCreated);
            });
    connect(mModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                // Announced before removal: afterwards the removed row numbers could fail
                // noticeRow's range check or name other rows.
                noticeRows(first, last, QAccessible::ObjectDestroyed);
            });
    QZListBoxAccessible::InstallFactory();
}

QZListBox::~QZListBox() = default;

QString QZListBox::AccessibleText(int row) const
{
    // A RowAccessibleText callback, when set, replaces the joined cell texts entirely.
    if (RowAccessibleText)
        return RowAccessibleText(row);
    // A column may hold only a picture (a colour swatch): the row is named by the others.
    QStringList texts;
    // Empty cells are skipped: cells "Red", "" and "Label" give "Red, Label".
    for (int column = 0; column < mColumnCount; ++column) {
        const QString text = ShownCell(row, column);
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts.join(QStringLiteral(", "));
}

void QZListBox::AccessibleToggle(int row)
{
    // Only column 0's check box counts as the row's toggle. Event_CellAction gets false because
    // this is no edit commit; closeEditor passes true.
    if (!CellHasCheckBox(row, 0))
        return;
    // SetCellCheck sends the StateChanged notice for the tick.
    SetCellCheck(row, 0, !CellCheck(row, 0));
    Event_CellAction(row, 0, false);
}

void QZListBox::AnnounceRowName(int row)
{
    noticeRow(row, QAccessible::NameChanged);
}

void QZListBox::AnnounceSelectedRow(int row)
{
    noticeRow(row, QAccessible::SelectionAdd);
    // The row is also reported as focused, but only while the list has the keyboard.
    if (hasFocus())
        noticeRow(row, QAccessible::Focus);
}

void QZListBox::noticeRow(int row, QAccessible::Event type)
{
    // Rows out of range are dropped silently, and nothing is built while AccessibleNotice reports
    // that no one is listening.
    if (row < 0 || row >= ListCount() || !AccessibleNotice::Listening())
        return;
    // As Qt's own views do: the list with the row's child index, which the list's accessible
    // interface maps to the row's object.
    if (type == QAccessible::StateChanged) {
        // The state given to the event marks which state changed (checked); it does not carry the
        // new value.
        QAccessible::State ticked;
        ticked.checked = true;
        QAccessibleStateChangeEvent event(this, ticked);
        event.setChild(row);
        AccessibleNotice::Send(&event);
    } else {
        QAccessibleEvent event(this, type);
        event.setChild(row);
        AccessibleNotice::Send(&event);
    }
}

void QZListBox::noticeRows(int first, int last, QAccessible::Event type)
{
    constexpr int kMostRowNotices = 32;
    // Large batches stay silent: rows 0 to 31 send 32 notices, while rows 0 to 32 (last - first =
    // 32) send none.
    if (last - first >= kMostRowNotices)
        return;
    for (int row = first; row <= last; ++row)
        noticeRow(row, type);
}

void QZListBox::noticeSelection(const QItemSelection& selection, QAccessible::Event type)
{
    for (const QItemSelectionRange& range : selection) {
        // Ranges that belong to another model are skipped.
        if (range.isValid() && range.model() == mModel)
            noticeRows(range.top(), range.bottom(), type);
    }
}

// --- columns ----------------------------------------------------------------------------------

void QZListBox::SetColumnCount(int count)
{
    // There is always at least one column; each stored row is resized to the new count.
    count = std::max(1, count);
    if (count == mColumnCount)
        return;
    mColumnCount = count;
    for (int i = 0; i < mModel->count(); ++i)
        mModel->editRow(i).setColumnCount(count);
    viewport()->update();
}

void QZListBox::SetColumnWidths(const QList<int>& widths)
{
    // A missing width, or one of zero or less, makes that column share the space left over.
    mColumnWidths = widths;
    viewport()->update();
}

QRect QZListBox::cellRectIn(const QRect& rowRect, int column) const
{
    if (column < 0 || column >= mColumnCount)
        return {};
    // Fixed widths first; the columns without one share what is left.
    int fixed = 0;
    int shared = 0;
    for (int c = 0; c < mColumnCount; ++c) {
        const int w = c < mColumnWidths.size() ? mColumnWidths[c] : 0;
        if (w > 0)
            fixed += w;
        else
            ++shared;
    }
    // When the fixed widths exceed the row, rest is 0: the sharing columns get no width and the
    // fixed ones run past the row's right edge.
    const int rest = std::max(0, rowRect.width() - fixed);
    int x = rowRect.left();
    int sharedSeen = 0;
    // There is no end test because column was checked against mColumnCount above, so the loop
    // returns at c == column. The division by shared only happens for a sharing column, when
    // shared is at least 1.
    for (int c = 0;; ++c) {
        int w = c < mColumnWidths.size() ? mColumnWidths[c] : 0;
        if (w <= 0) {
            // The last sharing column takes the pixels that do not divide evenly.
            w = sharedSeen == shared - 1 ? rest - (rest / shared) * sharedSeen : rest / shared;
            ++sharedSeen;
        }
        if (c == column)
            return QRect(x, rowRect.top(), w, rowRect.height());
        x += w;
    }
}

int QZListBox::ColumnAt(int x) const
{
    // x is in viewport coordinates. The result is -1 left of the first column, or right of the
    // last one when fixed widths leave part of the row unused.
    const QRect row(0, 0, viewport()->width(), 1);
    for (int c = 0; c < mColumnCount; ++c) {
        const QRect cell = cellRectIn(row, c);
        if (x >= cell.left() && x <= cell.right())
            return c;
    }
    return -1;
}

QRect QZListBox::CellRect(int row, int column) const
{
    if (!cellInRange(row, column))
        return {};
    // The row's rectangle is already shifted by the scroll position, so the cell is in viewport
    // coordinates.
    return cellRectIn(visualRect(mModel->index(row)), column);
}

// --- rows -------------------------------------------------------------------------------------

int QZListBox::ListCount() const
{
    return mModel->count();
}

bool QZListBox::cellInRange(int row, int column) const
{
    return row >= 0 && row < mModel->count() && column >= 0 && column < mColumnCount;
}

void QZListBox::AddRow(const QStringList& texts)
{
    QZListBoxRow row;
    row.setColumnCount(mColumnCount);
    // Texts beyond the column count are dropped; columns without a text keep the row's default
    // cells.
    for (int c = 0; c < mColumnCount && c < texts.size(); ++c)
        row.cell(c).text = texts[c];
    mModel->appendRow(std::move(row));
    // mLastIndex follows the last row; it is -1 when the list is empty.
    mLastIndex = mModel->count() - 1;
}

void QZListBox::SetRows(std::vector<QZListBoxRow> rows)
{
    for (QZListBoxRow& row : rows)
        row.setColumnCount(mColumnCount);
    // The reset closes an open editor without a commit.
    mEditRow = -1;
    mCommittedRow = -1;
    mPressCheckRow = -1;
    mModel->resetRows(std::move(rows));
    mLastIndex = mModel->count() - 1;
}

void QZListBox::RemoveRow(int row)
{
    if (row < 0 || row >= mModel->count())
        return;
    mModel->removeRow(row);
    if (mLastIndex >= mModel->count())
        mLastIndex = mModel->count() - 1;
}

void QZListBox::RemoveRows(int first, int last)
{
    // The range is clamped to the rows that exist: RemoveRows(-3, 100) on 5 rows removes rows 0 to
    // 4.
    first = std::max(first, 0);
    last = std::min(last, mModel->count() - 1);
    if (first > last)
        return;
    // A press on a check box that moves with the rows no longer ticks anything.
    mPressCheckRow = -1;
    mModel->removeRows(first, last);
    if (mLastIndex >= mModel->count())
        mLastIndex = mModel->count() - 1;
}

void QZListBox::MoveRow(int from, int to)
{
    // Both positions must be existing rows; otherwise nothing moves.
    if (from < 0 || from >= mModel->count() || to < 0 || to >= mModel->count())
        return;
    mModel->moveRowTo(from, to);
}

// --- cells and tags ---------------------------------------------------------------------------

QString QZListBox::Cell(int row, int column) const
{
    if (!cellInRange(row, column))
        return QString();
    const QZListBoxCell& cell = mModel->row(row).cell(column);
    // An asked cell ignores its stored text and calls Event_CellText on every read.
    return cell.textAsked ? Event_CellText(row, column) : cell.text;
}

QString QZListBox::Event_CellText(int, int) const
{
    return QString();
}

QString QZListBox::ShownCell(int row, int column) const
{
    if (!cellInRange(row, column))
        return QString();
    // During a paint, the last cell asked for is cached, so repeated reads of the same cell within
    // one paint ask only once. The Painted guard in paintEvent sets mShownRow back to -1, which
    // empties the cache.
    if (mPainting && row == mShownRow && column == mShownColumn)
        return mShownText;
    const QZListBoxCell cell = mModel->row(row).cell(column);
    QString text = cell.textAsked ? Event_CellShownText(row, column, ShownText::kRowChars)
                                  : ShownText::Prefix(cell.text, ShownText::kRowChars);
    if (mPainting) {
        mShownRow = row;
        mShownColumn = column;
        mShownText = text;
    }
    return text;
}

QString QZListBox::Event_CellShownText(int row, int column, qsizetype maxChars) const
{
    // By default the full cell text is asked for and then cut to maxChars.
    return ShownText::Prefix(Event_CellText(row, column), maxChars);
}

void QZListBox::changeCell(int row, int column, const std::function<void(QZListBoxCell&)>& change)
{
    if (!cellInRange(row, column))
        return;
    change(mModel->editRow(row).cell(column));
    // Every change goes through here, so the model learns of the row's change after each cell
    // edit.
    mModel->rowChanged(row);
}

void QZListBox::SetCell(int row, int column, const QString& text)
{
    changeCell(row, column, [&](QZListBoxCell& cell) {
        cell.text = text;
        cell.textAsked = false;
    });
}

void QZListBox::AskCellText(int row, int column)
{
    changeCell(row, column, [](QZListBoxCell& cell) {
        // The stored text is cleared, since reads of an asked cell no longer use it.
        cell.text = QString();
        cell.textAsked = true;
    });
}

bool QZListBox::CellHasCheckBox(int row, int column) const
{
    return cellInRange(row, column) && mModel->row(row).cell(column).hasCheckBox;
}

void QZListBox::SetCellHasCheckBox(int row, int column, bool hasCheckBox)
{
    changeCell(row, column, [&](QZListBoxCell& cell) { cell.hasCheckBox = hasCheckBox; });
}

bool QZListBox::CellCheck(int row, int column) const
{
    return cellInRange(row, column) && mModel->row(row).cell(column).checked;
}

void QZListBox::SetCellCheck(int row, int column, bool checked)
{
    // Worked out before the change: only column 0 with a check box whose value really flips
    // counts, so setting the same value again sends no notice.
    const bool ticked = column == 0 && CellHasCheckBox(row, 0) && CellCheck(row, 0) != checked;
    changeCell(row, column, [&](QZListBoxCell& cell) { cell.checked = checked; });
    // The row's check box is the row's checked state: a screen reader hears every tick, by a
    // click, a key or its own toggle.
    if (ticked)
        noticeRow(row, QAccessible::StateChanged);
}

QVariant QZListBox::RowTag(int row) const
{
    // A row out of range gives an empty QVariant.
    return row >= 0 && row < mModel->count() ? mModel->row(row).tag : QVariant();
}

void QZListBox::SetRowTag(int row, const QVariant& tag)
{
    // Only the tag is stored; rowChanged is not called, so nothing is repainted or signalled.
    if (row >= 0 && row < mModel->count())
        mModel->editRow(row).tag = tag;
}

// --- selection --------------------------------------------------------------------------------

int QZListBox::ListIndex() const
{
    const QModelIndexList sel = selectionModel()->selectedIndexes();
    // The list selects single rows, so the first selected index is the row; -1 means nothing is
    // selected.
    return sel.isEmpty() ? -1 : sel.first().row();
}

void QZListBox::SetListIndex(int row)
{
    // A row out of range, such as -1, clears the selection.
    if (row < 0 || row >= ListCount()) {
        selectionModel()->clear();
        return;
    }
    // Also makes the row current, so keyboard moves start from it.
    selectionModel()->setCurrentIndex(mModel->index(row), QItemSelectionModel::ClearAndSelect);
}

bool QZListBox::Selected(int row) const
{
    return row >= 0 && row < ListCount() && selectionModel()->isSelected(mModel->index(row));
}

int QZListBox::SelCount() const
{
    return int(selectionModel()->selectedIndexes().size());
}

void QZListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // The base class runs first, then removals are announced before additions, and Event_Change
    // comes last.
    QAbstractItemView::selectionChanged(selected, deselected);
    // The view keeps its rows itself, so Qt's views' notices are ours to send.
    noticeSelection(deselected, QAccessible::SelectionRemove);
    noticeSelection(selected, QAccessible::SelectionAdd);
    Event_Change();
}

void QZListBox::focusInEvent(QFocusEvent* event)
{
    QAbstractItemView::focusInEvent(event);
    // The focus frame appears or goes with the focus, so the viewport is repainted.
    if (mFocusFrame)
        viewport()->update();
    // After Qt has told of the list itself taking the focus: the keyboard's row is what has it,
    // so a screen reader comes back to the row (after a tick, say, that clears the focus).
    if (AccessibleNotice::Listening()) {
        // Queued so that it runs after Qt's own focus notice for the list. By then the focus may
        // have gone, so it is checked again.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (hasFocus() && currentIndex().isValid())
                    noticeRow(currentIndex().row(), QAccessible::Focus);
            },
            Qt::QueuedConnection);
    }
}

void QZListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QAbstractItemView::currentChanged(current, previous);
    // The keyboard's row is the focused one while the list has the keyboard.
    if (current.isValid() && hasFocus())
        noticeRow(current.row(), QAccessible::Focus);
}

// --- editing ----------------------------------------------------------------------------------

void QZListBox::EditCell(int row, int column)
{
    if (!cellInRange(row, column))
        return;
    // One editor at a time: an open one is committed first (which may change the rows).
    EndEdit();
    // Checked again because committing the open editor runs Event_CellAction, whose handler may
    // have removed rows.
    if (!cellInRange(row, column))
        return;
    mEditRow = row;
    mEditColumn = column;
    // Clears any stale commit, so closeEditor reports only what this editor commits.
    mCommittedRow = -1;
    const QModelIndex index = mModel->index(row);
    scrollTo(index);
    // AllEditTriggers gets past the NoEditTriggers set in the constructor. When no editor opens,
    // the edit state is dropped again.
    if (!edit(index, QAbstractItemView::AllEditTriggers, nullptr)) {
        mEditRow = -1;
        return;
    }
    if (QWidget* editor = mDelegate->mEditor) {
        // Named before it takes the focus, so that a screen reader says the name with it.
        editor->setAccessibleName(EditorAccessibleName);
        editor->setFocus();
    }
}

QLineEdit* QZListBox::ActiveCell() const
{
    // The delegate's editor counts as the active cell only while an edit is in progress.
    return mEditRow >= 0 ? mDelegate->mEditor.data() : nullptr;
}

void QZListBox::EndEdit()
{
    if (QLineEdit* open = ActiveCell())
        CommitEdit(open);
}

void QZListBox::CommitEdit(QWidget* editor)
{
    // Commits before closing: closeEditor reads mCommittedRow, which noteTextCommitted sets when a
    // text is committed.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void QZListBox::CancelEdit(QWidget* editor)
{
    // Both fields are cleared before closing, so closeEditor fires no Event_CellAction for a
    // cancelled edit.
    mCommittedRow = -1;
    mEditRow = -1;
    closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void QZListBox::noteTextCommitted(int row, int column, const QString& text)
{
    if (!cellInRange(row, column))
        return;
    // SetCell also clears textAsked, so the typed text is what the cell shows from now on.
    SetCell(row, column, text);
    // Acted on once the editor has closed (closeEditor).
    mCommittedRow = row;
    mCommittedColumn = column;
}

void QZListBox::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QAbstractItemView::closeEditor(editor, hint);
    if (mDelegate->mEditor == editor)
        mDelegate->mEditor = nullptr;
    // Read and cleared before Event_CellAction runs, so a handler that calls EditCell starts from
    // a clean state.
    const int row = mCommittedRow;
    const int column = mCommittedColumn;
    const bool wasEdit = mEditRow >= 0;
    mCommittedRow = -1;
    mEditRow = -1;
    // The action fires only for a committed edit whose cell still exists.
    if (row >= 0 && wasEdit && cellInRange(row, column))
        Event_CellAction(row, column, true);
}

bool QZListBox::Event_CellKeyDown(int, int, QKeyEvent* event)
{
    QLineEdit* editor = ActiveCell();
    if (!editor)
        return false;
    // Return, Enter and Tab commit and Escape cancels; each hands the keyboard back to the list.
    // Any other key answers false and is left alone.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        CommitEdit(editor);
        setFocus();
        return true;
    case Qt::Key_Escape:
        CancelEdit(editor);
        setFocus();
        return true;
    default:
        return false;
    }
}

// --- mouse ------------------------------------------------------------------------------------

int QZListBox::RowAt(const QPoint& pos) const
{
    const QModelIndex i = indexAt(pos);
    return i.isValid() ? i.row() : -1;
}

QRect QZListBox::CheckBoxRect(int row, int column) const
{
    if (!CellHasCheckBox(row, column))
        return {};
    const QModelIndex index = mModel->index(row);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return mDelegate->checkRect(option, index, column);
}

int QZListBox::CheckBoxRowHeight() const
{
    // A pixel above and below the box.
    return style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this) + 2;
}

bool QZListBox::IsOnCheckBox(int row, int column, const QPoint& pos) const
{
    return CheckBoxRect(row, column).contains(pos);
}

void QZListBox::mousePressEvent(QMouseEvent* event)
{
    // Cleared on every press, so a stale press can never tick a box.
    mPressCheckRow = -1;
    const QPoint pos = event->position().toPoint();
    const int row = RowAt(pos);
    const int column = ColumnAt(pos.x());
    if (event->button() == Qt::LeftButton && row >= 0 && column >= 0) {
        const QRect cell = CellRect(row, column);
        // The handler gets coordinates inside the cell. Answering true takes the whole press: the
        // selection does not change and no tick follows.
        if (Event_CellClick(row, column, pos.x() - cell.left(), pos.y() - cell.top())) {
            event->accept();
            return;
        }
        // Only remembered here; the tick itself waits for the release.
        if (IsOnCheckBox(row, column, pos)) {
            mPressCheckRow = row;
            mPressCheckColumn = column;
        }
    }
    QAbstractItemView::mousePressEvent(event);
}

void QZListBox::mouseReleaseEvent(QMouseEvent* event)
{
    const int row = mPressCheckRow;
    const int column = mPressCheckColumn;
    // Cleared before the base class runs, so nothing it triggers can see the old press.
    mPressCheckRow = -1;
    QAbstractItemView::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    // A tick needs the press and the release on the same check box.
    if (event->button() == Qt::LeftButton && row >= 0 && RowAt(pos) == row
        && IsOnCheckBox(row, column, pos)) {
        SetCellCheck(row, column, !CellCheck(row, column));
        Event_CellAction(row, column, false);
    }
}

void QZListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QAbstractItemView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        Event_DoubleClick();
}

// --- drawing ----------------------------------------------------------------------------------

void QZListBox::SetDefaultRowHeight(int height)
{
    // Heights below 1 become 1, which also keeps the row divisions in the geometry code from
    // dividing by zero.
    height = std::max(1, height);
    // Laying out a long list again costs a walk over every row: only a new height needs it.
    if (height == mRowHeight)
        return;
    mRowHeight = height;
    rowsChanged();
}

void QZListBox::InvalidateCell(int row, int column)
{
    // (-1, -1) repaints everything; a row with column -1 repaints the whole row; a row out of
    // range is ignored.
    if (row < 0 && column < 0) {
        viewport()->update();
    } else if (row >= 0 && row < ListCount()) {
        viewport()->update(column < 0 ? visualRect(mModel->index(row)) : CellRect(row, column));
    }
}

int QZListBox::ScrollPosition() const
{
    // The row under the viewport's top-left pixel, or 0 when there is none.
    return std::max(0, RowAt(QPoint(1, 1)));
}

void QZListBox::SetScrollPosition(int row)
{
    if (row >= 0 && row < ListCount())
        scrollTo(mModel->index(row), QAbstractItemView::PositionAtTop);
}

void QZListBox::paintDefaultBackground(QPainter& g, int row, const QRect& cell, bool selected) const
{
    const QPalette& p = palette();
    // Selection wins over alternate shading, which wins over the plain base colour.
    if (selected)
        g.fillRect(cell, p.brush(QPalette::Highlight));
    else if (alternatingRowColors() && (row & 1))
        g.fillRect(cell, p.brush(QPalette::AlternateBase));
    else
        g.fillRect(cell, p.brush(QPalette::Base));
}

void QZListBox::paintEvent(QPaintEvent* event)
{
    mPainting = true;
    // The guard's destructor ends painting mode and empties the ShownCell cache on every way out
    // of paintEvent.
    struct Painted {
        QZListBox* list;
        ~Painted()
        {
            list->mPainting = false;
            list->mShownRow = -1;
            list->mShownText.clear();
        }
    } painted{this};
    QPainter g(viewport());
    // Only the rows the exposed area crosses are asked for.
    const int count = ListCount();
    const QRect area = event->rect();
    const int offset = verticalOffset();
    // With 20-pixel rows and scroll value 2 (offset 40), an exposed area from y 0 to 99 covers
    // rows 2 to 6, or fewer when the list is shorter.
    const int first = std::max(0, (area.top() + offset) / mRowHeight);
    const int last = std::min(count - 1, (area.bottom() + offset) / mRowHeight);
    if (first <= last) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex current = currentIndex();
        // Focus on the viewport counts as the list's focus too.
        const bool focused = hasFocus() || viewport()->hasFocus();
        const bool active = isActiveWindow();
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = mModel->index(row);
            QStyleOptionViewItem o = option;
            o.rect = visualRect(index);
            if (selectionModel()->isSelected(index))
                o.state |= QStyle::State_Selected;
            if (focused && index == current)
                o.state |= QStyle::State_HasFocus;
            if (active)
                o.state |= QStyle::State_Active;
            else
                o.palette.setCurrentColorGroup(QPalette::Inactive);
            if (alternatingRowColors() && (row & 1))
                o.features |= QStyleOptionViewItem::Alternate;
            itemDelegate()->paint(&g, o, index);
        }
    }
    // The empty rows below the last row get their background too.
    int top = count > 0 ? visualRect(mModel->index(count - 1)).bottom() + 1 : 0;
    const int height = viewport()->height();
    const int width = viewport()->width();
    for (int row = count; top < height; ++row, top += mRowHeight) {
        const QRect rowRect(0, top, width, mRowHeight);
        for (int column = 0; column < mColumnCount; ++column) {
            const QRect cell = cellRectIn(rowRect, column);
            const QRect local(QPoint(0, 0), cell.size());
            g.save();
            // The painter is moved so that each cell is drawn from (0, 0).
            g.translate(cell.topLeft());
            if (!Event_CellBackgroundPaint(g, row, column, local))
                paintDefaultBackground(g, row, local, false);
            g.restore();
        }
    }
    // Over the rows, so that no row's background hides it.
    if (mFocusFrame && hasFocus())
        QZFocusFrame::Draw(g, viewport()->rect(), palette());
}

void QZListBox::SetFocusFrame(bool shown)
{
    mFocusFrame = shown;
    viewport()->update();
}

void QZListBox::focusOutEvent(QFocusEvent* event)
{
    QAbstractItemView::focusOutEvent(event);
    if (mFocusFrame)
        viewport()->update();
}

// --- geometry: every row DefaultRowHeight() high, the scroll bar counting rows ----------------

int QZListBox::rowsInView() const
{
    // At least 1, even when the viewport is shorter than one row, so page steps always move.
    return std::max(1, viewport()->height() / mRowHeight);
}

void QZListBox::rowsChanged()
{
    updateGeometries();
    viewport()->update();
}

void QZListBox::updateGeometries()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(1);
    bar->setPageStep(rowsInView());
    // The scroll value is the index of the top row: 100 rows with 10 in view give a range of 0 to
    // 90.
    bar->setRange(0, std::max(0, ListCount() - rowsInView()));
    // Rows are always as wide as the viewport, so there is never a horizontal scroll.
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

void QZListBox::scrollContentsBy(int, int)
{
    // The scroll bar moves in rows, not pixels: the rows are drawn again in their new places.
    updateEditorGeometries();
    viewport()->update();
}

int QZListBox::verticalOffset() const
{
    // A pixel offset derived from the top row: scroll value 3 with 20-pixel rows gives 60.
    return verticalScrollBar()->value() * mRowHeight;
}

QRect QZListBox::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != mModel || index.row() >= ListCount())
        return {};
    // Every row spans the viewport's width at mRowHeight; rows above the top row get negative y
    // values.
    return QRect(0, index.row() * mRowHeight - verticalOffset(), viewport()->width(), mRowHeight);
}

QModelIndex QZListBox::indexAt(const QPoint& point) const
{
    // A point beyond the last row also gives an invalid index.
    if (point.x() < 0 || point.x() >= viewport()->width() || point.y() < 0)
        return {};
    const int row = (point.y() + verticalOffset()) / mRowHeight;
    return row < ListCount() ? mModel->index(row) : QModelIndex();
}

void QZListBox::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != mModel)
        return;
    const int row = index.row();
    const int shown = rowsInView();
    QScrollBar* bar = verticalScrollBar();
    // EnsureVisible moves only when the row is out of view. PositionAtCenter for row 50 with 10
    // rows in view sets top to 45. The scroll bar keeps the value within its range.
    int top = bar->value();
    switch (hint) {
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - shown + 1;
        break;
    case PositionAtCenter:
        top = row - shown / 2;
        break;
    case EnsureVisible:
        if (row < top)
            top = row;
        else if (row >= top + shown)
            top = row - shown + 1;
        break;
    }
    bar->setValue(top);
}

QModelIndex QZListBox::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int count = ListCount();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return mModel->index(0);
    int row = current.row();
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= rowsInView();
        break;
    case MovePageDown:
        row += rowsInView();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    // Clamped to the rows that exist: PageDown from row 95 with 10 in view on 100 rows gives row
    // 99.
    return mModel->index(std::clamp(row, 0, count - 1));
}

void QZListBox::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const QRect r = rect.normalized();
    const int offset = verticalOffset();
    // The rectangle, in viewport pixels, is turned into rows; parts above the viewport's top are
    // clamped to 0.
    const int first = std::max(0, (std::max(0, r.top()) + offset) / mRowHeight);
    const int last = std::min(ListCount() - 1, (std::max(0, r.bottom()) + offset) / mRowHeight);
    QItemSelection selection;
    // A rectangle that misses every row still sends an empty selection, so a command that clears
    // still clears.
    if (first <= last && r.right() >= 0 && r.left() < viewport()->width())
        selection.select(mModel->index(first), mModel->index(last));
    selectionModel()->select(selection, command);
}

QRegion QZListBox::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.model() != mModel)
            continue;
        const QRect top = visualRect(mModel->index(range.top()));
        const QRect bottom = visualRect(mModel->index(range.bottom()));
        // Each range covers the band from its top row's rectangle to its bottom row's.
        region += top.united(bottom);
    }
    return region;
}

// --- events -----------------------------------------------------------------------------------

bool QZListBox::Event_CellClick(int row, int column, int x, int y)
{
    // The callbacks answer false while unset, so the default handling goes ahead.
    return CellClick && CellClick(row, column, x, y);
}

bool QZListBox::Event_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell)
{
    return CellBackgroundPaint && CellBackgroundPaint(g, row, column, cell);
}

bool QZListBox::Event_CellTextPaint(QPainter& g, int row, int column, const QRect& textArea)
{
    return CellTextPaint && CellTextPaint(g, row, column, textArea);
}

bool QZListBox::Event_CellAction(int row, int column, bool)
{
    // Whether the action came from an edit commit is not passed on to CellAction.
    return CellAction && CellAction(row, column);
}

void QZListBox::Event_Change()
{
    if (Change)
        Change();
}

void QZListBox::Event_DoubleClick()
{
    // Does nothing while DoubleClick is unset.
    if (DoubleClick)
        DoubleClick();
}
