// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

// What a save that was ended before it finished leaves beside a document. A save writes the
// new file under a temporary name of this program's own (FileKit::SaveTemporaryName), then
// renames it over the document; a program ended in between leaves that file behind, whole or
// cut short, and the document as it was before the save.
namespace InterruptedSaves {

// Looks beside the document for such files that begin as every saved document begins. Each,
// whole or cut short, becomes a recovery copy beside the document, named after the time it was
// written; nothing is removed, and a file of any other name or content is left alone. Returns
// the paths of the recovery copies made. Call only while no save of the document can be under
// way.
QStringList Recover(const QString& documentPath);

// "<name> (recovered <date> <time>).tavlin" in the folder, with ", 2", ", 3" ... after the time
// while the name is taken.
QString RecoveryCopyPath(const QString& folder, const QString& name, const QDateTime& when);

}
