// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "document/HTMLTag.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QZListBox;
class RPreferences;

// The help window: the help book's topics on the left, the chosen topic's text on the right,
// and a button to the maker's feedback page. A floating window of fixed size, at most one at a
// time (reached through HelpWindow()); it remembers its place in the preferences.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 550;
    static constexpr int kHeight = 300;

    // Builds the window, restores its place, loads the topics, selects the first and shows it.
    // Its place is kept in preferences (null: nowhere).
    explicit HelpWindow(RPreferences* preferences = nullptr);
    ~HelpWindow() override;

    QZListBox* TopicList = nullptr;
    QPlainTextEdit* MainText = nullptr;
    QLabel* StaticText1 = nullptr;      // "Choose a topic below"
    QLabel* StaticText2 = nullptr;      // "Need more help?  Or want to provide feedback!"
    QLabel* StaticText3 = nullptr;      // "Visit our web site to contact us:"
    QPushButton* PushButton1 = nullptr; // "Web Site"

    void TopicList_Change();
    void PushButton1_Action(); // opens the maker's feedback page

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void Event_Open();
    void Event_Close();
    void LoadHelp();

    RPreferences* const mPreferences;
    HTMLTag::Ptr mHelpBook;
    QList<HTMLTag::Ptr> mTopic;
};

// The open help window, or a new one on the preferences. The accessor hides the class name, so
// write `auto* help = HelpWindow();` (or `class HelpWindow*`).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow" // the accessor is named after its class
HelpWindow* HelpWindow(RPreferences* preferences = nullptr);
#pragma GCC diagnostic pop
// The open help window; null when none is.
class HelpWindow* OpenHelpWindow();
