// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListWindowCommands.h"

#include "BasicListWindow.h"
#include "InfoWindowLink.h"
#include "LabelFilterController.h"
#include "ListWindowServices.h"
#include "SearchableComboBox.h"
#include "ToDoListBox.h"
#include "appkit/MainMenu.h"
#include "appkit/MiscTools.h"
#include "appkit/Pictures.h"
#include "controls/QZContextualMenu.h"
#include "controls/QZGraphics.h"
#include "controls/QZToolbar.h"
#include "controls/QZToolbarItem.h"
#include "document/ItemRecord.h"
#include "document/TavlinPortableFormat.h"
#include "framework/ShownText.h"
#include "framework/TextKit.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <utility>

namespace {

// Five spaces set each label's entry in below "Edit Labels..." in the contextual menu.
const QString kLabelIndent = QStringLiteral("     ");

// Menu texts built from user text: "&" is a character, not a mnemonic, and a tab would start
// a shortcut column.
QString plainMenuText(QString text)
{
    // Example: "R&D" becomes "R&&D", which the menu shows as "R&D"; MainList_ContextualMenuAction
    // undoes the doubling before it matches captions.
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

}

ListWindowCommands::ListWindowCommands(BasicListWindow& window,
                                       std::shared_ptr<ListWindowServices> services)
    : mWindow(window), mServices(std::move(services))
{
}

void ListWindowCommands::BindMenuHandlers()
{
    // Each handler runs its action only while no document is being opened and the window's edits
    // have not ended; otherwise it answers false without calling the action at all.
    const auto bind = [this](const char* name, bool (ListWindowCommands::*action)()) {
        mWindow.BindMenuHandler(QString::fromLatin1(name), [this, action] {
            return !mWindow.OpeningDocument() && !mWindow.Saving()->EditsEnded()
                && (this->*action)();
        });
    };
    bind("FileClose", &ListWindowCommands::FileClose_Action);
    bind("ViewShowCompleted", &ListWindowCommands::ViewShowCompleted_Action);
    bind("FilePrint", &ListWindowCommands::FilePrint_Action);
    bind("EditSelectAll", &ListWindowCommands::EditSelectAll_Action);
    bind("FileGetInfo", &ListWindowCommands::FileGetInfo_Action);
    bind("ViewRefresh", &ListWindowCommands::ViewRefresh_Action);
    bind("EditFind", &ListWindowCommands::EditFind_Action);
    bind("ViewLargerFont", &ListWindowCommands::ViewLargerFont_Action);
    bind("ViewSmallerFont", &ListWindowCommands::ViewSmallerFont_Action);
    bind("ViewDefaultFont", &ListWindowCommands::ViewDefaultFont_Action);
}

// ---------------------------------------------------------------------------------------------
// Commands

void ListWindowCommands::DoPrint()
{
    if (!mWindow.Document)
        return;
    // A title or new item still being typed belongs on the page, as it would after a reload.
    mWindow.MainList->EndEdit();
    // The label list is taken at this moment, so the page names the labels as they are now,
    // alongside the list's object store.
    mServices->Print(&mWindow, mWindow.Document, mWindow.MainList->getObjectStore(),
                     getLabelList());
}

bool ListWindowCommands::ShouldDeleteItem()
{
    // The box lives on the stack and exec() blocks until it closes; only a click on Delete answers
    // true.
    QMessageBox box(&mWindow);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.setText(DeleteConfirmationText());
    QPushButton* deleteButton = box.addButton(QStringLiteral("Delete"), QMessageBox::AcceptRole);
    QPushButton* cancelButton = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Return confirms through the default button; Escape or closing the box goes to Cancel and
    // answers false.
    box.setDefaultButton(deleteButton);
    box.setEscapeButton(cancelButton);
    box.exec();
    return box.clickedButton() == deleteButton;
}

QList<LabelListItem::Ptr> ListWindowCommands::getLabelList() const
{
    // Without a document this is empty, so the contextual menu and the printed page show no
    // labels.
    return mWindow.Document ? mWindow.Document->getLabelList() : QList<LabelListItem::Ptr>();
}

void ListWindowCommands::DoEditLabels()
{
    if (!mWindow.Document)
        return;
    // The window may have been closed (a quit) while the sheet was open.
    QPointer<BasicListWindow> alive(&mWindow);
    // The callback reaches the window only through the guarded pointer, which is null once the
    // window is destroyed, so a late callback rebuilds nothing.
    mServices->EditLabels(&mWindow, mWindow.Document, [alive] {
        if (alive)
            alive->BuildSelectLabelMenu();
    });
}

void ListWindowCommands::DoGetInfo()
{
    showInfo(false);
}

void ListWindowCommands::showInfo(bool enterIfShown)
{
    // With several rows selected there is no one item to show.
    HTMLTag::Ptr item = mWindow.MainList->GetSelCount() == 1
        ? mWindow.MainList->getObjectAtIndex(mWindow.MainList->ListIndex())
        : nullptr;
    // With no info window nothing happens. Whether it already showed this item is judged before
    // setup is handed the item.
    if (InfoWindowLink* info = mServices->InfoWindow()) {
        const bool shown = item && info->shownItem() == item;
        // With zero or several rows selected, item is null and setup is handed null.
        info->setup(item, mWindow.MainList);
        if (enterIfShown && shown)
            info->setTitleFieldForEditing();
    }
}

bool ListWindowCommands::isItemRowSelected() const
{
    const int s = mWindow.MainList->ListIndex();
    // The last row is the new-item row, not a record: with ListCount() 5, only indexes 0 to 3
    // count, and -1 (no selection) never does.
    return s >= 0 && s < mWindow.MainList->ListCount() - 1;
}

void ListWindowCommands::deleteItems(const QList<HTMLTag::Ptr>& items)
{
    // A search reload while the user was asked leaves nothing selected: the records asked
    // about go all the same.
    if (mWindow.MainList->SelectedRecords() == items) {
        // With the selection unchanged the list marks its own rows; otherwise each record asked
        // about is flagged directly. Either way their rows are then removed.
        mWindow.MainList->markSelectedAsDeleted();
    } else {
        for (const HTMLTag::Ptr& item : items)
            item->MarkAsDeleted = true;
    }
    mWindow.MainList->removeRecordRows(items);
}

// ---------------------------------------------------------------------------------------------
// Menu commands

bool ListWindowCommands::FileClose_Action()
{
    mWindow.close();
    return true;
}

bool ListWindowCommands::ViewShowCompleted_Action()
{
    // Without the menu item nothing is toggled, yet the command still answers true.
    QAction* item = getViewShowCompleted();
    if (!item)
        return true;
    // The checkmark flips first and is then written as "true" or "false", the form the data
    // source's showsCompleted reads when the reload below gathers items again.
    item->setChecked(!item->isChecked());
    if (mWindow.Document)
        mWindow.Document->SetValue(QStringLiteral("completed"),
                                   item->isChecked() ? QStringLiteral("true")
                                                     : QStringLiteral("false"));
    mWindow.MainList->reload();
    return true;
}

bool ListWindowCommands::FilePrint_Action()
{
    DoPrint();
    return true;
}

bool ListWindowCommands::EditSelectAll_Action()
{
    // Acts only while the label field has the focus; otherwise the command does nothing but answer
    // true.
    if (mWindow.Filter().mSelectLabelHasFocus)
        mWindow.Filter().refocusSelectLabel();
    return true;
}

bool ListWindowCommands::FileGetInfo_Action()
{
    // Asked again for the item it shows, the window takes the keyboard: the way into it
    // without a mouse or the window manager.
    showInfo(true);
    return true;
}

bool ListWindowCommands::ViewRefresh_Action()
{
    mWindow.MainList->reload();
    return true;
}

bool ListWindowCommands::EditFind_Action()
{
    mWindow.Filter().SelectLabel->setFocus(Qt::ShortcutFocusReason);
    // Selecting the field's whole text lets the next keystrokes replace the filter outright; a
    // field with no line edit only takes the focus.
    if (QLineEdit* edit = mWindow.Filter().SelectLabel->lineEdit())
        edit->selectAll();
    return true;
}

bool ListWindowCommands::ViewLargerFont_Action()
{
    mWindow.MainList->incrementFontSize();
    return true;
}

bool ListWindowCommands::ViewSmallerFont_Action()
{
    mWindow.MainList->decrementFontSize();
    return true;
}

bool ListWindowCommands::ViewDefaultFont_Action()
{
    mWindow.MainList->makeFontSizeDefault();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The list's events beyond its data source

bool ListWindowCommands::MainList_CellAction(int32_t, int32_t)
{
    // Any cell action re-checks which toolbar items are enabled, then answers false.
    mWindow.MainToolbar->validateItems();
    return false;
}

void ListWindowCommands::MainList_Change()
{
    mWindow.MainToolbar->validateItems();
    // A change may move the selection, which decides whether toolbar items such as Delete Item and
    // New Item, and menu items such as Get Info, are enabled.
    MainMenu()->UpdateEnabledStates();
}

void ListWindowCommands::MainList_EnableMenuItems()
{
    // Enabled with any row selected, the new-item row included; -1 means none.
    if (QAction* getInfo = MainMenu()->Child(QStringLiteral("FileGetInfo")))
        getInfo->setEnabled(mWindow.MainList->ListIndex() != -1);
}

// ---------------------------------------------------------------------------------------------
// The list's keys and contextual menu

bool ListWindowCommands::MainList_KeyDown(const QString& key)
{
    // A PC keyboard's Delete key is the Backspace of the original keyboard.
    const bool deleteKey = key == QString(QChar(8)) || key == QString(QChar(127));
    // Any other key, or a delete with no item row selected, answers false.
    if (!deleteKey || !isItemRowSelected())
        return false;
    // Holding Control, or the bypass key MiscTools reports, deletes without asking.
    const bool bypass = mWindow.MainList->KeyModifiers().testFlag(Qt::ControlModifier)
        || MiscTools::BypassConfirmationKey();
    // Taken before asking: a search reload may empty the selection while the question is up.
    const QList<HTMLTag::Ptr> selected = mWindow.MainList->SelectedRecords();
    if (bypass || ShouldDeleteItem())
        deleteItems(selected);
    // The delete key answers true whether or not the user confirmed.
    return true;
}

bool ListWindowCommands::MainList_ConstructContextualMenu(QMenu* base, int, int)
{
    if (!base)
        return false;
    // What acts on the selected item waits for one.
    const bool onItem = isItemRowSelected();
    // Delete Item is offered only when at most one row is selected; with several selected the menu
    // starts at "Edit Labels...".
    if (mWindow.MainList->GetSelCount() <= 1) {
        base->addAction(QStringLiteral("Delete Item..."))->setEnabled(onItem);
        base->addSeparator();
    }
    base->addAction(QStringLiteral("Edit Labels..."));
    for (const LabelListItem::Ptr& label : getLabelList()) {
        if (!label)
            continue;
        // The entry shows a long name shortened, so the menu keeps its width; it carries the
        // label's number, since names may differ only in spaces or letter case.
        QAction* action =
            base->addAction(plainMenuText(kLabelIndent + ShownText::MenuEntry(label->getText())));
        // The int32_t number stored here is what MainList_ContextualMenuAction uses to tell label
        // entries from the others.
        action->setData(QVariant::fromValue(label->getRefNum()));
        action->setEnabled(onItem);
    }
    base->addAction(QStringLiteral("Clear Label"))->setEnabled(onItem);
    return false;
}

bool ListWindowCommands::MainList_ContextualMenuAction(QAction* item)
{
    if (!item)
        return true;
    // Only label entries carry int32_t data; every other entry is matched by its text below.
    if (item->data().typeId() == qMetaTypeId<int32_t>()) {
        // The record changed is the one at the list's current index.
        HTMLTag::Ptr record = mWindow.MainList->getObjectAtIndex(mWindow.MainList->ListIndex());
        LabelListItem::Ptr label = mWindow.Document
            ? mWindow.Document->findLabelByRefNum(item->data().value<int32_t>())
            : nullptr;
        // Without an item or with the label gone there is nothing to change.
        if (record && label) {
            ItemRecord(*record).setLabel(label->getRefNum());
            // Reloaded so the row shows the new label's colour and name, with its selection kept.
            mWindow.MainList->reloadKeepingSelection();
        }
        return true;
    }
    QString text = item->data().toString();
    // Entries with no string data fall back to their caption, with doubled "&" undone, so the
    // caption can match the plain names below, ignoring case.
    if (text.isEmpty()) {
        text = item->text();
        text.replace(QLatin1String("&&"), QLatin1String("&"));
    }
    const auto is = [&](const char* name) { return TextKit::EqualsCI(text, QLatin1String(name)); };
    if (is("Delete Item...")) {
        const QList<HTMLTag::Ptr> selected = mWindow.MainList->SelectedRecords();
        // As with the Delete key the selection is taken before asking, but here the question is
        // never bypassed.
        if (isItemRowSelected() && ShouldDeleteItem())
            deleteItems(selected);
    } else if (is("Edit Labels...")) {
        DoEditLabels();
    } else if (is("Clear Label")) {
        // Label 0 is no label: the data source then shows the item uncoloured and unnamed.
        if (HTMLTag::Ptr record =
                mWindow.MainList->getObjectAtIndex(mWindow.MainList->ListIndex())) {
            ItemRecord(*record).setLabel(0);
            mWindow.MainList->reloadKeepingSelection();
        }
    } else if (is("Get Info...")) {
        DoGetInfo();
    }
    return true;
}

// Never raised (MainList_ConstructContextualMenu builds the menu); kept as the event's handler.
void ListWindowCommands::MainList_BuildContextualMenu(QZContextualMenu*) {}

// ---------------------------------------------------------------------------------------------
// The toolbar

void ListWindowCommands::MainToolbar_Open()
{
    struct ToolItem {
        const char* identifier;
        const char* label;
        const char* helpTag;
        QImage (*icon)();
    };
    // The toolbar items in the order they are appended; Print List's help tag is set empty.
    static const ToolItem items[] = {
        {"newitem", "New Item", "Add new item to the list.", &Pictures::newItemPic},
        {"getinfo", "Get Info", "View and edit memo.", &Pictures::InfoIcon},
        {"removeitem", "Delete Item", "Permanently delete selected items.", &Pictures::removeIcon},
        {"showlabels", "Edit Labels", "Show and edit labels.", &Pictures::labelsIcon},
        {"printlist", "Print List", "", &Pictures::printPic},
    };
    for (const ToolItem& tool : items) {
        // Each item passes to the toolbar by unique_ptr; its icon comes from calling the item's
        // picture function.
        auto item = std::make_unique<QZToolbarItem>();
        item->identifier = QString::fromLatin1(tool.identifier);
        item->setIcon(QZGraphics::PictureAndMask(tool.icon()));
        item->Label = QString::fromLatin1(tool.label);
        item->HelpTag = QString::fromLatin1(tool.helpTag);
        mWindow.MainToolbar->AppendItem(std::move(item));
    }
    mWindow.MainToolbar->SetupBorders(QStringLiteral("b"));
    mWindow.MainToolbar->setDisplayMode(1);
}

void ListWindowCommands::MainToolbar_Action(QZToolbarItem* item)
{
    if (!item)
        return;
    const auto is = [&](const char* id) {
        return TextKit::EqualsCI(item->identifier, QLatin1String(id));
    };
    // Identifiers are matched ignoring case; any other identifier does nothing.
    if (is("showlabels")) {
        DoEditLabels();
    } else if (is("printlist")) {
        DoPrint();
    } else if (is("getinfo")) {
        DoGetInfo();
    } else if (is("removeitem")) {
        // Unlike the Delete key, the toolbar always asks; the selection is still taken first,
        // since a reload may change it while the question is up.
        const QList<HTMLTag::Ptr> selected = mWindow.MainList->SelectedRecords();
        if (ShouldDeleteItem())
            deleteItems(selected);
    } else if (is("newitem")) {
        mWindow.MainList->setFocus(Qt::OtherFocusReason);
        // New Item puts the focus in the list and starts editing its last row, the new-item row.
        mWindow.MainList->EditCell(mWindow.MainList->ListCount() - 1);
    }
}

bool ListWindowCommands::MainToolbar_ValidateItem(QZToolbarItem* item)
{
    if (!item)
        return false;
    const auto is = [&](const char* id) {
        return TextKit::EqualsCI(item->identifier, QLatin1String(id));
    };
    // These three are always enabled, even with nothing selected.
    if (is("showlabels") || is("printlist") || is("getinfo"))
        return true;
    if (is("removeitem"))
        return isItemRowSelected();
    // New Item is disabled only while the new-item row itself is selected: with ListCount() 5,
    // index 4 disables it, and -1 keeps it enabled.
    if (is("newitem"))
        return mWindow.MainList->ListIndex() != mWindow.MainList->ListCount() - 1;
    // Any other identifier is disabled.
    return false;
}

QAction* ListWindowCommands::getViewShowCompleted() const
{
    // Null when the main menu has no such item, a case ViewShowCompleted_Action checks for.
    return MainMenu()->Child(QStringLiteral("ViewShowCompleted"));
}

QString ListWindowCommands::DeleteConfirmationText()
{
    return QStringLiteral("This action will permanently delete this entry.");
}
