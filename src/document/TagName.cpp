// SPDX-License-Identifier: GPL-3.0-or-later
#include "TagName.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {
// Names kept once for the program: a document has a handful; a damaged or foreign one may
// have many, which then stay with their elements.
constexpr qsizetype kMaxNames = 512;
constexpr qsizetype kMaxNameLength = 64;

struct NameTable {
    QMutex lock;
    QHash<QString, const QString*> names;
};

NameTable& table()
{
    // Left to the end of the process: elements that outlive everything point into it.
    static NameTable* const t = new NameTable;
    return *t;
}
}

const QString* TagName::shared(const QString& name)
{
    if (name.size() > kMaxNameLength)
        return nullptr;
    NameTable& t = table();
    const QMutexLocker locker(&t.lock);
    const auto it = t.names.constFind(name);
    if (it != t.names.cend())
        return it.value();
    if (t.names.size() >= kMaxNames)
        return nullptr;
    const QString* kept = new QString(name);
    t.names.insert(*kept, kept);
    return kept;
}

const QString* TagName::meta()
{
    static const QString* const name = shared(QStringLiteral("META"));
    return name;
}

const QString* TagName::empty()
{
    static const QString* const name = new QString;
    return name;
}
