// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainMenu.h"

#include "TextFieldCommands.h"
#include "framework/MenuCommandTarget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QWidget>

namespace {

// Made on the first call to MainMenu() and deleted by ReleaseMainMenu, so every caller shares the
// same menus.
class MainMenu* gMainMenu = nullptr;

// Shortcut texts are kept in the old "Cmd+X" form; Command is Control here.
QList<QKeySequence> shortcutsFromText(const QString& text)
{
    // X11 and Wayland report Ctrl+Shift+"=" as Ctrl+"+" once Shift has made the "+", so the
    // shown Ctrl+Shift++ alone would never fire from a real keyboard.
    if (text == QLatin1String("Cmd+Shift++"))
        return {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus),
                QKeySequence(Qt::CTRL | Qt::Key_Plus)};
    // F1 is where a PC keyboard user looks for help, so the menu shows it (a menu shows the
    // first shortcut only); Ctrl+? works as well.
    if (text == QLatin1String("Cmd+?"))
        return {QKeySequence(Qt::Key_F1), QKeySequence(Qt::CTRL | Qt::Key_Question)};
    // Every "Cmd" becomes "Ctrl", so "Cmd+W" reads as the portable "Ctrl+W".
    QString portable = text;
    portable.replace(QLatin1String("Cmd"), QLatin1String("Ctrl"));
    return {QKeySequence::fromString(portable, QKeySequence::PortableText)};
}

// Null, tool windows, hidden windows and widgets that are not top-level windows or do not take
// menu commands are all rejected.
bool isCommandWindow(QWidget* w)
{
    return w && w->isWindow() && dynamic_cast<MenuCommandTarget*>(w)
        && !w->windowFlags().testFlag(Qt::Tool) && w->isVisible();
}

}

// Menus are built in the order File, Edit, View, Help; mMenus keeps that order, and InstallIn adds
// them to a bar in it. Without an application object, no signals are connected, so focus and
// clipboard changes do not refresh the items.
MainMenu::MainMenu()
{
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
    if (qApp) {
        connect(qApp, &QApplication::focusChanged, this, &MainMenu::onFocusChanged);
        // Paste follows what the clipboard holds.
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
                &MainMenu::UpdateEnabledStates);
    }
}

// The items are created with this object as parent, so QObject deletes them along with it.
MainMenu::~MainMenu()
{
    // The menus have no parent: several menu bars show them.
    qDeleteAll(mMenus);
}

// The title action shares the menu's name, so Child(name) also finds it, and UpdateEnabledStates
// recognises it through mMenuByName and leaves it enabled. Opening the menu refreshes every item
// first.
QMenu* MainMenu::addMenu(const QString& name, const QString& text, bool autoEnable)
{
    auto* menu = new QMenu(text);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    mMenus.append(menu);
    mMenuByName.insert(name, menu);
    mByName.insert(name, menu->menuAction());
    if (autoEnable)
        mAutoEnable.insert(name);
    connect(menu, &QMenu::aboutToShow, this, &MainMenu::UpdateEnabledStates);
    return menu;
}

// menuName must name a menu that addMenu already made. Item names must be unique, because a second
// insert under the same name replaces the first in mByName.
QAction* MainMenu::addItem(const QString& menuName, const QString& name, const QString& text,
                           const QString& shortcut, bool autoEnable, int role)
{
    QMenu* menu = Menu(menuName);
    auto* action = new QAction(this);
    action->setObjectName(name);
    // The text "-" makes a separator; it gets no text or shortcut, and no triggered handler below.
    if (text == QLatin1String("-")) {
        action->setSeparator(true);
    } else {
        action->setText(text);
        if (!shortcut.isEmpty())
            action->setShortcuts(shortcutsFromText(shortcut));
    }
    action->setMenuRole(QAction::MenuRole(role));
    // autoEnable is both the starting state and the default that every UpdateEnabledStates pass
    // restores before any handler changes it.
    action->setEnabled(autoEnable);
    if (autoEnable)
        mAutoEnable.insert(name);
    mByName.insert(name, action);
    menu->addAction(action);
    if (!action->isSeparator()) {
        // For example, clicking an unchecked item lets Qt check it and report true; the line below
        // unchecks it again, so the mark changes only if the handler that Dispatch reaches sets
        // it.
        connect(action, &QAction::triggered, this, [this, action, name](bool checked) {
            // Qt flips a checkable item before it reports it; here only handlers set marks.
            if (action->isCheckable())
                action->setChecked(!checked);
            Dispatch(name);
        });
    }
    return action;
}

// Menu and item texts carry "&" mnemonics, so that Alt+letter opens a menu from the keyboard;
// QAction::iconText() gives the text without them.
void MainMenu::Untitled1()
{
    addMenu(QStringLiteral("UntitledMenu3"), QStringLiteral("&File"), false);
    const QString m = QStringLiteral("UntitledMenu3");
    addItem(m, QStringLiteral("FileClose"), QStringLiteral("&Close"), QStringLiteral("Cmd+W"),
            true);
    // Starts disabled and stays so unless an enabler turns it on in EnableMenuItems.
    addItem(m, QStringLiteral("FileGetInfo"), QStringLiteral("Get &Info"), QStringLiteral("Cmd+I"),
            false);
    addItem(m, QStringLiteral("UntitledMenu5"), QStringLiteral("-"), QString(), true);
    addItem(m, QStringLiteral("FilePrint"), QStringLiteral("&Print"), QStringLiteral("Cmd+P"),
            true);
    addItem(m, QStringLiteral("UntitledMenu4"), QStringLiteral("-"), QString(), true);
    addItem(m, QStringLiteral("FileQuit"), QStringLiteral("&Quit"), QStringLiteral("Cmd+Q"), true,
            QAction::QuitRole);
}

void MainMenu::Untitled2()
{
    addMenu(QStringLiteral("EditMenu"), QStringLiteral("&Edit"), false);
    const QString m = QStringLiteral("EditMenu");
    // The Edit items start disabled; UpdateEnabledStates later sets Cut, Copy, Paste and Select
    // All from the focused text field.
    addItem(m, QStringLiteral("EditUndo"), QStringLiteral("&Undo"), QStringLiteral("Cmd+Z"), false);
    addItem(m, QStringLiteral("UntitledMenu2"), QStringLiteral("-"), QString(), false);
    addItem(m, QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QStringLiteral("Cmd+X"), false);
    addItem(m, QStringLiteral("EditCopy"), QStringLiteral("&Copy"), QStringLiteral("Cmd+C"), false);
    addItem(m, QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QStringLiteral("Cmd+V"),
            false);
    addItem(m, QStringLiteral("EditClear"), QStringLiteral("Cl&ear"), QString(), false);
    addItem(m, QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"),
            QStringLiteral("Cmd+A"), true);
    addItem(m, QStringLiteral("UntitledMenu1"), QStringLiteral("-"), QString(), true);
    addItem(m, QStringLiteral("EditFind"), QStringLiteral("&Find"), QStringLiteral("Cmd+F"), true);
    addItem(m, QStringLiteral("UntitledSeparator"), QStringLiteral("-"), QString(), true);
    addItem(m, QStringLiteral("EditPreferences"), QStringLiteral("Prefere&nces..."),
            QStringLiteral("Cmd+,"), false, QAction::PreferencesRole);
}

void MainMenu::Untitled3()
{
    addMenu(QStringLiteral("ViewMenu"), QStringLiteral("&View"), true);
    const QString m = QStringLiteral("ViewMenu");
    // The item is made checkable after it is added; this still works because the triggered handler
    // checks isCheckable() when it fires.
    addItem(m, QStringLiteral("ViewShowCompleted"), QStringLiteral("Show &Completed"), QString(),
            true)
        ->setCheckable(true);
    addItem(m, QStringLiteral("ViewRefresh"), QStringLiteral("&Refresh"), QStringLiteral("Cmd+R"),
            true);
    addItem(m, QStringLiteral("UntitledMenu0"), QStringLiteral("-"), QString(), true);
    // shortcutsFromText turns this into two sequences, Ctrl+Shift++ and Ctrl++.
    addItem(m, QStringLiteral("ViewLargerFont"), QStringLiteral("&Larger Font Size"),
            QStringLiteral("Cmd+Shift++"), true);
    addItem(m, QStringLiteral("ViewSmallerFont"), QStringLiteral("&Smaller Font Size"),
            QStringLiteral("Cmd+-"), true);
    addItem(m, QStringLiteral("ViewDefaultFont"), QStringLiteral("&Default Font Size"), QString(),
            true);
}

void MainMenu::Untitled4()
{
    addMenu(QStringLiteral("HelpMenu"), QStringLiteral("&Help"), false);
    const QString m = QStringLiteral("HelpMenu");
    addItem(m, QStringLiteral("HelpVisitMorvantaSoftware"),
            QStringLiteral("&Visit Morvanta Software..."), QString(), true);
    addItem(m, QStringLiteral("HelpProvideFeedback"), QStringLiteral("Provide &Feedback..."),
            QString(), true);
    // shortcutsFromText maps this to F1, which the menu shows, plus Ctrl+?.
    addItem(m, QStringLiteral("HelpTavlinHelp"), QStringLiteral("Tavlin &Help"),
            QStringLiteral("Cmd+?"), true);
    addItem(m, QStringLiteral("AppleAbout"), QStringLiteral("&About Tavlin..."), QString(), true,
            QAction::AboutRole);
    addItem(m, QStringLiteral("HelpCheckForUpdates"), QStringLiteral("Check For &Updates..."),
            QString(), true, QAction::ApplicationSpecificRole);
}

// Returns null for an unknown name. Menu titles and separators are found too, since addMenu and
// addItem register both.
QAction* MainMenu::Child(const QString& name) const
{
    return mByName.value(name, nullptr);
}

QMenu* MainMenu::Menu(const QString& name) const
{
    return mMenuByName.value(name, nullptr);
}

// Items come in menu order, including separators and any submenu actions; TakeKeysIn filters those
// out.
QList<QAction*> MainMenu::Items() const
{
    QList<QAction*> items;
    for (QMenu* menu : mMenus)
        items += menu->actions();
    return items;
}

// The same QMenu objects go into every bar without being reparented, which is why the destructor
// deletes them itself.
void MainMenu::InstallIn(QMenuBar* bar) const
{
    if (!bar)
        return;
    for (QMenu* menu : mMenus)
        bar->addMenu(menu);
}

// Adding the actions to a window makes their shortcuts fire while that window is active. Dispatch
// then recognises such a window by the FileClose action among its actions.
void MainMenu::TakeKeysIn(QWidget* window) const
{
    if (!window)
        return;
    for (QAction* item : Items()) {
        if (!item->isSeparator() && !item->menu())
            window->addAction(item);
    }
}

// When a dialog or tool window is active, the last command window is used instead, as long as it
// is still visible.
QWidget* MainMenu::FrontWindow() const
{
    QWidget* active = QApplication::activeWindow();
    if (isCommandWindow(active))
        return active;
    if (mLastFrontWindow && mLastFrontWindow->isVisible())
        return mLastFrontWindow;
    return nullptr;
}

// The front window is recorded before the refresh, so UpdateEnabledStates and Dispatch see the new
// one.
void MainMenu::onFocusChanged()
{
    QWidget* active = QApplication::activeWindow();
    if (isCommandWindow(active))
        mLastFrontWindow = active;
    TextFieldCommands::FocusChanged(mLastField);
    watchFocusedField();
    UpdateEnabledStates();
}

void MainMenu::watchFocusedField()
{
    // Cut and Copy follow the selection of the field that has the focus.
    disconnect(mFieldSelection);
    QWidget* field = TextFieldCommands::CommandField(mLastField);
    if (auto* line = qobject_cast<QLineEdit*>(field))
        mFieldSelection = connect(line, &QLineEdit::selectionChanged, this, [this] {
            TextFieldCommands::SelectionChanged(mLastField);
            UpdateEnabledStates();
        });
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        mFieldSelection =
            connect(plain, &QPlainTextEdit::selectionChanged, this, &MainMenu::UpdateEnabledStates);
    else if (auto* rich = qobject_cast<QTextEdit*>(field))
        mFieldSelection =
            connect(rich, &QTextEdit::selectionChanged, this, &MainMenu::UpdateEnabledStates);
}

// Each step runs only while the command is unhandled: an active side window that took the keys,
// the focus chain up to the front window, the text-field commands, the front window, the
// application through ApplicationCommand, and finally QuitRequested for Quit. The outcome is then
// reported through commandDispatched.
bool MainMenu::Dispatch(const QString& itemName)
{
    bool handled = false;
    QWidget* front = FrontWindow();
    QWidget* focus = QApplication::focusWidget();
    // A window in front of the main window that took the items' keys answers for itself first;
    // Close closes it.
    QWidget* active = QApplication::activeWindow();
    QAction* close = Child(QStringLiteral("FileClose"));
    // The active window must differ from the front window and hold the FileClose action that
    // TakeKeysIn adds.
    if (active && active != front && active->actions().contains(close)) {
        auto* own = dynamic_cast<MenuCommandTarget*>(active);
        if (own && own->HasMenuHandler(itemName)) {
            handled = own->HandleMenuCommand(itemName);
        } else if (itemName == QLatin1String("FileClose")) {
            active->close();
            handled = true;
        }
    }
    // The focused control (or the control that holds the focused part) comes first.
    if (!handled && front && focus && focus->window() == front) {
        // The walk stops below the front window, so the window's own handler runs only after the
        // text-field commands.
        for (QWidget* w = focus; w && w != front && !handled; w = w->parentWidget()) {
            auto* target = dynamic_cast<MenuCommandTarget*>(w);
            if (target && target->HasMenuHandler(itemName))
                handled = target->HandleMenuCommand(itemName);
        }
    }
    // Cut, Copy, Paste and Select All act on the text field that has the focus, in whichever
    // window it is; elsewhere they go on as any command.
    if (!handled && TextFieldCommands::IsTextCommand(itemName))
        handled = TextFieldCommands::Perform(itemName, TextFieldCommands::CommandField(mLastField));
    if (!handled && front) {
        if (auto* target = dynamic_cast<MenuCommandTarget*>(front))
            handled = target->HandleMenuCommand(itemName);
    }
    // A receiver sets handled through the pointer, which works only over a direct connection.
    if (!handled)
        emit ApplicationCommand(itemName, &handled);
    // Quit counts as handled only when something listens to QuitRequested; otherwise it stays
    // unhandled.
    if (!handled && itemName == QLatin1String("FileQuit")
        && isSignalConnected(QMetaMethod::fromSignal(&MainMenu::QuitRequested))) {
        emit QuitRequested();
        handled = true;
    }
    emit commandDispatched(itemName, handled);
    return handled;
}

// mUpdating stops a nested call, for example from signals raised while handlers enable items, from
// starting the pass again. Later steps overwrite earlier ones: defaults first, then the
// application, the front window, the nearest enabler in the focus chain and lastly the text field.
// For example, EditCopy resets to disabled, and a focused line edit with a selection enables it
// again.
void MainMenu::UpdateEnabledStates()
{
    if (mUpdating)
        return;
    mUpdating = true;
    for (auto it = mByName.constBegin(); it != mByName.constEnd(); ++it) {
        if (mMenuByName.contains(it.key()))
            continue; // the menu titles stay usable
        it.value()->setEnabled(mAutoEnable.contains(it.key()));
    }
    emit EnablingApplicationItems();
    QWidget* front = FrontWindow();
    if (auto* enabler = dynamic_cast<MenuItemsEnabler*>(front))
        enabler->EnableMenuItems();
    QWidget* focus = QApplication::focusWidget();
    if (front && focus && focus->window() == front) {
        // Only the innermost enabler between the focused widget and the front window runs; the
        // break skips any outer ones.
        for (QWidget* w = focus; w && w != front; w = w->parentWidget()) {
            if (auto* enabler = dynamic_cast<MenuItemsEnabler*>(w)) {
                enabler->EnableMenuItems();
                break;
            }
        }
    }
    if (QWidget* field = TextFieldCommands::CommandField(mLastField)) {
        for (const char* name : {"EditCut", "EditCopy", "EditPaste", "EditSelectAll"}) {
            if (QAction* action = Child(QLatin1String(name)))
                action->setEnabled(TextFieldCommands::CanPerform(QLatin1String(name), field));
        }
    }
    mUpdating = false;
}

// The elaborated "class MainMenu" is needed because this function shares the type's name. The
// first call builds the menus, and later calls return the same object.
class MainMenu* MainMenu()
{
    if (!gMainMenu)
        gMainMenu = new class MainMenu();
    return gMainMenu;
}

// Nulling the pointer lets a later MainMenu() call build a fresh menu instead of returning a
// deleted one.
void ReleaseMainMenu()
{
    delete gMainMenu;
    gMainMenu = nullptr;
}
