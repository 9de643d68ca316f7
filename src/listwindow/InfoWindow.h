// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "document/HTMLTag.h"
#include "framework/MenuCommandTarget.h"
#include "listwindow/InfoWindowLink.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class RPreferences;
class ToDoListBox;

// The floating window that shows one to-do item of a main window's list: its title and memo,
// which are written into the item as they are typed, and its creation and completion dates.
// At most one exists; InfoWindow() reaches it. It follows the selection of the list it was set
// up with and hands that list an edited title back, so the row shows it.
class InfoWindow : public QWidget, public InfoWindowLink, public MenuCommandTarget {
    Q_OBJECT
public:
    // Laid out and placed where it was last closed (its place is kept in preferences; null:
    // nowhere); InfoWindow() shows it.
    explicit InfoWindow(RPreferences* preferences = nullptr);
    ~InfoWindow() override;

    static constexpr int kContentWidth = 350;
    static constexpr int kContentHeight = 300;
    static constexpr int kMaxSize = 32000;
    static constexpr int kTitleNotifyDelay = 1000; // ms after a title edit
    // The preference key's stem: the place is stored under "InfoWindow.window".
    static QString PlaceName() { return QStringLiteral("InfoWindow"); }

    // InfoWindowLink.
    // Shows item (null: empty, disabled fields) and links the window with list (null: none).
    void setup(const HTMLTag::Ptr& item, ToDoListBox* list) override;
    // Brings the window forward with the keyboard focus in the memo.
    void setMemoFieldForEditing() override;
    // Brings the window forward with the keyboard in the title, its text selected.
    void setTitleFieldForEditing() override;
    void setDontFightClose(bool value) override { DontFightClose = value; }
    QWidget* infoWidget() override { return this; }

    // Hands the shown item's title to the linked list; nothing without one.
    void notifyWatchingList();

    HTMLTag::Ptr shownItem() const override { return mTheTag; }
    ToDoListBox* watchedList() const;
    // True from the moment the window closed; a closed window is never set up again.
    bool isClosed() const { return mClosed; }

    // Set by the list just before it closes the window: the close then neither hands the
    // title back nor unlinks the list.
    bool DontFightClose = false;

    // The memo as the field shows it (LF line breaks) and as the item keeps it (CR).
    static QString MemoForField(const QString& stored);
    static QString MemoForItem(const QString& fieldText);

    // The controls, in the order of creation, for the window's own code and for tests.
    QLabel* StaticText1 = nullptr; // "Memo:"
    QPlainTextEdit* EditMemo = nullptr;
    QPushButton* PushButton1 = nullptr; // hidden OK: Return and Enter close the window
    QPushButton* PushButton2 = nullptr; // hidden Cancel: Escape or Ctrl+. closes the window
    QLabel* StaticText2 = nullptr;      // "Item:"
    QLabel* StaticText3 = nullptr;      // "Created Date:"
    QLabel* StaticText4 = nullptr;      // "Completed On:"
    QLabel* CreatedOnDate = nullptr;
    QLabel* CompletedOnDate = nullptr;
    QLineEdit* EditTitle = nullptr;
    QTimer* NotifyReminderTimer = nullptr;

    // Handlers.
    void EditMemo_TextChange();
    bool EditMemo_KeyDown(QKeyEvent* event);
    void PushButton1_Action(); // OK: keeps an edited memo, then closes
    void PushButton2_Action(); // Cancel: closes; what was typed stays in the item
    void EditTitle_TextChange();
    void NotifyReminderTimer_Action();
    // appQuitting stays in the window event's form; every close does the same, so it is unread.
    bool Event_CancelClose(bool appQuitting);
    void Event_Open();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void layoutControls();
    void fitCaptions();
    // Where the title field and the dates begin: after their captions, which a larger
    // interface font widens.
    int mTitleLeft = 77;
    int mDatesLeft = 132;
    // The heights of the title's row, of each date's row and of the memo's caption.
    int mTitleHeight = 22;
    int mDateHeight = 22;
    int mMemoCaptionHeight = 20;
    void fillFields();
    void showMemoSelection(bool show);
    // Closes the window; closed from its keys, it hands the keyboard back to the list.
    void closeFromKeyboard();

    RPreferences* const mPreferences;
    HTMLTag::Ptr mTheTag;
    QPointer<ToDoListBox> mWatchList;
    bool mClosed = false;
    // Whether the user changed the memo since the item was shown: only then does OK store it.
    bool mMemoEdited = false;
    // The fields show only the start of the item's text: nothing of them is written back.
    bool mTitleInPart = false;
    bool mMemoInPart = false;
    // The start of a text too long to edit, ending with "…".
    static QString shownPart(const QString& text);
};

// The info window that is open, else a new one on the preferences, shown at its stored place.
// The accessor hides the class name, so write `auto* info = InfoWindow();` (or
// `class InfoWindow*`).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow" // the accessor is named after its class
class InfoWindow* InfoWindow(RPreferences* preferences = nullptr);
#pragma GCC diagnostic pop
// The open info window, null when none is open; never creates one.
class InfoWindow* OpenInfoWindow();
