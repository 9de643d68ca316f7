// SPDX-License-Identifier: GPL-3.0-or-later
#include "ItemRecord.h"

#include "framework/NumberKit.h"

// Each attribute name is defined once here, and the accessors below and the list queries all use
// these texts, so changing one changes what is read from and written to saved records.
const QString ItemRecord::kTagName = QStringLiteral("listitem");
const QString ItemRecord::kRefNum = QStringLiteral("refnum");
const QString ItemRecord::kTitle = QStringLiteral("title");
const QString ItemRecord::kLabel = QStringLiteral("label");
const QString ItemRecord::kMemo = QStringLiteral("memo");
const QString ItemRecord::kCreated = QStringLiteral("created");
const QString ItemRecord::kCompleted = QStringLiteral("completed");
const QString ItemRecord::kPriority = QStringLiteral("priority");
const QString ItemRecord::kLabelPriority = QStringLiteral("locpriority");

QString ItemRecord::title() const
{
    // A missing title attribute gives an empty text, as with the other getters that pass the same
    // default.
    return mRecord->GetValue(kTitle, QString());
}

QString ItemRecord::titlePart(qsizetype maxChars) const
{
    return mRecord->GetValuePrefix(kTitle, maxChars);
}

bool ItemRecord::isTitleLongerThan(qsizetype maxChars) const
{
    // An item without a title attribute has no characters, so its title is never longer than any
    // limit.
    const qsizetype i = mRecord->AttributeIndex(kTitle);
    if (i < 0)
        return false;
    // Decoding never lengthens a value and shortens it to a third at most ("%13"), and a
    // character kept as UTF-8 takes at most three bytes.
    const qsizetype stored = mRecord->StoredValueText(i).size();
    if (stored <= maxChars)
        return false;
    // A title holds at least stored/9 characters. With maxChars 10, a stored length of 100 gives
    // 11 and answers true without decoding, while a stored length of 50 gives 5 and falls through.
    if (stored / 9 > maxChars)
        return true;
    // Between the two bounds, a prefix slightly past maxChars is decoded. If that prefix has more
    // than maxChars characters, the whole title does too.
    return titlePart(maxChars + 2).size() > maxChars;
}

void ItemRecord::setTitle(const QString& title)
{
    mRecord->SetValue(kTitle, title);
}

QString ItemRecord::memo() const
{
    return mRecord->GetValue(kMemo, QString());
}

QString ItemRecord::memoPart(qsizetype maxChars) const
{
    return mRecord->GetValuePrefix(kMemo, maxChars);
}

void ItemRecord::setMemo(const QString& memo)
{
    mRecord->SetValue(kMemo, memo);
}

QString ItemRecord::created() const
{
    return mRecord->GetValue(kCreated, QString());
}

void ItemRecord::setCreated(const QString& date)
{
    mRecord->SetValue(kCreated, date);
}

QString ItemRecord::completed() const
{
    return mRecord->GetValue(kCompleted, QString());
}

void ItemRecord::setCompleted(const QString& date)
{
    mRecord->SetValue(kCompleted, date);
}

QString ItemRecord::labelText() const
{
    return mRecord->GetValue(kLabel, QString());
}

void ItemRecord::setLabelText(const QString& label)
{
    mRecord->SetValue(kLabel, label);
}

int32_t ItemRecord::label() const
{
    // Read by index, as the queries over long lists read it, without a second lookup.
    const qsizetype i = mRecord->AttributeIndex(kLabel);
    // The stored form is escaped, so it is decoded before IntVal reads it. An absent attribute
    // sends IntVal an empty text, like GetValue's default would.
    return NumberKit::IntVal(i < 0 ? QString() : HTMLTag::decodeValue(mRecord->StoredValueAt(i)));
}

void ItemRecord::setLabel(int32_t refNum)
{
    // Written as plain decimal digits, which is the form the label query in ItemSearch reads
    // without decoding.
    mRecord->SetValue(kLabel, QString::number(refNum));
}

void ItemRecord::setRefNum(int32_t refNum)
{
    // Written as decimal text, the same way as the label number.
    mRecord->SetValue(kRefNum, QString::number(refNum));
}
