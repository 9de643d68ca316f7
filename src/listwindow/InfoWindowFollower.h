// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "document/HTMLTag.h"

#include <QPointer>
#include <QWidget>

class InfoWindowLink;
class ToDoListBox;

// Keeps the item info window linked to a to-do list showing the list's selected item.
class InfoWindowFollower {
public:
    explicit InfoWindowFollower(ToDoListBox& list);

    // Links window (null: none); the row it shows keeps its title until the window hands a
    // change back.
    void notifyInfoWindowForChanges(InfoWindowLink* window);
    // The window changed item's record: its row shows the new title.
    void infoWindowChangedItem(const HTMLTag::Ptr& item);
    // Shows the selection in the window and gives the list the keyboard back.
    void RefreshInfoWindow();
    // Shows the selected item (nothing unless exactly one item row is selected) in the linked
    // info window.
    void pointInfoWindowAtSelection();
    // Tab out of a title opened window on its memo: it takes the keyboard.
    void openedOnMemo(InfoWindowLink* window);
    // Closes the linked window without hand-back and unlinks it.
    void Close();

private:
    bool infoWindowUsable() const;
    // Whether the window shows only the start of the item's title, which it then cannot change.
    static bool isTitleShownInPart(HTMLTag& item);

    ToDoListBox& mList;
    InfoWindowLink* mInfoWindow = nullptr;
    QPointer<QWidget> mInfoWidget;
};
