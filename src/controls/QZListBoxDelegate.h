// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QPointer>
#include <QStyledItemDelegate>

class QLineEdit;
class QZListBox;

// Paints the cells of a QZListBox (offering each to the list's paint events first) and hosts
// its in-place editor, whose keys the list sees before the delegate's own handling does.
class QZListBoxDelegate : public QStyledItemDelegate {
public:
    explicit QZListBoxDelegate(QZListBox* list);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Ticks are the list's own mouse handling; keys never tick.
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                     const QModelIndex&) override
    {
        return false;
    }

    // The cell's check box and text area within option.rect (a row rectangle).
    QRect checkRect(const QStyleOptionViewItem& option, const QModelIndex& index, int column) const;
    QRect textRect(const QStyleOptionViewItem& option, const QModelIndex& index, int column) const;

    // The open editor, null when none.
    mutable QPointer<QLineEdit> mEditor;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // The style option of one cell: its rectangle, text and check box.
    QStyleOptionViewItem cellOption(const QStyleOptionViewItem& option, const QModelIndex& index,
                                    int column) const;
    static QStyle* styleOf(const QStyleOptionViewItem& option);

    QZListBox* mList;
};
