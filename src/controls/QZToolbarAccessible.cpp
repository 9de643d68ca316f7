// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZToolbarAccessible.h"

#include "QZToolbar.h"

#include <QPointer>

namespace {

// One toolbar item, found by its index in the toolbar.
class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ItemAccessible(QZToolbar* toolbar, int index) : mToolbar(toolbar), mIndex(index) {}

    bool isValid() const override { return item() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        QAccessibleInterface* p = parent();
        return p ? p->window() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(mToolbar.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Button; }

    QString text(QAccessible::Text t) const override
    {
        const QZToolbarItem* i = item();
        if (!i)
            return QString();
        switch (t) {
        case QAccessible::Name: return i->Label;
        case QAccessible::Description: return i->HelpTag;
        default: return QString();
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        QZToolbarItem* i = item();
        if (!i)
            return {};
        const QRect local(i->Left, 0, i->WidthForDisplayMode(mToolbar->DisplayMode()),
                          mToolbar->height());
        return QRect(mToolbar->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        const QZToolbarItem* i = item();
        s.disabled = !i || !enabled();
        s.invisible = !mToolbar || !mToolbar->isVisible();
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
        // As a click: only an enabled item of an enabled toolbar acts.
        if (name == pressAction() && enabled())
            mToolbar->performSelector(item()->identifier);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QZToolbarItem* item() const { return mToolbar ? mToolbar->Item(mIndex) : nullptr; }
    bool enabled() const
    {
        const QZToolbarItem* i = item();
        return i && i->Enabled && mToolbar->isEnabled();
    }

    QPointer<QZToolbar> mToolbar;
    int mIndex;
};

QAccessibleInterface* toolbarFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QZToolbar"))
        if (auto* toolbar = qobject_cast<QZToolbar*>(object))
            return new QZToolbarAccessible(toolbar);
    return nullptr;
}

}

QZToolbarAccessible::QZToolbarAccessible(QZToolbar* toolbar)
    : QAccessibleWidget(toolbar, QAccessible::ToolBar)
{
}

QZToolbarAccessible::~QZToolbarAccessible()
{
    for (QAccessible::Id id : std::as_const(mChildren))
        QAccessible::deleteAccessibleInterface(id);
}

void QZToolbarAccessible::InstallFactory()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(toolbarFactory);
        installed = true;
    }
}

QZToolbar* QZToolbarAccessible::toolbar() const
{
    return static_cast<QZToolbar*>(widget());
}

int QZToolbarAccessible::childCount() const
{
    return toolbar()->ItemCount();
}

QAccessibleInterface* QZToolbarAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto found = mChildren.constFind(index); found != mChildren.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto* item = new ItemAccessible(toolbar(), index);
    mChildren.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

int QZToolbarAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (auto it = mChildren.constBegin(); it != mChildren.constEnd(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key() < childCount() ? it.key() : -1;
    }
    return -1;
}

QAccessibleInterface* QZToolbarAccessible::childAt(int x, int y) const
{
    const QPoint local = toolbar()->mapFromGlobal(QPoint(x, y));
    return child(toolbar()->FindToolAtPoint(local.x(), local.y()));
}
