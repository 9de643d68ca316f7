// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program tells a screen reader while a test listens: every notice it sends is
// recorded with what its object said then.
#include "framework/AccessibleNotice.h"

#include <QAccessible>
#include <QList>
#include <QString>
#include <ostream>

// One notice about a row as a test reads it: its kind, the row's index and the row's name then.
struct Heard {
    QAccessible::Event type;
    int row;
    QString name;
    bool operator==(const Heard&) const = default;
};

inline void PrintTo(const Heard& h, std::ostream* os)
{
    *os << "{" << int(h.type) << ", row " << h.row << ", " << h.name.toStdString() << "}";
}

class AccessibleEvents {
public:
    struct Event {
        QAccessible::Event type;
        QString name; // the object's name when the notice came
        QAccessibleInterface* iface;
        QObject* object; // the object's own widget, then; null for a row
        QObject* parent; // the widget of the object's parent, then
        int row;         // the object's row in a table or list, -1 for none
        // The parent's child count then: what Qt's AT-SPI bridge (Qt 6.4) tells as the index
        // of an object created.
        int parentChildCount;
    };

    AccessibleEvents()
    {
        events().clear();
        AccessibleNotice::SetObserver([](QAccessibleEvent* event) {
            QAccessibleInterface* iface = event->accessibleInterface();
            QAccessibleInterface* parent = iface ? iface->parent() : nullptr;
            QAccessibleTableCellInterface* cell = iface ? iface->tableCellInterface() : nullptr;
            events().append({event->type(), iface ? iface->text(QAccessible::Name) : QString(),
                             iface, iface ? iface->object() : nullptr,
                             parent ? parent->object() : nullptr, cell ? cell->rowIndex() : -1,
                             parent ? parent->childCount() : -1});
        });
    }
    ~AccessibleEvents()
    {
        AccessibleNotice::SetObserver({});
        events().clear();
    }
    AccessibleEvents(const AccessibleEvents&) = delete;
    AccessibleEvents& operator=(const AccessibleEvents&) = delete;

    static QList<Event>& events()
    {
        static QList<Event> recorded;
        return recorded;
    }
    // The notices of one type, oldest first.
    static QList<Event> of(QAccessible::Event type)
    {
        QList<Event> found;
        for (const Event& e : events()) {
            if (e.type == type)
                found.append(e);
        }
        return found;
    }
};
