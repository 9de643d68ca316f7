// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "TextFieldCommands.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// A window or control that sets the enabled state of menu items before a menu shows.
class MenuItemsEnabler {
public:
    virtual ~MenuItemsEnabler() = default;
    virtual void EnableMenuItems() = 0;
};

// The one menu model: File, Edit, View and Help, with one QAction per item (its objectName
// is the item name). Every main window shows these same actions in its own QMenuBar, so an
// item's enabled state and check mark are one for all windows.
//
// A chosen item is offered, by name, to the focused control, then to the front main window,
// then to the application (through ApplicationCommand); the first handler that answers true
// ends it. Cut, Copy, Paste and Select All act on the text field that has the focus. Quit that
// nobody takes is reported with QuitRequested.
class MainMenu : public QObject {
    Q_OBJECT
public:
    MainMenu();
    ~MainMenu() override;

    // The builders, one menu each, in bar order.
    void Untitled1(); // builds the File menu
    void Untitled2(); // builds the Edit menu
    void Untitled3(); // builds the View menu
    void Untitled4(); // builds the Help menu

    // A menu, separator or item by name (menus answer their menuAction()); null for none.
    QAction* Child(const QString& name) const;
    // A menu by its name (UntitledMenu3, EditMenu, ViewMenu, HelpMenu); null for none.
    QMenu* Menu(const QString& name) const;
    // The four menus, in bar order.
    const QList<QMenu*>& Menus() const { return mMenus; }
    // Every item of every menu (separators included), in menu order.
    QList<QAction*> Items() const;
    bool AutoEnable(const QString& name) const { return mAutoEnable.contains(name); }

    // Puts the four menus into a window's own menu bar.
    void InstallIn(QMenuBar* bar) const;
    // A window without a menu bar (a floating window, the About box) takes the items' keys
    // while it is active: each acts as from the main window behind it, except Close, which
    // closes this window (through its own FileClose handler when it binds one).
    void TakeKeysIn(QWidget* window) const;

    // Offers the command to the focused control, the front window and the application.
    bool Dispatch(const QString& itemName);
    // Items back to their automatic state, then the application, the front window and its
    // focused control enable what they answer for.
    void UpdateEnabledStates();

    // The main window that menu commands go to: the active window when it answers commands,
    // else the one that was active last (a floating window does not take commands).
    QWidget* FrontWindow() const;

signals:
    // After a command has been offered; handled tells whether anyone took it.
    void commandDispatched(const QString& itemName, bool handled);
    // A command that neither the focused control nor the front window took, offered to the
    // application: the receiver that takes it sets *handled (connect it directly).
    void ApplicationCommand(const QString& itemName, bool* handled);
    // While enabled states are recomputed, before the front window's: the application enables
    // its own items.
    void EnablingApplicationItems();
    // "Quit" that nobody took (it counts as taken once anyone listens): every window through
    // its close steps, then the end.
    void QuitRequested();

private:
    QMenu* addMenu(const QString& name, const QString& text, bool autoEnable);
    QAction* addItem(const QString& menuName, const QString& name, const QString& text,
                     const QString& shortcut, bool autoEnable, int role = 0);
    void onFocusChanged();
    void watchFocusedField();

    QList<QMenu*> mMenus;
    QHash<QString, QAction*> mByName;
    QHash<QString, QMenu*> mMenuByName;
    QSet<QString> mAutoEnable;
    QPointer<QWidget> mLastFrontWindow;
    bool mUpdating = false;
    QMetaObject::Connection mFieldSelection;
    // The text field the Edit commands act on while the menus have the keyboard.
    TextFieldCommands::FieldMemory mLastField;
};

// The shared menu bar, built on the first call. The accessor hides the class name, so write
// `auto* menu = MainMenu();` (or `class MainMenu*`).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow" // the accessor is named after its class
MainMenu* MainMenu();
#pragma GCC diagnostic pop
// Drops the shared menu bar (the shutdown step); the next MainMenu() builds a new one.
void ReleaseMainMenu();
