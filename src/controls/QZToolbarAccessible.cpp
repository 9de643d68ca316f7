// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZToolbarAccessible.h"

#include "QZToolbar.h"
#include "framework/AccessibleFactory.h"

namespace {

// Qt asks each installed factory for every object it needs an interface for; this one answers only
// for toolbars and returns null for anything else, so other factories may answer.
QAccessibleInterface* toolbarFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QZToolbar"))
        if (auto* toolbar = qobject_cast<QZToolbar*>(object))
            return new QZToolbarAccessible(toolbar);
    return nullptr;
}

}

QZToolbarAccessible::QZToolbarAccessible(QZToolbar* toolbar) : ButtonRowAccessible(toolbar) {}

void QZToolbarAccessible::InstallFactory()
{
    AccessibleFactory::InstallOnce(toolbarFactory);
}

QZToolbar* QZToolbarAccessible::toolbar() const
{
    // The cast holds because toolbarFactory builds this interface only from a QZToolbar, which is
    // the widget handed to the base.
    return static_cast<QZToolbar*>(widget());
}

int QZToolbarAccessible::buttonCount() const
{
    return toolbar()->ItemCount();
}

QString QZToolbarAccessible::buttonText(int index, QAccessible::Text t) const
{
    const QZToolbarItem* i = toolbar()->Item(index);
    if (!i)
        return QString();
    switch (t) {
    case QAccessible::Name:
        return i->Label;
    case QAccessible::Description:
        return i->HelpTag;
    default:
        return QString();
    }
}

QRect QZToolbarAccessible::buttonRect(int index) const
{
    QZToolbarItem* i = toolbar()->Item(index);
    if (!i)
        return {};
    // A button's area is its item's column: from the item's Left, as wide as the current display
    // mode makes it, over the toolbar's whole height.
    return QRect(i->Left, 0, i->WidthForDisplayMode(toolbar()->DisplayMode()), toolbar()->height());
}

bool QZToolbarAccessible::buttonEnabled(int index) const
{
    const QZToolbarItem* i = toolbar()->Item(index);
    return i && i->Enabled;
}

void QZToolbarAccessible::pressButton(int index)
{
    // The press goes through the toolbar's performSelector with the item's identifier; an index
    // with no item does nothing.
    if (const QZToolbarItem* i = toolbar()->Item(index))
        toolbar()->performSelector(i->identifier);
}

int QZToolbarAccessible::buttonAt(QPoint local) const
{
    return toolbar()->FindToolAtPoint(local.x(), local.y());
}
