// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/InfoWindowFollower.h"

#include "document/ItemRecord.h"
#include "listwindow/InfoWindowLink.h"
#include "listwindow/ToDoListBox.h"

InfoWindowFollower::InfoWindowFollower(ToDoListBox& list) : mList(list) {}

bool InfoWindowFollower::infoWindowUsable() const
{
    return mInfoWindow && mInfoWidget && mInfoWidget->isVisible();
}

void InfoWindowFollower::notifyInfoWindowForChanges(InfoWindowLink* window)
{
    mInfoWindow = window;
    mInfoWidget = window ? window->infoWidget() : nullptr;
    // The window shows the selected row's item and changes its record as the user types; the
    // row keeps the title it shows until the window hands the change back. A title too long
    // for the window to change is not copied: the row goes on reading its start from the record.
    const int shown = mList.ListIndex();
    const HTMLTag::Ptr item = window && mList.isItemRow(shown) && mList.GetSelCount() == 1
        ? mList.getObjectAtIndex(shown)
        : nullptr;
    if (item && !isTitleShownInPart(*item))
        mList.SetCell(shown, 0, mList.Cell(shown));
}

bool InfoWindowFollower::isTitleShownInPart(HTMLTag& item)
{
    return ItemRecord(item).isTitleLongerThan(InfoWindowLink::kLongestEditableText);
}

void InfoWindowFollower::infoWindowChangedItem(const HTMLTag::Ptr& item)
{
    if (!item)
        return;
    mList.mRowsAsReloaded = false;
    const int last = mList.ListCount() - 1;
    for (int i = 0; i < last; ++i) {
        if (mList.getObjectAtIndex(i) == item) {
            if (isTitleShownInPart(*item))
                mList.AskCellText(i, 0);
            else
                mList.SetCell(i, 0, ItemRecord(*item).title());
            return;
        }
    }
}

void InfoWindowFollower::RefreshInfoWindow()
{
    pointInfoWindowAtSelection();
    mList.setFocus();
}

void InfoWindowFollower::pointInfoWindowAtSelection()
{
    if (infoWindowUsable()) {
        const int i = mList.ListIndex();
        HTMLTag::Ptr item;
        if (mList.isItemRow(i) && mList.GetSelCount() == 1)
            item = mList.getObjectAtIndex(i);
        mInfoWindow->setup(item, &mList);
    }
}

void InfoWindowFollower::openedOnMemo(InfoWindowLink* window)
{
    window->setMemoFieldForEditing();
}

void InfoWindowFollower::Close()
{
    if (infoWindowUsable()) {
        QWidget* w = mInfoWidget;
        mInfoWindow->setDontFightClose(true);
        mInfoWindow = nullptr;
        mInfoWidget = nullptr;
        w->close();
    }
    mInfoWindow = nullptr;
    mInfoWidget = nullptr;
}
