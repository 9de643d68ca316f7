// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "document/RPreferenceData.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// The application's preferences: an ordered list of preference records mirrored in one file,
// loaded whole by Rollback and rewritten whole by Commit. Keys ignore letter case; the first
// whole record of a key (well formed, with a value) is the one read and changed, else the first
// of any form; later whole ones are kept and written back.
class RPreferences {
public:
    // An empty store without a file: it works in memory only.
    RPreferences();
    // Opens the file; setupDefault is raised when there is nothing to load.
    explicit RPreferences(const QString& path, std::function<void()> setupDefault = {});
    ~RPreferences();

    RPreferences(const RPreferences&) = delete;
    RPreferences& operator=(const RPreferences&) = delete;

    // Binds the file and loads it; false (and nothing changed) for an empty path. A missing
    // file is no failure: the first Commit creates it.
    bool Open(const QString& path);
    // Reloads the records from the file; a missing or unreadable file keeps them as they are.
    void Rollback();
    // Rewrites the file from the records, first dropping each record that is not well formed
    // (RPreferenceData::IsWellFormed) and whose key this program never reads, and each that is
    // not whole (well formed, with a value) where its key has a whole one. False when no
    // file is bound, when the file exists but could not be read at the last load (it is never
    // replaced then), or when it could not be written; the old file is then untouched and the
    // records stay marked changed.
    bool Commit();

    void SetString(const QString& key, const QString& s);
    void SetNumber(const QString& key, int32_t n);
    void SetBoolean(const QString& key, bool b);
    void SetDate(const QString& key, const QDateTime& d);
    void SetColor(const QString& key, const QColor& c);

    QString GetString(const QString& key, const QString& defaultValue) const;
    int32_t GetNumber(const QString& key, int32_t defaultValue) const;
    bool GetBoolean(const QString& key, bool defaultValue) const;
    // Nothing when the key has no record.
    std::optional<QDateTime> GetDate(const QString& key) const;
    QDateTime GetDate(const QString& key, const QDateTime& defaultValue) const;
    // Black when the key has no record.
    QColor GetColor(const QString& key) const;
    // The default when the key has no record; a record's value is read as a colour whatever
    // it holds (an empty one is black).
    QColor GetColor(const QString& key, const QColor& defaultValue) const;

    // The first whole record of the key (well formed, with a value), else its first record of
    // any form; null when there is none.
    RPreferenceData::Ptr GetDataFromKey(const QString& key) const;
    // The record of the key, appended when missing; its key takes the letter case given.
    RPreferenceData::Ptr CreateNewPreferenceData(const QString& key);
    bool KeyExists(const QString& key) const;
    bool isChanged() const;

    // Binds the file without loading it.
    void SetFile(const QString& path) { mFile = path; }
    QString File() const { return mFile; }
    void SetFileType(const QString& t) { mFileType = t; }
    void SetFileCreator(const QString& c) { mFileCreator = c; }

    // Stores a window's place (its content area; and size unless positionOnly) under
    // name + ".window"; a place parked at -32000 is not stored. appkit/WindowLocation takes
    // the place from a window.
    void SaveWindowLocation(const QRect& place, const QString& name, bool positionOnly);
    // place moved to the stored position, and sized to a stored size when there is one;
    // nothing when no usable place is stored.
    std::optional<QRect> RestoreWindowLocation(const QRect& place, const QString& name) const;

    // The store's own record list, not a copy.
    QList<RPreferenceData::Ptr>& GetAllData() { return mData; }

    std::function<void()> SetupDefault;

protected:
    QString mFile;
    QList<RPreferenceData::Ptr> mData;
    QString mFileType;
    QString mFileCreator;
    // The file exists but could not be read at the last load.
    bool mUnreadable = false;
};
