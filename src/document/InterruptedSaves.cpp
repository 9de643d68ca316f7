// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterruptedSaves.h"

#include "TavlinPortableFormat.h"
#include "framework/FileKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace InterruptedSaves {

namespace {

// Every save begins with this header: the signature padded with blanks.
QByteArray savedHeader()
{
    TavlinPortableFormat document;
    const QString signature = document.documentSignature();
    return FileKit::EncodeFileText(signature + document.whitespace(int(128 - signature.size())));
}
}

QStringList Recover(const QString& documentPath)
{
    QStringList copies;
    const QFileInfo document(documentPath);
    const QDir folder = document.absoluteDir();
    const QRegularExpression temporary = FileKit::SaveTemporaryPattern(document.fileName());
    const QByteArray header = savedHeader();
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !temporary.match(entry.fileName()).hasMatch())
            continue;
        const QString path = entry.absoluteFilePath();
        QFile file;
        if (!FileKit::OpenRegularFile(path, file))
            continue;
        // Only what a save of this document began; its beginning is enough to tell.
        const QByteArray bytes = file.read(header.size());
        if (file.error() != QFile::NoError || !header.startsWith(bytes))
            continue;
        file.close();
        // Whole or cut short, it is kept: its text may be all that is left of the edits.
        for (int attempt = 0; attempt < 10; ++attempt) {
            const QString copy = RecoveryCopyPath(
                folder.absolutePath(), document.completeBaseName(), entry.lastModified());
            // QFile::rename never replaces a file: a name taken meanwhile is tried again.
            if (QFile::rename(path, copy)) {
                copies.append(copy);
                break;
            }
            if (!QFileInfo::exists(copy))
                break;
        }
    }
    return copies;
}

QString RecoveryCopyPath(const QString& folder, const QString& name, const QDateTime& when)
{
    const QDir dir(folder);
    const QString stamp = when.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QString copy = dir.filePath(QStringLiteral("%1 (recovered %2).tavlin").arg(name, stamp));
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = dir.filePath(QStringLiteral("%1 (recovered %2, %3).tavlin").arg(name, stamp).arg(n));
    return copy;
}

}
