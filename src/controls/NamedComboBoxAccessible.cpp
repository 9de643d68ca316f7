// SPDX-License-Identifier: GPL-3.0-or-later
#include "NamedComboBoxAccessible.h"

#include "framework/AccessibleFactory.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Returns nullptr for every other class and for an editable or unnamed combo box, leaving those
// objects to whatever other interface Qt finds for them.
QAccessibleInterface* comboFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QComboBox"))
        if (auto* combo = qobject_cast<QComboBox*>(object);
            combo && !combo->isEditable() && !combo->accessibleName().isEmpty())
            return new NamedComboBoxAccessible(combo);
    return nullptr;
}

}

NamedComboBoxAccessible::NamedComboBoxAccessible(QComboBox* combo)
    : QAccessibleWidget(combo, QAccessible::ComboBox)
{
}

void NamedComboBoxAccessible::InstallFactory()
{
    AccessibleFactory::InstallOnce(comboFactory);
}

QComboBox* NamedComboBoxAccessible::combo() const
{
    // The static cast holds because the only constructor takes a QComboBox as the widget.
    return static_cast<QComboBox*>(widget());
}

QString NamedComboBoxAccessible::text(QAccessible::Text t) const
{
    // An editable box reports what is typed in its line edit; a fixed one reports the chosen
    // entry's text.
    if (t == QAccessible::Value)
        return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
    // The name is the accessible name or the caption whose buddy the box is.
    return QAccessibleWidget::text(t);
}

int NamedComboBoxAccessible::childCount() const
{
    // Child 0 is always the pop-up list and child 1 the line edit, present only while editable;
    // child and indexOfChild must keep this same numbering.
    return combo()->isEditable() ? 2 : 1;
}

QAccessibleInterface* NamedComboBoxAccessible::child(int index) const
{
    if (index == 0)
        return QAccessible::queryAccessibleInterface(combo()->view());
    if (index == 1 && combo()->isEditable())
        return QAccessible::queryAccessibleInterface(combo()->lineEdit());
    return nullptr;
}

int NamedComboBoxAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    if (child->object() == combo()->view())
        return 0;
    if (combo()->isEditable() && child->object() == combo()->lineEdit())
        return 1;
    return -1;
}

QAccessibleInterface* NamedComboBoxAccessible::childAt(int x, int y) const
{
    // x and y are screen coordinates, so the line edit's rectangle is mapped to global coordinates
    // before the test; the pop-up list is never found by position.
    if (!combo()->isEditable())
        return nullptr;
    QLineEdit* edit = combo()->lineEdit();
    const QRect shown(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    return shown.contains(x, y) ? child(1) : nullptr;
}

QStringList NamedComboBoxAccessible::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

void NamedComboBoxAccessible::doAction(const QString& actionName)
{
    // Both action names do the same thing: they hide the pop-up while its list is visible and show
    // it otherwise. Any other name is ignored.
    if (actionName != showMenuAction() && actionName != pressAction())
        return;
    if (combo()->view()->isVisible())
        combo()->hidePopup();
    else
        combo()->showPopup();
}

QStringList NamedComboBoxAccessible::keyBindingsForAction(const QString&) const
{
    // No key binding is reported for either action.
    return {};
}
