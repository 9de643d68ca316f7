// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

// The user's private folder for the document locks and the one-Tavlin rendezvous, found by
// every Tavlin of the user whatever its environment (its place depends on the user id only).
namespace LockFolder {

struct Place {
    QString path;    // empty when the folder cannot be used
    QString problem; // why it cannot be used, for the user
};

// The folder, made when it is missing: /run/user/<uid>/tavlin when the system made that
// per-user folder, otherwise /tmp/tavlin-<uid>.
Place Get();

// Makes the folder at the path (mode 0700), or checks the one there: a real folder (no link),
// owned by this user, with no access for anyone else.
Place Make(const QString& path);

// Tests put the folder into a temporary folder of their own by naming it here
// (<value>/tavlin-<uid>); no user environment sets it.
inline constexpr char kTestParentVariable[] = "TAVLIN_TEST_LOCK_PARENT";

}
