// SPDX-License-Identifier: GPL-3.0-or-later
#include "LittleArrowsAccessible.h"

#include "LittleArrows.h"
#include "framework/AccessibleFactory.h"

namespace {

// An interface is built only when the class name matches and the object really is a LittleArrows.
// Null lets other factories, or Qt's own, answer.
QAccessibleInterface* arrowsFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("LittleArrows"))
        if (auto* arrows = qobject_cast<LittleArrows*>(object))
            return new LittleArrowsAccessible(arrows);
    return nullptr;
}

}

LittleArrowsAccessible::LittleArrowsAccessible(LittleArrows* arrows)
    : QAccessibleWidget(arrows, QAccessible::SpinBox)
{
}

void LittleArrowsAccessible::InstallFactory()
{
    AccessibleFactory::InstallOnce(arrowsFactory);
}

LittleArrows* LittleArrowsAccessible::arrows() const
{
    // The static cast holds because the factory creates this interface only for LittleArrows
    // objects.
    return static_cast<LittleArrows*>(widget());
}

void* LittleArrowsAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The value interface is this same object, through its second base.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString LittleArrowsAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return arrows()->valueText();
    return QAccessibleWidget::text(t);
}

QStringList LittleArrowsAccessible::actionNames() const
{
    // There are two actions: increase, which raises Up, and decrease, which raises Down.
    return {increaseAction(), decreaseAction()};
}

void LittleArrowsAccessible::doAction(const QString& actionName)
{
    // An action whose handler is unset does nothing.
    if (actionName == increaseAction() && arrows()->Up)
        arrows()->Up();
    else if (actionName == decreaseAction() && arrows()->Down)
        arrows()->Down();
}

QStringList LittleArrowsAccessible::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == increaseAction())
        return {QStringLiteral("Up")};
    if (actionName == decreaseAction())
        return {QStringLiteral("Down")};
    return {};
}

QVariant LittleArrowsAccessible::currentValue() const
{
    return arrows()->value();
}

void LittleArrowsAccessible::setCurrentValue(const QVariant& value)
{
    // Step by step, as the arrows go: each step beeps at the end as a press would.
    const int wanted = value.toInt();
    // The value moves only if the owner's Up and Down call setValue. The loop stops when a step
    // leaves it unchanged, whether the wanted value is reached, a handler is unset or a bound
    // stops it, and it never runs more than range + 1 steps. For example, with bounds -2 to 2,
    // from 0 to 2: Up, Up, then no step, and it breaks.
    for (int guard = arrows()->maximum() - arrows()->minimum(); guard >= 0; --guard) {
        const int before = arrows()->value();
        if (wanted > before && arrows()->Up)
            arrows()->Up();
        else if (wanted < before && arrows()->Down)
            arrows()->Down();
        if (arrows()->value() == before)
            break;
    }
}

QVariant LittleArrowsAccessible::maximumValue() const
{
    return arrows()->maximum();
}

QVariant LittleArrowsAccessible::minimumValue() const
{
    return arrows()->minimum();
}

QVariant LittleArrowsAccessible::minimumStepSize() const
{
    // Each press moves the value by one unit, so that is the smallest step a screen reader can ask
    // for.
    return 1;
}
