// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleFactory.h"

#include <QList>

namespace AccessibleFactory {

// The list lives for the whole program, so a factory passed again on a later call is skipped
// before Qt sees it.
void InstallOnce(QAccessible::InterfaceFactory factory)
{
    static QList<QAccessible::InterfaceFactory> installed;
    if (installed.contains(factory))
        return;
    installed.append(factory);
    QAccessible::installFactory(factory);
}

}
