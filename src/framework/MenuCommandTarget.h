// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QHash>
#include <QString>
#include <functional>

// Menu commands are named by their item names. Anything that answers commands (a control, a
// window, the application) keeps its handlers here; a handler answers true when it took the
// command. The dispatcher offers a command to the focused control, then the front window,
// then the application, and stops at the first true.
class MenuCommandTarget {
public:
    using Handler = std::function<bool()>;

    virtual ~MenuCommandTarget() = default;

    void BindMenuHandler(const QString& itemName, Handler handler)
    {
        mMenuHandlers.insert(itemName, std::move(handler));
    }
    bool HasMenuHandler(const QString& itemName) const { return mMenuHandlers.contains(itemName); }
    // Runs the handler bound to the name; false when none is bound or it declined.
    bool HandleMenuCommand(const QString& itemName) const
    {
        const auto it = mMenuHandlers.constFind(itemName);
        return it != mMenuHandlers.constEnd() && it.value() && it.value()();
    }

private:
    QHash<QString, Handler> mMenuHandlers;
};
