// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QObject>
#include <QString>
#include <functional>

class QKeyEvent;
class QLabel;
class QTimer;
class QWidget;
class SearchableComboBox;

// The "Show:" field of a main list window: its caption, the label filter combo box whose
// text doubles as a search field, and the search timer, with the wiring that turns their
// signals, focus changes, clicks and keys into events. The window answers the events; the
// field decides nothing itself.
class LabelFilterField : public QObject {
    Q_OBJECT
public:
    // Builds the controls as children of content (the window's content area).
    explicit LabelFilterField(QWidget* content);

    // The window's StaticText1, SelectLabel and ReloadTimer.
    QLabel* const Caption;
    SearchableComboBox* const Combo;
    // 300 ms, single shot; the window arms it on every keystroke.
    QTimer* const Timer;

    // Places the caption and the combo box in a content area of that width, the box's top at
    // top (68 as designed), as high as their text needs in the interface font.
    void layoutFor(int contentWidth, int top);
    // Where the list below may start: 10 pixels under the combo box (100 as designed).
    int ListTop() const;
    // The least content width that shows the caption whole beside the designed box.
    int LeastWidth() const;

    // Return, keypad Enter and Escape as the window's key handler takes them (chr 13, chr 13,
    // chr 27); empty for other keys.
    static QString ReturnOrEscapeKey(const QKeyEvent* event);

    // Events raised to the window; unset does nothing (false).
    std::function<void()> MouseEnter;
    // A press on the combo box (x, y within it); true: dealt with.
    std::function<bool(int x, int y)> MouseDown;
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;
    // A row was chosen (or chosen again through selectByText).
    std::function<void()> Change;
    // The user chose a row from the popup list (after Change, when the row changed).
    std::function<void()> ChosenFromPopup;
    std::function<void()> TextChanged;
    // Return or Escape typed into the field, before the field sees it; true: taken.
    std::function<bool(const QString& key)> KeyDown;
    // The search timer fired.
    std::function<void()> TimerAction;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onFocusChanged(QWidget* now);

    bool mHasFocus = false;
};
