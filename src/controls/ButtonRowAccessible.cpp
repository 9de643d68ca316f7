// SPDX-License-Identifier: GPL-3.0-or-later
#include "ButtonRowAccessible.h"

#include <QPointer>
#include <QWidget>

namespace {

// One button of the row, found by its index.
class ButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Holds only the row and an index, not a button object; every answer is asked of the row's
    // interface at the time, so it follows changes in the row.
    ButtonAccessible(QWidget* row, int index) : mRow(row), mIndex(index) {}

    bool isValid() const override
    {
        // Invalid once the row is gone or the row now has no more than mIndex buttons.
        return rowInterface() && mIndex < rowInterface()->buttonCount();
    }
    // No QObject of its own stands behind a button.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        QAccessibleInterface* p = parent();
        return p ? p->window() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(mRow.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Button; }

    QString text(QAccessible::Text t) const override
    {
        return isValid() ? rowInterface()->buttonText(mIndex, t) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = rowInterface()->buttonRect(mIndex);
        // The row gives the button in its own coordinates; screen readers take screen coordinates.
        return QRect(mRow->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        // Disabled when the button or the whole row is disabled.
        s.disabled = !enabled();
        s.invisible = !mRow || !mRow->isVisible();
        s.pressed = isValid() && rowInterface()->buttonPressed(mIndex);
        s.focusable = mRow && mRow->focusPolicy() != Qt::NoFocus;
        s.focused = isValid() && rowInterface()->focusedButton() == mIndex;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the action interface is offered; it carries the press action.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        return enabled() ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString& name) override
    {
        // As a click: only an enabled button of an enabled row acts.
        if (name == pressAction() && enabled())
            rowInterface()->pressButton(mIndex);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    ButtonRowAccessible* rowInterface() const
    {
        // Asks Qt for the row's interface and answers it only when it is a ButtonRowAccessible,
        // else null.
        return mRow
            ? dynamic_cast<ButtonRowAccessible*>(QAccessible::queryAccessibleInterface(mRow.data()))
            : nullptr;
    }
    bool enabled() const
    {
        return isValid() && rowInterface()->buttonEnabled(mIndex) && mRow->isEnabled();
    }

    QPointer<QWidget> mRow;
    int mIndex;
};

}

ButtonRowAccessible::ButtonRowAccessible(QWidget* row)
    : QAccessibleWidget(row, QAccessible::ToolBar)
{
}

ButtonRowAccessible::~ButtonRowAccessible()
{
    // Each child made was registered with Qt, so it is deleted through its id.
    for (QAccessible::Id id : std::as_const(mChildren))
        QAccessible::deleteAccessibleInterface(id);
}

int ButtonRowAccessible::childCount() const
{
    return buttonCount();
}

QAccessibleInterface* ButtonRowAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // A child is made on first request and kept by index, so a screen reader gets the same object
    // for the same button each time.
    if (const auto found = mChildren.constFind(index); found != mChildren.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto* button = new ButtonAccessible(widget(), index);
    // Registering hands the child to Qt, which owns it from then on.
    mChildren.insert(index, QAccessible::registerAccessibleInterface(button));
    return button;
}

int ButtonRowAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (auto it = mChildren.constBegin(); it != mChildren.constEnd(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key() < childCount() ? it.key() : -1;
    }
    return -1;
}

QAccessibleInterface* ButtonRowAccessible::childAt(int x, int y) const
{
    // The point comes in screen coordinates; a miss gives buttonAt -1, which child turns into
    // null.
    return child(buttonAt(widget()->mapFromGlobal(QPoint(x, y))));
}

QAccessibleInterface* ButtonRowAccessible::focusChild() const
{
    const int focused = focusedButton();
    // No focused button, -1, gives no focus child.
    return focused >= 0 ? child(focused) : nullptr;
}
