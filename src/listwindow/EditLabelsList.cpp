/*
 * Two-column table view over a QStandardItemModel whose behaviour comes from callbacks the owner
 * sets: cell painting, clicks, double-clicks, selection changes and the end of an edit. A delegate
 * draws each cell and makes a borderless QLineEdit editor, which it records in the list's mEditor.
 * EditCell opens that editor and EndEdit commits and closes it. closeEditor then calls CellAction
 * only if setModelData stored the typed text. Selection is a single whole row, and column 0 keeps
 * a fixed width while column 1 fills the rest of the viewport.
 */
#include "EditLabelsList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

class EditLabelsListDelegate : public QStyledItemDelegate {
public:
    explicit EditLabelsListDelegate(EditLabelsList* list)
        : QStyledItemDelegate(list)
        , mList(list)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // The painter is moved to the cell's top-left and clipped to the cell, so callbacks draw
        // in cell-local coordinates from (0, 0).
        const int row = index.row();
        const int column = index.column();
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        // The selection fill comes before the callbacks, so a background callback can paint over
        // it.
        if (selected)
            painter->fillRect(option.rect, option.palette.color(QPalette::Highlight));
        painter->translate(option.rect.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
        // The background callback's return value is ignored.
        if (mList->CellBackgroundPaint)
            mList->CellBackgroundPaint(*painter, row, column);
        bool textPainted = false;
        if (mList->CellTextPaint)
            textPainted = mList->CellTextPaint(*painter, row, column, 2, option.rect.height() - 4);
        if (!textPainted) {
            painter->setFont(option.font);
            painter->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                                     : QColor(Qt::black));
            // The fallback text is inset 2 pixels on each side: a 100-wide cell gives 96 pixels,
            // and the text is elided on the right.
            const QRect textRect(2, 0, option.rect.width() - 4, option.rect.height());
            const QString text = option.fontMetrics.elidedText(
                index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width());
            painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override
    {
        // The editor is kept in mEditor, so that EndEdit, ActiveCell and this delegate's event
        // filter can find the open editor.
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        mList->mEditor = editor;
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // The flag tells closeEditor that the edit ended with the text stored, which is what
            // lets CellAction run.
            model->setData(index, line->text(), Qt::DisplayRole);
            mList->mCommitted = true;
        }
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Return and Enter end the edit only: they must not reach the window's default button.
        if (event->type() == QEvent::KeyPress && object == mList->mEditor) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // EndEdit commits before closing, so the typed text is kept and CellAction
                // follows.
                mList->EndEdit();
                return true;
            }
        }
        // Other events keep the base delegate's handling, such as Escape and losing focus.
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    EditLabelsList* mList;
};

EditLabelsList::EditLabelsList(QWidget* parent)
    : QTableView(parent)
    , mModel(new QStandardItemModel(0, 2, this))
{
    // The model starts with no rows and two columns.
    setModel(mModel);
    setItemDelegate(new EditLabelsListDelegate(this));
    horizontalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt opens no editor on a click or key; editing happens only through EditCell.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab leaves the list instead of moving from cell to cell.
    setTabKeyNavigation(false);
    setWordWrap(false);
}

int EditLabelsList::ListCount() const
{
    return mModel->rowCount();
}

int EditLabelsList::ListIndex() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    // With single selection there is at most one selected row; -1 means none.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void EditLabelsList::SetListIndex(int row)
{
    // An out-of-range row, such as -1, clears the selection instead.
    if (row < 0 || row >= ListCount()) {
        clearSelection();
        return;
    }
    selectRow(row);
}

bool EditLabelsList::Selected(int row) const
{
    // The row check makes Selected(-1) false even when nothing is selected and ListIndex is also
    // -1.
    return ListIndex() == row && row >= 0;
}

void EditLabelsList::AddRow(const QString& text)
{
    // The row is appended at the end and only column 0 gets the text. mLastIndex records it so
    // that the caller can tag the new row.
    const int row = mModel->rowCount();
    mModel->insertRow(row);
    mModel->setData(mModel->index(row, 0), text);
    // The new row gets the default height that SetDefaultRowHeight sets.
    verticalHeader()->resizeSection(row, verticalHeader()->defaultSectionSize());
    mLastIndex = row;
}

void EditLabelsList::RemoveRow(int row)
{
    if (row < 0 || row >= ListCount())
        return;
    mModel->removeRow(row);
}

QString EditLabelsList::Cell(int row, int column) const
{
    // Text is read from the display role; tags live apart from it, in Qt::UserRole.
    return mModel->data(mModel->index(row, column)).toString();
}

void EditLabelsList::SetCell(int row, int column, const QString& text)
{
    mModel->setData(mModel->index(row, column), text);
}

QVariant EditLabelsList::CellTag(int row, int column) const
{
    return mModel->data(mModel->index(row, column), Qt::UserRole);
}

void EditLabelsList::SetCellTag(int row, int column, const QVariant& tag)
{
    mModel->setData(mModel->index(row, column), tag, Qt::UserRole);
}

void EditLabelsList::EditCell(int row, int column)
{
    if (row < 0 || row >= ListCount())
        return;
    // Any open editor is committed and closed first, which may run CellAction for its cell. Only
    // then are the new row and column recorded, because closeEditor resets them.
    EndEdit();
    const QModelIndex index = mModel->index(row, column);
    scrollTo(index);
    mEditRow = row;
    mEditColumn = column;
    mCommitted = false;
    // AllEditTriggers gets past NoEditTriggers. createEditor sets mEditor during this call, so the
    // editor can take focus right after.
    edit(index, QAbstractItemView::AllEditTriggers, nullptr);
    if (mEditor)
        mEditor->setFocus();
}

QLineEdit* EditLabelsList::ActiveCell() const
{
    return mEditor;
}

void EditLabelsList::EndEdit()
{
    // The pointer is copied because closeEditor clears mEditor.
    if (QLineEdit* open = mEditor) {
        commitData(open);
        closeEditor(open, QAbstractItemDelegate::NoHint);
    }
}

void EditLabelsList::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The base class closes the editor first; an editor other than the list's own changes nothing
    // more.
    QTableView::closeEditor(editor, hint);
    if (editor != mEditor)
        return;
    mEditor = nullptr;
    // The edit's row, column and flag are taken and reset before CellAction, so a callback that
    // opens a new edit starts from a clean state.
    const int row = mEditRow;
    const int column = mEditColumn;
    const bool committed = mCommitted;
    mEditRow = mEditColumn = -1;
    mCommitted = false;
    // The row is checked again because rows may have been removed while the editor was open.
    if (committed && CellAction && row >= 0 && row < ListCount())
        CellAction(row, column);
}

void EditLabelsList::InvalidateCell(int row, int column)
{
    // A negative row or column repaints the whole viewport.
    if (row < 0 || column < 0) {
        viewport()->update();
        return;
    }
    update(mModel->index(row, column));
}

void EditLabelsList::SetColumnWidths(const QString& widths)
{
    // Only the first comma-separated field is used: "30, 0" gives 30, and text that is not a
    // number gives 0. Column 1 always takes the rest.
    mFixedColumn = widths.section(QLatin1Char(','), 0, 0).trimmed().toInt();
    applyColumnWidths();
}

void EditLabelsList::SetDefaultRowHeight(int height)
{
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // With a minimum of 1, a row height smaller than Qt's default minimum still holds.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(height);
}

QRect EditLabelsList::CellRect(int row, int column) const
{
    return visualRect(mModel->index(row, column));
}

void EditLabelsList::applyColumnWidths()
{
    setColumnWidth(0, mFixedColumn);
    // A viewport 260 wide with a fixed column of 24 gives column 1 a width of 236. The width never
    // goes below 0.
    setColumnWidth(1, qMax(0, viewport()->width() - mFixedColumn));
}

void EditLabelsList::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Applied again on every resize, so column 1 keeps filling the viewport.
    applyColumnWidths();
}

void EditLabelsList::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // CellClick gets coordinates within the cell: a press at (30, 45) in a cell at (24, 40) gives
    // (6, 5). A true return takes the press, so the base class never sees it and the selection
    // stays as it was.
    if (index.isValid() && event->button() == Qt::LeftButton && CellClick) {
        const QRect cell = visualRect(index);
        if (CellClick(index.row(), index.column(), pos.x() - cell.left(), pos.y() - cell.top())) {
            event->accept();
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void EditLabelsList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class handles the double-click first. DoubleClick is then called without a
    // position.
    QTableView::mouseDoubleClickEvent(event);
    if (DoubleClick)
        DoubleClick();
}

void EditLabelsList::selectionChanged(const QItemSelection& selected,
                                      const QItemSelection& deselected)
{
    // Change is called after the base class, so ListIndex already shows the new selection. This
    // includes changes made by SetListIndex.
    QTableView::selectionChanged(selected, deselected);
    if (Change)
        Change();
}
