// SPDX-License-Identifier: GPL-3.0-or-later
#include "MorvantaKit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace MorvantaKit {

namespace {

QString gApplicationFolder;
QString gUserDocuments;
QString gUserPreferences;

QString applicationFolder()
{
    return gApplicationFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                        : gApplicationFolder;
}

// The user's own folder, created when missing; empty when the system names none.
QString userFolder(const QString& override, QStandardPaths::StandardLocation location)
{
    const QString path = override.isEmpty() ? QStandardPaths::writableLocation(location) : override;
    if (path.isEmpty())
        return QString();
    QDir().mkpath(path);
    return QDir::cleanPath(path);
}

// The portable data folder's child of that name (made when missing, and returned even when it
// could not be made); empty without a portable data folder. The portable folder itself is
// never created.
QString portableChild(const QString& child)
{
    const QString base = applicationFolder();
    if (base.isEmpty())
        return QString();
    const QDir app(base);
    QString candidate = app.filePath(QStringLiteral("Morvanta Mobile Data"));
    if (!QFileInfo::exists(candidate))
        candidate = app.filePath(QStringLiteral("devuser"));
    if (!QFileInfo::exists(candidate))
        return QString();
    const QString folder = QDir(candidate).filePath(child);
    if (!QFileInfo::exists(folder))
        QDir().mkdir(folder);
    return folder;
}

}

QString DocumentsFolder()
{
    const QString portable = portableChild(QStringLiteral("Documents"));
    if (!portable.isEmpty())
        return portable;
    return userFolder(gUserDocuments, QStandardPaths::DocumentsLocation);
}

QString PreferencesFolder()
{
    const QString portable = portableChild(QStringLiteral("Preferences"));
    if (!portable.isEmpty())
        return portable;
    return userFolder(gUserPreferences, QStandardPaths::GenericConfigLocation);
}

void SetBaseFolders(const QString& applicationFolder, const QString& userDocuments,
                    const QString& userPreferences)
{
    gApplicationFolder = applicationFolder;
    gUserDocuments = userDocuments;
    gUserPreferences = userPreferences;
}

}
