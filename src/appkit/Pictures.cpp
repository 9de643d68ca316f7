// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pictures.h"
#include "InstalledResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace Pictures {

namespace {
// Count is the number of pictures and sizes the cache array, so a new picture goes before it.
enum Which { Info, Labels, Remove, AppIcon, NewItem, Print, Count };

QImage& cache(Which which)
{
    // One slot per picture, null until its file has loaded.
    static QImage caches[Count];
    return caches[which];
}

QString& folderOverride()
{
    static QString folder;
    return folder;
}

QImage load(Which which, const char* fileName)
{
    QImage& cached = cache(which);
    // Only a loaded image is kept; a file that failed to read leaves the slot null, so the next
    // call reads it again.
    if (!cached.isNull())
        return cached;
    const QString folder = ResourcesFolder();
    // Without a resources folder nothing is read and nothing is cached.
    if (folder.isEmpty())
        return {};
    // The files are PNG data under their old names: the content decides the format.
    QImageReader reader(QDir(folder).filePath(QString::fromLatin1(fileName)));
    reader.setDecideFormatFromContent(true);
    cached = reader.read();
    return cached;
}
}

QString ResourcesFolder()
{
    // A set override is used alone: when it is not a directory the answer is empty, and the normal
    // lookup is not tried.
    if (!folderOverride().isEmpty())
        return QFileInfo(folderOverride()).isDir() ? folderOverride() : QString();
    const QDir appDir(QCoreApplication::applicationDirPath());
    // Tried in order, each relative to the executable's folder unless it is an absolute path; the
    // first one that is a directory wins.
    for (const char* candidate : {"../Resources", InstalledResourcesPath()}) {
        const QString path = QDir::cleanPath(appDir.filePath(QString::fromLatin1(candidate)));
        if (QFileInfo(path).isDir())
            return path;
    }
    return {};
}

void SetResourcesFolderOverride(const QString& folder)
{
    folderOverride() = folder;
}

void ForgetLoadedPictures()
{
    // Every slot is cleared, so each accessor reads its file again on its next call.
    for (int i = 0; i < Count; ++i)
        cache(Which(i)) = QImage();
}

QIcon ApplicationIcon()
{
    QIcon icon;
    const QString resources = ResourcesFolder();
    if (!resources.isEmpty()) {
        // Build tree: Resources/icons/hicolor; installed: share/tavlin/../icons/hicolor.
        for (const char* themeFolder : {"icons/hicolor", "../icons/hicolor"}) {
            const QDir hicolor(QDir(resources).filePath(QString::fromLatin1(themeFolder)));
            // Each size folder, such as "48x48", adds its apps/tavlin.png to the one icon; the
            // first theme folder that gave any file ends the search.
            for (const QString& size : hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                const QString file = hicolor.filePath(size + QStringLiteral("/apps/tavlin.png"));
                if (QFileInfo::exists(file))
                    icon.addFile(file);
            }
            if (!icon.isNull())
                return icon;
        }
    }
    return QIcon::fromTheme(QStringLiteral("tavlin"));
}

QImage InfoIcon()
{
    // Each accessor pairs its own cache slot with its file name.
    return load(Info, "infoIcon.pct");
}
QImage labelsIcon()
{
    return load(Labels, "labelsIcon.pct");
}
QImage removeIcon()
{
    return load(Remove, "removeIcon.pct");
}
QImage iconPic()
{
    return load(AppIcon, "iconPic.pct");
}
QImage newItemPic()
{
    return load(NewItem, "newItemPic.pct");
}
QImage printPic()
{
    return load(Print, "printPic.pct");
}

}
