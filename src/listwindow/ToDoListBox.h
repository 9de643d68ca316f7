#pragma once
#include "document/HTMLTag.h"
#include "framework/MenuCommandTarget.h"

#include <QColor>
#include <QListView>
#include <QMap>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class QAction;
class QMenu;
class QTimer;
class QZContextualMenu;
class RPreferences;
class InfoWindowLink;
class ToDoListModel;
class ToDoListDelegate;

// The to-do list of a main window: one check-box row per item record of the current view and
// a last "new item" row. It keeps no data of its own beyond rows that hold the very records;
// everything else comes from its owner through the events below.
class ToDoListBox : public QListView, public MenuCommandTarget {
    Q_OBJECT
public:
    explicit ToDoListBox(QWidget* parent = nullptr);
    ~ToDoListBox() override;

    // Keys that start a new item when typed into the list (letter case ignored). The window
    // moves the focus to the list on the same keys.
    static const QString& StartTypingCharacters();
    static bool IsStartTypingCharacter(QChar c);
    static bool IsStartTypingKey(const QString& key);

    static constexpr int kDefaultFontSize = 18;   // no preference stored
    static constexpr int kMenuDefaultFontSize = 13;
    static constexpr int kMinFontSize = 6;
    static constexpr int kMaxFontSize = 30;

    // Operations.
    void reload();
    void markSelectedAsDeleted();
    // Row index -> item record for every item row, in display order.
    QMap<int32_t, HTMLTag::Ptr> getObjectStore() const;
    // The record of the row; null for -1, the new-item row and rows out of range.
    HTMLTag::Ptr getObjectAtIndex(int32_t row) const;
    void notifyInfoWindowForChanges(InfoWindowLink* window);
    void infoWindowChangedItem(const HTMLTag::Ptr& item);
    void RefreshInfoWindow();
    int32_t GetSelCount() const;
    void incrementFontSize();
    void decrementFontSize();
    void makeFontSizeDefault();

    // Menu handlers (also bound by item name: ViewLargerFont, ViewSmallerFont, ViewDefaultFont).
    bool _ViewLargerFont_Action();
    bool _ViewSmallerFont_Action();
    bool _ViewDefaultFont_Action();

    // The window's close steps call this: closes a linked info window without hand-back.
    void Close();

    // List box surface used by the window.
    int ListCount() const;
    // Selected row, -1 for none.
    int ListIndex() const;
    void SetListIndex(int row);
    bool Selected(int row) const;
    QString Cell(int row) const;
    bool CellCheck(int row) const;
    // Opens the in-place editor on the row (the new-item row for "New Item").
    void EditCell(int row);
    // Ends an open in-place edit the way a click elsewhere does: its text is committed.
    void EndEdit();
    bool IsEditing() const;
    // The open in-place editor, null when none.
    QWidget* ActiveEditor() const;
    int TextSize() const { return mTextSize; }
    int DefaultRowHeight() const { return mRowHeight; }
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
    std::function<void(const HTMLTag::Ptr& item)> MouseOver;
    std::function<void()> Change;
    std::function<int32_t()> ProvideSelectedLabel;
    std::function<bool(int32_t row, int32_t column)> CellAction;
    std::function<bool(const QString& key)> KeyDown;
    std::function<bool(QAction* item)> ContextualMenuAction;
    // Declared for the window; the list never raises them.
    std::function<void(QZContextualMenu* menu)> BuildContextualMenu;
    std::function<bool(QAction* item)> ContextualMenuAction_OLD;
    // The platform's contextual-menu event, left to the window: fill base (x, y of the click).
    std::function<bool(QMenu* base, int x, int y)> ConstructContextualMenu;
    // The platform's menu-enabling event, left to the window; the dispatcher raises it.
    std::function<void()> EnableMenuItems;

    // The ordering attribute of the current view.
    QString OrderingAttribute() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class ToDoListModel;
    friend class ToDoListDelegate;

    enum class EditKind { None, NewItem, Title };

    // Answers whether the editor took the key (Return, Enter, Escape, Tab, Ctrl+A).
    bool CellKeyDown(QWidget* editor, QKeyEvent* event);
    // The model reports a committed edit or a check change; handled once the editor closed.
    void noteTextCommitted(int row);
    void checkChanged(int row);
    void runCellAction(int row, bool titleCommit);
    void commitNewItem(int row);
    void DragReorderRows(int newPosition);
    // Where a drag released at pos would drop: the row under it, the new-item row below the
    // rows, -1 above the list.
    int dropRowAt(const QPoint& pos) const;
    void trackDrag(const QPoint& pos);
    void stopDragTracking();
    void applyFontSize(int size, bool store);
    int rowAt(const QPoint& pos) const;
    // A row that shows an item: neither -1, nor the new-item row, nor out of range.
    bool isItemRow(int row) const;
    // Whether pos (viewport coordinates) lies in the row's check box.
    bool isOnCheckBox(int row, const QPoint& pos) const;
    bool infoWindowUsable() const;
    void clearAllFocus();

    ToDoListModel* mModel = nullptr;
    ToDoListDelegate* mDelegate = nullptr;

    int mTextSize = kDefaultFontSize;
    int mRowHeight = kDefaultFontSize + 6;

    int mMouseDownRow = -1;      // item row being dragged
    int mPressRow = -1;          // item row under the last left press
    QPoint mPressPos;
    bool mPressOnCheck = false;  // the press hit the row's check box
    int mLastMouseOver = -1;
    int mDropRow = -1;           // where the current drag would drop, for its marker
    QPoint mDragPos;
    QTimer* mDragScrollTimer = nullptr;

    // Editing state: which row is open and what kind of edit it is.
    EditKind mEditKind = EditKind::None;
    int mEditRow = -1;
    QString mUndoText;
    int mCommittedRow = -1;      // set by a text commit, consumed when the editor closes

    InfoWindowLink* mInfoWindow = nullptr;
    QPointer<QWidget> mInfoWidget;

    Qt::KeyboardModifiers mKeyModifiers;
};
