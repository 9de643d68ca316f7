// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "controls/QZListBox.h"
#include "document/HTMLTag.h"
#include "framework/MenuCommandTarget.h"
#include "listwindow/InfoWindowFollower.h"
#include "listwindow/RowDragReorder.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class QAction;
class QContextMenuEvent;
class QMenu;
class QZContextualMenu;
class RPreferences;
class InfoWindowLink;

// The to-do list of a main window: one check-box row per item record of the current view and
// a last "new item" row. It keeps no data of its own beyond rows that hold the very records;
// everything else comes from its owner through the events below. Each row is one cell (column
// 0) whose tag is the row's item record. Dragging rows and following the info window are
// left to the helpers it owns.
class ToDoListBox : public QZListBox, public MenuCommandTarget {
    Q_OBJECT
    friend class RowDragReorder;
    friend class InfoWindowFollower;

public:
    explicit ToDoListBox(QWidget* parent = nullptr);
    ~ToDoListBox() override;

    // Keys that start a new item when typed into the list (letter case ignored). The window
    // moves the focus to the list on the same keys.
    static const QString& StartTypingCharacters();
    static bool IsStartTypingCharacter(QChar c);
    static bool IsStartTypingKey(const QString& key);

    static constexpr int kDefaultFontSize = 18; // no preference stored
    static constexpr int kMenuDefaultFontSize = 13;
    static constexpr int kMinFontSize = 6;
    static constexpr int kMaxFontSize = 30;

    // Operations.
    void reload();
    // A reload that selects again the item that was selected, and scrolls it into view, when
    // the rows still show it: what follows the user's own commands.
    void reloadKeepingSelection();
    // While one lives, the list's reloads keep the selection as reloadKeepingSelection does
    // (for commands whose reload comes through other controls, such as the "Show:" field).
    class SelectionKept {
    public:
        explicit SelectionKept(ToDoListBox* list);
        ~SelectionKept();
        SelectionKept(const SelectionKept&) = delete;
        SelectionKept& operator=(const SelectionKept&) = delete;

    private:
        QPointer<ToDoListBox> mList;
    };
    // Takes the rows of the records (just marked deleted) out of the list, as a reload would,
    // without building the other rows again; a reload when the rows may differ from what a
    // reload shows (after a tick or an edit that might take a row out of the view).
    void removeRecordRows(const QList<HTMLTag::Ptr>& records);
    void markSelectedAsDeleted();
    // The item records of the selected rows, in row order.
    QList<HTMLTag::Ptr> SelectedRecords() const;
    // Row index -> item record for every item row, in display order.
    QMap<int32_t, HTMLTag::Ptr> getObjectStore() const;
    // The record of the row; null for -1, the new-item row and rows out of range.
    HTMLTag::Ptr getObjectAtIndex(int32_t row) const;
    void notifyInfoWindowForChanges(InfoWindowLink* window)
    {
        mInfo.notifyInfoWindowForChanges(window);
    }
    void infoWindowChangedItem(const HTMLTag::Ptr& item) { mInfo.infoWindowChangedItem(item); }
    void RefreshInfoWindow() { mInfo.RefreshInfoWindow(); }
    int32_t GetSelCount() const;
    void incrementFontSize();
    void decrementFontSize();
    void makeFontSizeDefault();

    // Menu handlers (also bound by item name: ViewLargerFont, ViewSmallerFont, ViewDefaultFont).
    bool ViewLargerFont_Action();
    bool ViewSmallerFont_Action();
    bool ViewDefaultFont_Action();

    // The window's close steps call this: ends a drag under way and closes a linked info
    // window without hand-back.
    void Close();

    // Opens the in-place editor on the row (the new-item row for "New Item"; opening it
    // selects it).
    void EditCell(int row);
    int TextSize() const { return mTextSize; }
    QString HelpTag() const { return toolTip(); }
    // The modifiers of the key being offered through KeyDown.
    Qt::KeyboardModifiers KeyModifiers() const { return mKeyModifiers; }

    // Set by the window; null reads the default size and stores nothing.
    RPreferences* Preferences = nullptr;

    // Events raised to the owner; unset gives null, 0, false or black.
    std::function<HTMLTag::Ptr(const QString& text)> ObjectForNewValue;
    std::function<void(const HTMLTag::Ptr& item, const QString& text)> ObjectChangedToValue;
    std::function<int32_t()> ObjectNumberOfObjects;
    std::function<HTMLTag::Ptr(int32_t index, QString& title, bool& completed)> ObjectAtIndex;
    std::function<void(const HTMLTag::Ptr& item, bool state)> ObjectChangedToCheckedValue;
    std::function<QColor(const HTMLTag::Ptr& item, bool& useColor)> ObjectColorForText;
    // The name of the item's label, empty for none: what a screen reader adds about the row.
    std::function<QString(const HTMLTag::Ptr& item)> ObjectLabelName;
    // The mouse moved onto another item row; the window leaves it unanswered.
    std::function<void(const HTMLTag::Ptr& item)> MouseOver;
    std::function<int32_t()> ProvideSelectedLabel;
    // The item info window that Tab out of a title opens on the memo (after ContextualMenuAction
    // asked for "Get Info..."); null: none.
    std::function<InfoWindowLink*()> ProvideInfoWindow;
    // CellAction and Change are the list box's own (QZListBox): the owner sees them first.
    std::function<bool(const QString& key)> KeyDown;
    std::function<bool(QAction* item)> ContextualMenuAction;
    // Never raised (ConstructContextualMenu builds the menu); kept as an event the window binds.
    std::function<void(QZContextualMenu* menu)> BuildContextualMenu;
    // The platform's contextual-menu event, left to the window: fill base (x, y of the click).
    std::function<bool(QMenu* base, int x, int y)> ConstructContextualMenu;
    // The platform's menu-enabling event, left to the window; the dispatcher raises it.
    std::function<void()> EnableMenuItems;

    // The ordering attribute of the current view.
    QString OrderingAttribute() const;

    // The new-item row says what it is; an item row reads its title.
    QString AccessibleText(int row) const override;
    static QString NewItemAccessibleText();
    // An item row names its label ("Label: Shopping", or "No label").
    QString AccessibleDescription(int row) const override;
    // Ticks an item row as a click on its box does; the new-item row has none.
    void AccessibleToggle(int row) override;

    // The row the arrow keys start from while none is selected, shown with a focus outline
    // while the list has the keyboard: the first; -1 when a row is selected or the list lacks
    // the keyboard.
    int KeyboardRow() const;

protected:
    // An item row's title, read from its record when the row shows it.
    QString Event_CellText(int row, int column) const override;
    // Its start, read without decoding the rest of a long title.
    QString Event_CellShownText(int row, int column, qsizetype maxChars) const override;
    bool Event_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell) override;
    bool Event_CellTextPaint(QPainter& g, int row, int column, const QRect& textArea) override;
    bool Event_CellAction(int row, int column, bool fromEdit) override;
    void Event_Change() override;
    // Return, Enter, Escape, Tab and Ctrl+A in the open editor.
    bool Event_CellKeyDown(int row, int column, QKeyEvent* event) override;

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Home the first row, End the last item; with no row selected, Down the first row and Up
    // the last item.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyboardSearch(const QString& search) override;

private:
    // Where the contextual menu opens (global coordinates).
    QPoint contextMenuPosition(const QContextMenuEvent* event) const;
    void commitNewItem(int row);
    // Ticks or unticks the item row as a click on its check box does.
    void toggleCheck(int row);
    // The row's number in the attribute (0 for none).
    int32_t rowNumber(int row, const QString& attribute) const;
    // A row's number in the view's order, read as the sort reads it.
    static int32_t OrderKeyOf(const HTMLTag& item, const QString& attribute);
    void applyFontSize(int size, bool store);
    // A row that shows an item: neither -1, nor the new-item row, nor out of range.
    bool isItemRow(int row) const;
    // Takes the keyboard from whatever has it, which ends an open edit; the list keeps it
    // while mKeyboardStays.
    void clearAllFocus();
    void paintKeyboardRow();

    int mTextSize = kDefaultFontSize;

    int mLastMouseOver = -1;

    QString mUndoText; // a title's text before its edit, for Escape

    // The rows are what a reload would show (no tick or edit since that might change the view).
    bool mRowsAsReloaded = false;

    // Reloads keep the selected item selected while above 0 (SelectionKept).
    int mKeepSelection = 0;

    // A tick or an edit ended from the keyboard: the list has the keyboard again at once, so
    // clearing it first would only tell a screen reader of the list and lose the row.
    bool mKeyboardStays = false;

    Qt::KeyboardModifiers mKeyModifiers;

    RowDragReorder mDrag{*this};
    InfoWindowFollower mInfo{*this};
};
