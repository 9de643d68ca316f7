// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZListBoxDelegate.h"

#include "QZListBox.h"
#include "QZListBoxModel.h"

#include "framework/ContrastKit.h"
#include "framework/ShownText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

QZListBoxDelegate::QZListBoxDelegate(QZListBox* list) : QStyledItemDelegate(list), mList(list) {}

QStyle* QZListBoxDelegate::styleOf(const QStyleOptionViewItem& option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

QWidget* QZListBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setFont(mList->font());
    mEditor = editor;
    return editor;
}

// Only a QLineEdit is filled, and its text comes from the list's Cell at mEditColumn rather than
// from the index, because the model shows Qt column 0 alone.
void QZListBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(mList->Cell(index.row(), mList->mEditColumn));
}

// The model argument is unused: the new text goes to the list through noteTextCommitted, for the
// row and the column being edited.
void QZListBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                     const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    // The editor holds only the start of a text longer than its limit: left as it was, the
    // text stays whole.
    const QString whole = mList->Cell(index.row(), mList->mEditColumn);
    // For example, a 40-character text with maxLength 32 shows only its first 32 characters; if
    // the text is still exactly those 32, the whole 40 are committed. Any edit commits the
    // editor's text, and a text that fits is never cut.
    const bool cut = whole.size() > line->maxLength();
    const bool unchanged = cut && line->text() == whole.left(line->maxLength());
    mList->noteTextCommitted(index.row(), mList->mEditColumn, unchanged ? whole : line->text());
}

void QZListBoxDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    // The editor covers only the edited column's text area, so the cell's check box stays visible
    // beside it.
    editor->setGeometry(textRect(option, index, mList->mEditColumn));
}

// Every row gets the list's default height, whatever its content; the width is taken from the
// option as given.
QSize QZListBoxDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), mList->DefaultRowHeight());
}

QStyleOptionViewItem QZListBoxDelegate::cellOption(const QStyleOptionViewItem& option,
                                                   const QModelIndex& index, int column) const
{
    // initStyleOption fills in Qt's column-0 data. The rectangle is then narrowed from the row to
    // the one column, so each later call measures that cell only.
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.rect = mList->cellRectIn(option.rect, column);
    // The count guard keeps row() within the rows. A cell whose text was asked for, or is non-null
    // even if empty, still gets a text area.
    if (column > 0 && index.row() < mList->mModel->count()) {
        // Qt's model shows column 0; the other cells come from the row itself.
        const QZListBoxCell& cell = mList->mModel->row(index.row()).cell(column);
        opt.text = mList->ShownCell(index.row(), column);
        opt.features.setFlag(QStyleOptionViewItem::HasDisplay,
                             cell.textAsked || !cell.text.isNull());
        opt.features.setFlag(QStyleOptionViewItem::HasCheckIndicator, cell.hasCheckBox);
        opt.checkState = cell.checked ? Qt::Checked : Qt::Unchecked;
    }
    // The style measures the text it is given: only what can show of it.
    opt.text = ShownText::Prefix(opt.text, ShownText::CharsFor(opt.rect.width()));
    return opt;
}

QRect QZListBoxDelegate::checkRect(const QStyleOptionViewItem& option, const QModelIndex& index,
                                   int column) const
{
    // The indicator is placed from the cell's own option, so its check box feature and rectangle
    // decide where the style puts it.
    const QStyleOptionViewItem opt = cellOption(option, index, column);
    return styleOf(option)->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt,
                                           option.widget);
}

QRect QZListBoxDelegate::textRect(const QStyleOptionViewItem& option, const QModelIndex& index,
                                  int column) const
{
    QStyleOptionViewItem opt = cellOption(option, index, column);
    // No icon space is reserved. The height is then stretched to the whole cell, so the editor and
    // the text clip span the row height while the style decides the width.
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    QRect r = styleOf(option)->subElementRect(QStyle::SE_ItemViewItemText, &opt, option.widget);
    r.setTop(opt.rect.top());
    r.setBottom(opt.rect.bottom());
    return r;
}

void QZListBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const int row = index.row();
    // Rows outside the model paint nothing.
    if (row < 0 || row >= mList->mModel->count())
        return;
    const bool selected = option.state & QStyle::State_Selected;
    // Each column is painted in turn: background in cell-local coordinates, then the check box in
    // row coordinates, then the text.
    for (int column = 0; column < mList->ColumnCount(); ++column) {
        const QStyleOptionViewItem opt = cellOption(option, index, column);
        const QPoint origin = opt.rect.topLeft();
        painter->save();
        painter->translate(origin);
        const QRect cellArea(QPoint(0, 0), opt.rect.size());
        // A true return means the list painted the background itself. The area starts at (0,0)
        // because the painter was moved to the cell's top-left corner.
        if (!mList->Event_CellBackgroundPaint(*painter, row, column, cellArea))
            mList->paintDefaultBackground(*painter, row, cellArea, selected);
        // Restoring drops the translation, since checkRect is given in the option's coordinates.
        painter->restore();
        painter->save();

        const QZListBoxCell& cell = mList->mModel->row(row).cell(column);
        if (cell.hasCheckBox) {
            QStyleOptionViewItem copt(opt);
            copt.rect = checkRect(option, index, column);
            // Focus and selection are removed so the style draws a plain box; its state comes from
            // cell.checked alone.
            copt.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
            copt.state |= cell.checked ? QStyle::State_On : QStyle::State_Off;
            styleOf(option)->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &copt, painter,
                                           option.widget);
        }

        // The clip is set before the translation, so it stays on the text area. For example, a
        // cell at x=100 with its text from x=120 gets a local text rectangle starting at x=20.
        painter->setClipRect(textRect(option, index, column));
        painter->translate(origin);
        painter->setFont(mList->font());
        const QRect text = textRect(option, index, column).translated(-origin);
        if (!mList->Event_CellTextPaint(*painter, row, column, text)) {
            const QFontMetrics fm(mList->font());
            // The desktop's selection colours do not always read well together (white on
            // Fusion's blue is 3.7:1): a selected row's text is then black or white instead.
            painter->setPen(
                selected ? ContrastKit::ReadableOn(option.palette.color(QPalette::Highlight),
                                                   option.palette.color(QPalette::HighlightedText))
                         : option.palette.color(QPalette::Text));
            // The text is centred vertically. For example, a 20-pixel-high area with a 14-pixel
            // font and an ascent of 11 gives a baseline at top + 3 + 11.
            const int y = text.top() + (text.height() - fm.height()) / 2 + fm.ascent();
            // The text is inset by one pixel on each side and elided to the width minus 2.
            painter->drawText(
                QPoint(text.left() + 1, y),
                ShownText::Elided(fm, mList->ShownCell(row, column), text.width() - 2));
        }
        painter->restore();
    }
}

bool QZListBoxDelegate::eventFilter(QObject* object, QEvent* event)
{
    // The editor's key presses reach the list's Event_CellKeyDown first. A true return swallows
    // the key, so QStyledItemDelegate's own Tab, Enter and Escape handling does not run for it.
    if (event->type() == QEvent::KeyPress && qobject_cast<QWidget*>(object)
        && mList->Event_CellKeyDown(mList->mEditRow, mList->mEditColumn,
                                    static_cast<QKeyEvent*>(event)))
        return true;
    return QStyledItemDelegate::eventFilter(object, event);
}
