// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "document/HTMLTag.h"
#include "document/LabelListItem.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

class BasicListWindow;
class ListWindowServices;
class QAction;
class QMenu;
class QZContextualMenu;
class QZToolbarItem;

// What a document window does when asked: its menu commands, its toolbar's items, the list's
// contextual menu and Delete key, and which of them are enabled. The window owns it.
class ListWindowCommands {
public:
    ListWindowCommands(BasicListWindow& window, std::shared_ptr<ListWindowServices> services);

    // Binds the window's menu commands. None acts while the document is read, nor from the end
    // of its edits at close on: the records must stay as they are written.
    void BindMenuHandlers();

    // Commands shared by the toolbar, the menus and the list.
    void DoPrint();
    bool ShouldDeleteItem();
    QList<LabelListItem::Ptr> getLabelList() const;
    void DoEditLabels();
    void DoGetInfo();
    QAction* getViewShowCompleted() const;

    // Menu command handlers (bound by item name).
    bool FileClose_Action();
    bool ViewShowCompleted_Action();
    bool FilePrint_Action();
    bool EditSelectAll_Action();
    bool FileGetInfo_Action();
    bool ViewRefresh_Action();
    bool EditFind_Action();
    bool ViewLargerFont_Action();
    bool ViewSmallerFont_Action();
    bool ViewDefaultFont_Action();

    // The list's events beyond its data source.
    bool MainList_CellAction(int32_t row, int32_t column);
    void MainList_Change();
    void MainList_EnableMenuItems();

    // The list's keys and contextual menu.
    bool MainList_KeyDown(const QString& key);
    bool MainList_ConstructContextualMenu(QMenu* base, int x, int y);
    bool MainList_ContextualMenuAction(QAction* item);
    void MainList_BuildContextualMenu(QZContextualMenu* menu);

    // The toolbar.
    void MainToolbar_Open();
    void MainToolbar_Action(QZToolbarItem* item);
    bool MainToolbar_ValidateItem(QZToolbarItem* item);

    // The delete confirmation's message.
    static QString DeleteConfirmationText();

private:
    bool isItemRowSelected() const;
    // Get Info; with enterIfShown, an info window that already shows the selected item
    // takes the keyboard.
    void showInfo(bool enterIfShown);
    // Marks the records deleted (those selected when the user was asked) and reloads.
    void deleteItems(const QList<HTMLTag::Ptr>& items);

    BasicListWindow& mWindow;
    const std::shared_ptr<ListWindowServices> mServices;
};
