// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileTypes.h"

#include "framework/TextKit.h"

namespace FileTypes {

FileType::Ptr pTavlinPortableDocument;

namespace {
QList<FileType::Ptr> gRegistry;
}

void Initialize()
{
    pTavlinPortableDocument = std::make_shared<FileType>();
    pTavlinPortableDocument->name = kTavlinDocumentName;
    pTavlinPortableDocument->extensions = QStringList{kTavlinDocumentExtension};
    pTavlinPortableDocument->macType = kTavlinDocumentMacType;
    pTavlinPortableDocument->macCreator = kTavlinDocumentMacCreator;
    Register(pTavlinPortableDocument);
}

void Release()
{
    // The registry is emptied before the shared type pointer is dropped.
    gRegistry.clear();
    pTavlinPortableDocument.reset();
}

void Register(const FileType::Ptr& type)
{
    if (!type)
        return;
    // One entry per name: a type made again takes the place of the old one.
    for (FileType::Ptr& entry : gRegistry) {
        // The same object, or any type whose name matches ignoring case, is replaced in place, so
        // the registry keeps its order.
        if (entry == type || TextKit::EqualsCI(entry->name, type->name)) {
            entry = type;
            return;
        }
    }
    gRegistry.append(type);
}

QList<FileType::Ptr> RegisteredTypes()
{
    // Callers get the list by value, so changing it does not change the registry.
    return gRegistry;
}

}
