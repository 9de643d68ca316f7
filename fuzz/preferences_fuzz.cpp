// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a preferences file: loading, every typed reading and a rewrite must
// neither crash nor fail; Commit keeps every well-formed record, and what it writes loads back
// to the very records it kept (and is then written back byte for byte). Every step is linear
// in the number of records, so large files are tried as quickly as small ones.
#include "document/RPreferences.h"
#include "framework/FileKit.h"
#include "framework/TextKit.h"

#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

// Everything of the records that the file carries: names, close marks, attributes with their
// stored values, children.
QStringList recordsOf(RPreferences& prefs, bool wellFormedOnly = false)
{
    QStringList out;
    for (const RPreferenceData::Ptr& r : prefs.GetAllData()) {
        if (wellFormedOnly && !r->IsWellFormed())
            continue;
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
        (void)record->GetString();
        (void)record->GetNumber();
        (void)record->GetBoolean();
        (void)record->GetDate();
        (void)record->GetColor();
        (void)record->GetObject();
    }
    // A store lookup walks the records: a bounded number of keys, spread over the file, are
    // looked up through it, so that the whole stays linear.
    constexpr qsizetype kLookups = 16;
    const qsizetype step = qMax<qsizetype>(1, records.size() / kLookups);
    for (qsizetype i = 0; i < records.size(); i += step) {
        const QString key = records[i]->GetKey();
        RPreferenceData::Ptr first;
        for (const RPreferenceData::Ptr& record : records) {
            if (TextKit::EqualsCI(record->GetKey(), key)) {
                first = record;
                break;
            }
        }
        // The first record of a key is found by it, whatever else the file holds.
        if (!prefs.KeyExists(key) || prefs.GetDataFromKey(key) != first)
            std::abort();
        (void)prefs.GetString(key, QString());
        (void)prefs.GetNumber(key, 0);
        (void)prefs.GetBoolean(key, false);
        (void)prefs.GetDate(key);
        (void)prefs.GetColor(key, QColor(1, 2, 3));
    }
    if (prefs.isChanged())
        std::abort();
    const QStringList wellFormed = recordsOf(prefs, true);
    if (!prefs.Commit() || recordsOf(prefs, true) != wellFormed)
        std::abort();
    const QStringList loaded = recordsOf(prefs);
    const QByteArray written = bytesOf(path);

    RPreferences again;
    if (!again.Open(path) || recordsOf(again) != loaded)
        std::abort();
    if (!again.Commit() || bytesOf(path) != written)
        std::abort();
    return 0;
}
