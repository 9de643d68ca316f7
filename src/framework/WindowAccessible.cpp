// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowAccessible.h"

#include "AccessibleFactory.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace {

const char* const kRoleProperty = "tavlinAccessibleRole";

// Asked first with the window's own class name, before Qt's fallback for a plain QWidget.
QAccessibleInterface* windowFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    const QVariant role = widget->property(kRoleProperty);
    if (!widget->isWindow() || !role.isValid())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
}

}

namespace WindowAccessible {

void SetRole(QWidget* window, QAccessible::Role role)
{
    AccessibleFactory::InstallOnce(windowFactory);
    window->setProperty(kRoleProperty, int(role));
}

}
