// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "document/HTMLTag.h"

class QWidget;
class ToDoListBox;

// What the to-do list needs of the item info window. The info window implements it; the list
// only holds a link, so the list builds and tests without the window.
class InfoWindowLink {
public:
    virtual ~InfoWindowLink() = default;

    // A title or memo longer than this shows only its start, read-only: a text field lays out
    // the whole of its text on every change, which for megabytes freezes the window.
    static constexpr qsizetype kLongestEditableText = qsizetype(1) << 17;

    // Shows item (null: nothing) and links itself to list.
    virtual void setup(const HTMLTag::Ptr& item, ToDoListBox* list) = 0;
    // Shows the window with the focus in its memo field.
    virtual void setMemoFieldForEditing() = 0;
    // Brings the window forward with the keyboard in its title field.
    virtual void setTitleFieldForEditing() {}
    // The item the window shows; null when none.
    virtual HTMLTag::Ptr shownItem() const { return nullptr; }
    // True makes its closing skip the hand-back to and the unlinking from its list.
    virtual void setDontFightClose(bool value) = 0;
    // The window itself; the list stops driving it once it is gone or closed.
    virtual QWidget* infoWidget() = 0;
};
