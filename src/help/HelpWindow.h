// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "document/HTMLTag.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QZListBox;

// The help window: the help book's topics on the left, the chosen topic's text on the right,
// and a button to the maker's feedback page. A floating window of fixed size, at most one at a
// time (reached through HelpWindow()); it remembers its place in the preferences.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 550;
    static constexpr int kHeight = 300;

    // Builds the window, restores its place, loads the topics, selects the first and shows it.
    HelpWindow();
    ~HelpWindow() override;

    QZListBox* TopicList = nullptr;
    QPlainTextEdit* MainText = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QPushButton* PushButton1 = nullptr;

    void TopicList_Change();
    void PushButton1_Action();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void Event_Open();
    void Event_Close();
    void LoadHelp();

    HTMLTag::Ptr mHelpBook;
    QList<HTMLTag::Ptr> mTopic;
};

// The open help window, or a new one. The accessor hides the class name, so write
// `auto* help = HelpWindow();` (or `class HelpWindow*`).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"  // the accessor is named after its class
HelpWindow* HelpWindow();
#pragma GCC diagnostic pop
// The open help window; null when none is.
class HelpWindow* OpenHelpWindow();
