// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "document/HTMLTag.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

// One preference: a key, a type word and the value in text form, kept as a tag element so the
// store can write and read it with the tag-tree writer and reader.
class RPreferenceData : public HTMLTag {
public:
    using Ptr = std::shared_ptr<RPreferenceData>;

    RPreferenceData();
    // Reads the first tag of the text into the record (its name and attributes as they stand).
    explicit RPreferenceData(const QString& text);

    // Clears the changed mark.
    void SharedConstructor();

    bool isChanged() const { return mChanged; }
    void SetChanged(bool changed) { mChanged = changed; }
    // Whether the record was read from text not in the form the store writes (what damage
    // leaves): the store never prefers it to a record in the written form.
    bool ReadFromDamage() const { return mReadFromDamage; }
    void SetReadFromDamage(bool damaged) { mReadFromDamage = damaged; }

    void SetString(const QString& s);
    QString GetString() const;
    void SetNumber(double n);
    double GetNumber() const;
    // Leaves the changed mark alone and writes no type word.
    void SetBoolean(bool b);
    // True for "true" or "1" in any letter case.
    bool GetBoolean() const;
    // Dates are kept as their total seconds.
    void SetDate(const QDateTime& d);
    QDateTime GetDate() const;
    // Three characters whose codes are red, green and blue.
    void SetColor(const QColor& c);
    // Black for an empty value; a missing second or third character counts as 0.
    QColor GetColor() const;
    // Stores the other record's whole tag text.
    void SetObject(const Ptr& r);
    Ptr GetObject() const;
    void SetType(const QString& t);
    QString GetType() const;
    void SetKey(const QString& k);
    QString GetKey() const;

    // What the store loads must be what Commit can write so that it reads back the same: a
    // record read from a damaged file loses the parts that its written form cannot carry (tags
    // nested in it, attributes without a name or with "<" in it) and a raw "<" in a value is
    // stored escaped (it reads the same), and the name of a close tag is trimmed. False when the
    // record as a whole cannot be written back (its tag name holds "<" or begins with "/").
    bool MakeWritable();
    // True when the record has the form that the store writes: the tag name of a record, its
    // key as the first attribute, then type and value at most once each, all named as written.
    bool IsWellFormed() const;

    // Kept as the record's interface always had them; nothing is stored in hex: both give "".
    QString EncodeHexString(const QString& s) const;
    QString DecodeHexString(const QString& s) const;

    // Seconds counted from 1 January 1904, 00:00 wall-clock time, as the program has always
    // stored them; out-of-range counts are clamped.
    static qint64 TotalSeconds(const QDateTime& d);
    static QDateTime FromTotalSeconds(qint64 seconds);

    // Raised when the record's own tag has been read.
    std::function<void()> Parse;

protected:
    void Event_FinishParse() override;

    bool mChanged = false;
    bool mReadFromDamage = false;
};
