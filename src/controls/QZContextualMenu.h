// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QMenu>
#include <QString>

// A contextual menu that remembers the outcome of its last showing, so code that fills and
// shows it reads the chosen row afterwards. Use: Reset, add rows, PopUp, read the result.
class QZContextualMenu : public QMenu {
    Q_OBJECT
public:
    // Opens (Event_Open) when the window that holds it is first shown.
    explicit QZContextualMenu(QWidget* parent = nullptr);

    QString Result;
    bool ActionCancelled = false;

    virtual void Event_Open();
    virtual void Event_Action(const QString& item);
    virtual void Reset();

    // Rows by their plain text (an "&" shows as itself).
    void DeleteAllRows();
    void AddRow(const QString& text);
    void AddSeparator();
    int RowCount() const;
    // Shows the menu at the pointer and returns once it is closed.
    void PopUp();

    // Once the menu shows, its first entry that can be chosen is the active one: a menu opened
    // from the keyboard then answers Return at once and a screen reader reads that entry.
    static void StartOnFirstEntry(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* mHolder = nullptr;
};
