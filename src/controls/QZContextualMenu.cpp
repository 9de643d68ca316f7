// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZContextualMenu.h"

#include "framework/ShownText.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QTimer>

QZContextualMenu::QZContextualMenu(QWidget* parent) : QMenu(parent), mHolder(parent)
{
    // The filter sits on the holder's window and is removed at its first Show, so Event_Open runs
    // once; without a parent it never runs from here.
    if (mHolder)
        mHolder->window()->installEventFilter(this);
    // The row's data is the unaltered text AddRow stored, so Result gets the caller's text, not
    // the shortened or escaped caption.
    connect(this, &QMenu::triggered, this,
            [this](QAction* action) { Event_Action(action->data().toString()); });
}

bool QZContextualMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (mHolder && watched == mHolder->window() && event->type() == QEvent::Show) {
        watched->removeEventFilter(this);
        Event_Open();
    }
    // The event is always passed on: the filter only watches.
    return QMenu::eventFilter(watched, event);
}

void QZContextualMenu::Event_Open()
{
    Result.clear();
    // Opening starts out cancelled and only Event_Action clears the flag, so a menu closed without
    // a choice reads as cancelled with an empty Result.
    ActionCancelled = true;
}

void QZContextualMenu::Event_Action(const QString& item)
{
    ActionCancelled = false;
    Result = item;
}

void QZContextualMenu::Reset()
{
    DeleteAllRows();
    ActionCancelled = true;
    Result.clear();
}

void QZContextualMenu::DeleteAllRows()
{
    clear();
}

void QZContextualMenu::AddRow(const QString& text)
{
    // A long entry would widen the whole menu and move it off the click.
    QString shown = ShownText::MenuEntry(text);
    // Qt takes a single "&" as a mnemonic marker; doubling it makes it show as itself, as the
    // header promises.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* action = addAction(shown);
    action->setData(text);
}

void QZContextualMenu::AddSeparator()
{
    addSeparator();
}

int QZContextualMenu::RowCount() const
{
    return int(actions().size());
}

void QZContextualMenu::PopUp()
{
    exec(QCursor::pos());
}

void QZContextualMenu::StartOnFirstEntry(QMenu* menu)
{
    // After the menu is up: an entry made active before it shows is heard before the menu is.
    QTimer::singleShot(0, menu, [menu] {
        // Does nothing if the menu has closed again or an entry is already active, for example one
        // the pointer or keyboard reached first.
        if (!menu->isVisible() || menu->activeAction())
            return;
        for (QAction* action : menu->actions()) {
            if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
                menu->setActiveAction(action);
                return;
            }
        }
    });
}
