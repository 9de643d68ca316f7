// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterruptedSaves.h"

#include "TavlinPortableFormat.h"
#include "framework/FileKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace InterruptedSaves {

namespace {

enum class Leftover { NotASave, Whole, CutShort };

// Every save begins with this header: the signature padded with blanks.
QByteArray savedHeader()
{
    TavlinPortableFormat document;
    const QString signature = document.documentSignature();
    return FileKit::EncodeFileText(signature + document.whitespace(int(128 - signature.size())));
}

Leftover classify(const QByteArray& bytes, const QByteArray& header)
{
    if (bytes.size() < header.size())
        return header.startsWith(bytes) ? Leftover::CutShort : Leftover::NotASave;
    if (!bytes.startsWith(header))
        return Leftover::NotASave;
    // The label container is written last: a whole file ends with its close tag, or, when it
    // holds no label, with its start tag. The last tag is read as the reader reads tags: from
    // the first "<" after the ">" before it to the ">" that ends the file. (A save cut off
    // right after the start tag of a container that held labels looks whole too; it is kept,
    // never removed.)
    if (!bytes.endsWith('>'))
        return Leftover::CutShort;
    const qsizetype end = bytes.size() - 1;
    const qsizetype previous = bytes.lastIndexOf('>', end - 1);
    const qsizetype lt = bytes.indexOf('<', std::max<qsizetype>(previous + 1, header.size()));
    if (lt < 0 || lt >= end)
        return Leftover::CutShort;
    QByteArray name = bytes.mid(lt + 1, end - lt - 1);
    const qsizetype blank = name.indexOf(' ');
    if (blank >= 0)
        name.truncate(blank);
    name = name.trimmed();
    if (name.startsWith('/'))
        name = name.mid(1).trimmed();
    return name.toLower() == "labels" ? Leftover::Whole : Leftover::CutShort;
}

}

QStringList Recover(const QString& documentPath)
{
    QStringList copies;
    const QFileInfo document(documentPath);
    const QDir folder = document.absoluteDir();
    // QSaveFile's temporary names: the file name, a dot and six ASCII letters.
    const QRegularExpression temporary(
        QStringLiteral("^%1\\.[A-Za-z]{6}$").arg(QRegularExpression::escape(document.fileName())));
    const QByteArray header = savedHeader();
    QByteArray documentBytes;
    bool documentRead = false;
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !temporary.match(entry.fileName()).hasMatch())
            continue;
        const QString path = entry.absoluteFilePath();
        QFile file;
        if (!FileKit::OpenRegularFile(path, file))
            continue;
        // A file of another kind is never read whole.
        QByteArray bytes = file.read(header.size());
        if (file.error() != QFile::NoError || !header.startsWith(bytes))
            continue;
        bytes += FileKit::ReadRest(file);
        if (file.error() != QFile::NoError)
            continue;
        file.close();
        switch (classify(bytes, header)) {
        case Leftover::NotASave:
            break;
        case Leftover::CutShort:
            QFile::remove(path);
            break;
        case Leftover::Whole: {
            if (!documentRead) {
                documentRead = FileKit::ReadWholeFile(documentPath, documentBytes);
                if (!documentRead)
                    documentBytes.clear();
            }
            // Nothing was changed since the document was last written: nothing to recover.
            if (documentRead && bytes == documentBytes) {
                QFile::remove(path);
                break;
            }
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
            break;
        }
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
