// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// A document file type as the program registers it: a name, extensions (with the dot) and the
// Mac type and creator codes its new files get.
struct FileType {
    using Ptr = std::shared_ptr<FileType>;
    QString name;
    QStringList extensions;
    QString macType;
    QString macCreator;
};

namespace FileTypes {

// The document file type's fixed fields.
inline const QString kTavlinDocumentName = QStringLiteral("Tavlin Portable Document");
inline const QString kTavlinDocumentExtension = QStringLiteral(".tavlin");
inline const QString kTavlinDocumentMacType = QStringLiteral("TvPD");
inline const QString kTavlinDocumentMacCreator = QStringLiteral("Tvln");

// The registered document file type; null until Initialize runs and after Release.
extern FileType::Ptr pTavlinPortableDocument;

// Makes the document file type and registers it; start-up calls it once.
void Initialize();
// Drops the document file type and the registry (the shutdown step).
void Release();

// The program's registry of file types, one entry per name (letter case ignored): a type is
// registered once however often it is asked, and a type made again replaces the old one.
// The open dialog's filters come from it.
void Register(const FileType::Ptr& type);
QList<FileType::Ptr> RegisteredTypes();

}
