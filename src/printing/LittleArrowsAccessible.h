// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QAccessibleWidget>

class LittleArrows;

// What a screen reader sees of the size arrows: one spin button, named by its accessible name,
// whose value is the step it shows ("+2"), raised and lowered by its increase and decrease
// actions as the arrow keys do.
class LittleArrowsAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit LittleArrowsAccessible(LittleArrows* arrows);

    // Makes Qt build this interface for every pair of arrows (once per application).
    static void InstallFactory();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    LittleArrows* arrows() const;
};
