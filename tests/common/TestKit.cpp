#include "TestKit.h"

#include "framework/FileKit.h"
#include "framework/Platform.h"

#include <QDir>
#include <QFile>

namespace TestKit {
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

bool keepsExtendedAttributes(const QString& folder)
{
    const QString probe = QDir(folder).filePath(QStringLiteral(".xattr-probe"));
    if (!writeBytes(probe, "x"))
        return false;
    FileKit::SetMacCodes(probe, QStringLiteral("TEST"), QString());
    const bool kept = FileKit::MacType(probe) == QStringLiteral("TEST");
    QFile::remove(probe);
    return kept;
}

FixedClock::FixedClock(const QDateTime& now)
{
    Platform::SetClock([now] { return now; });
}

FixedClock::~FixedClock()
{
    Platform::SetClock({});
}
}
