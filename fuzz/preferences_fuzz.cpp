// Arbitrary bytes as a preferences file: loading, every typed reading and a rewrite must
// neither crash nor fail.
#include "document/RPreferences.h"
#include "framework/FileKit.h"

#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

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
    if (!prefs.Commit())
        std::abort();
    prefs.Rollback();
    return 0;
}
