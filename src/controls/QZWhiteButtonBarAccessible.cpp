// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZWhiteButtonBarAccessible.h"

#include "QZWhiteButtonBar.h"

#include <QPointer>

namespace {

// The left edge of the button at index in its bar: neighbours share one border column.
int leftOf(const QZWhiteButtonBar* bar, int index)
{
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += bar->Button(i)->Width() - 1;
    return left;
}

// One button of the bar, found by its index.
class ButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ButtonAccessible(QZWhiteButtonBar* bar, int index) : mBar(bar), mIndex(index) {}

    bool isValid() const override { return button() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        QAccessibleInterface* p = parent();
        return p ? p->window() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(mBar.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Button; }

    QString text(QAccessible::Text t) const override
    {
        const QZWhiteButton* b = button();
        if (!b || t != QAccessible::Name)
            return QString();
        return b->AccessibleName.isEmpty() ? b->Caption : b->AccessibleName;
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        const QZWhiteButton* b = button();
        if (!b)
            return {};
        const QPoint topLeft = mBar->mapToGlobal(QPoint(leftOf(mBar, mIndex), 0));
        return QRect(topLeft, QSize(b->Width(), qMin(b->Height, mBar->height())));
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.disabled = !enabled();
        s.invisible = !mBar || !mBar->isVisible();
        s.pressed = button() && button()->State() == 1;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        return enabled() ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString& name) override
    {
        // As a click: only an enabled button of an enabled bar acts.
        if (name == pressAction() && enabled())
            mBar->DoAction(button());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QZWhiteButton* button() const { return mBar ? mBar->Button(mIndex) : nullptr; }
    bool enabled() const
    {
        const QZWhiteButton* b = button();
        return b && b->Enabled() && mBar->isEnabled();
    }

    QPointer<QZWhiteButtonBar> mBar;
    int mIndex;
};

QAccessibleInterface* barFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QZWhiteButtonBar"))
        if (auto* bar = qobject_cast<QZWhiteButtonBar*>(object))
            return new QZWhiteButtonBarAccessible(bar);
    return nullptr;
}

}

QZWhiteButtonBarAccessible::QZWhiteButtonBarAccessible(QZWhiteButtonBar* bar)
    : QAccessibleWidget(bar, QAccessible::ToolBar)
{
}

QZWhiteButtonBarAccessible::~QZWhiteButtonBarAccessible()
{
    for (QAccessible::Id id : std::as_const(mChildren))
        QAccessible::deleteAccessibleInterface(id);
}

void QZWhiteButtonBarAccessible::InstallFactory()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(barFactory);
        installed = true;
    }
}

QZWhiteButtonBar* QZWhiteButtonBarAccessible::bar() const
{
    return static_cast<QZWhiteButtonBar*>(widget());
}

int QZWhiteButtonBarAccessible::childCount() const
{
    return bar()->ButtonCount();
}

QAccessibleInterface* QZWhiteButtonBarAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto found = mChildren.constFind(index); found != mChildren.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto* button = new ButtonAccessible(bar(), index);
    mChildren.insert(index, QAccessible::registerAccessibleInterface(button));
    return button;
}

int QZWhiteButtonBarAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (auto it = mChildren.constBegin(); it != mChildren.constEnd(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key() < childCount() ? it.key() : -1;
    }
    return -1;
}

QAccessibleInterface* QZWhiteButtonBarAccessible::childAt(int x, int y) const
{
    const QPoint local = bar()->mapFromGlobal(QPoint(x, y));
    int left = 0;
    QZWhiteButton* found = bar()->FindItemAtPoint(local.x(), local.y(), left);
    for (int i = 0; found && i < childCount(); ++i) {
        if (bar()->Button(i) == found)
            return child(i);
    }
    return nullptr;
}
