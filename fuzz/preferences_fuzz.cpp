// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a preferences file: loading, every typed reading and a rewrite must
// neither crash nor fail, and what Commit writes loads back to the very records that were
// loaded (and is then written back byte for byte).
#include "document/RPreferences.h"
#include "framework/FileKit.h"

#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

// Everything of the records that the file carries: names, close marks, attributes with their
// stored values, children.
QStringList recordsOf(RPreferences& prefs)
{
    QStringList out;
    for (const RPreferenceData::Ptr& r : prefs.GetAllData()) {
        QStringList line{r->GetTagName(), r->isClose() ? QStringLiteral("/") : QString(),
                         QString::number(r->TagCount(QString()))};
        for (qsizetype i = 0; i < r->AttributeNames().size(); ++i)
            line << r->AttributeNames()[i] << r->StoredValues()[i];
        out << line.join(QChar(0));
    }
    return out;
}

QByteArray bytesOf(const QString& path)
{
    QByteArray bytes;
    if (!FileKit::ReadWholeFile(path, bytes))
        std::abort();
    return bytes;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    const QString path = dir.filePath(QStringLiteral("Tavlin Preferences"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!FileKit::WriteFileAtomically(path, bytes, QString()))
        std::abort();

    RPreferences prefs;
    if (!prefs.Open(path))
        std::abort();
    const QList<RPreferenceData::Ptr> records = prefs.GetAllData();
    for (const RPreferenceData::Ptr& record : records) {
        const QString key = record->GetKey();
        // The first record of a key is found by it, whatever else the file holds.
        if (!prefs.KeyExists(key))
            std::abort();
        (void)prefs.GetString(key, QString());
        (void)prefs.GetNumber(key, 0);
        (void)prefs.GetBoolean(key, false);
        (void)prefs.GetDate(key);
        (void)prefs.GetColor(key, QColor(1, 2, 3));
        (void)record->GetObject();
    }
    if (prefs.isChanged())
        std::abort();
    const QStringList loaded = recordsOf(prefs);
    if (!prefs.Commit())
        std::abort();
    const QByteArray written = bytesOf(path);

    RPreferences again;
    if (!again.Open(path) || recordsOf(again) != loaded)
        std::abort();
    if (!again.Commit() || bytesOf(path) != written)
        std::abort();
    return 0;
}
