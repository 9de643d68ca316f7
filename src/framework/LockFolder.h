// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

// The user's private folder for the document locks and the one-Tavlin rendezvous, found by
// every Tavlin of the user whatever its environment (its place depends on the user id only).
namespace LockFolder {

struct Place {
    QString path;    // empty when the folder cannot be used
    QString problem; // why it cannot be used, for the user
    QString notice;  // why the usual folder was passed over for this one, for the user
};

// Where the folder may be: the parent of the system's per-user runtime folders, the folder
// shared by all users, and the user's home folder.
struct Roots {
    QString runUser = QStringLiteral("/run/user");
    QString tmp = QStringLiteral("/tmp");
    QString home; // empty: the home the user database gives
};

// The folder, made when it is missing: /run/user/<uid>/tavlin when the system made that
// per-user folder, otherwise /tmp/tavlin-<uid>. Where another user took that name first (or
// made it unusable), the folder is <home>/.cache/tavlin/run, which nobody else can make; once
// made, that one is used before /tmp, so that every launch finds the same folder. In the
// process that made it, every look gives the notice.
Place Get();
Place Get(const Roots& roots);

// Makes the folder at the path (mode 0700), or checks the one there: a real folder (no link),
// owned by this user, with no access for anyone else.
Place Make(const QString& path);

// Tests put the folder into a temporary folder of their own by naming it here
// (<value>/tavlin-<uid>); no user environment sets it.
inline constexpr char kTestParentVariable[] = "TAVLIN_TEST_LOCK_PARENT";
// With it, that folder stands for /tmp (with no per-user runtime folder) and this one for the
// user's home, so that tests meet a name in /tmp that is taken.
inline constexpr char kTestHomeVariable[] = "TAVLIN_TEST_LOCK_HOME";

}
