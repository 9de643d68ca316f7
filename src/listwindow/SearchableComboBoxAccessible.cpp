// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchableComboBoxAccessible.h"

#include "SearchableComboBox.h"
#include "framework/AccessibleFactory.h"

namespace {

// Builds the accessible interface only for a SearchableComboBox; for any other class name or
// object it returns nullptr and builds nothing.
QAccessibleInterface* comboFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("SearchableComboBox"))
        if (auto* combo = qobject_cast<SearchableComboBox*>(object))
            return new SearchableComboBoxAccessible(combo);
    return nullptr;
}

}

SearchableComboBoxAccessible::SearchableComboBoxAccessible(QComboBox* combo)
    : NamedComboBoxAccessible(combo)
{
}

void SearchableComboBoxAccessible::InstallFactory()
{
    // Every SearchableComboBox constructor calls this, so repeated calls must leave a single
    // factory in place.
    AccessibleFactory::InstallOnce(comboFactory);
}
