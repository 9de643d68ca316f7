// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "HTMLTag.h"

#include <QString>
#include <cstdint>

// One to-do item: reads and writes the attributes of its listitem record directly, so the next
// save carries every change, and names those attributes in one place. A view made wherever a
// record is at hand; it holds no count on the record, which must outlive it.
class ItemRecord {
public:
    // The record's tag and attribute names.
    static const QString kTagName; // "listitem"
    static const QString kRefNum;  // its number, unique within the list
    static const QString kTitle;
    static const QString kLabel;         // its label's number; 0 for none
    static const QString kMemo;          // lines separated by carriage returns
    static const QString kCreated;       // a date text
    static const QString kCompleted;     // a date text; empty while the item is open
    static const QString kPriority;      // its place when every label is listed
    static const QString kLabelPriority; // its place when one label is listed

    explicit ItemRecord(HTMLTag& record) : mRecord(&record) {}

    HTMLTag& record() const { return *mRecord; }

    QString title() const;
    // The title's first maxChars characters, read without decoding the rest of a long one.
    QString titlePart(qsizetype maxChars) const;
    // Whether the title has more than maxChars characters; a title far longer is told from its
    // stored length alone, without decoding any of it.
    bool isTitleLongerThan(qsizetype maxChars) const;
    void setTitle(const QString& title);
    QString memo() const;
    QString memoPart(qsizetype maxChars) const;
    void setMemo(const QString& memo);
    QString created() const;
    void setCreated(const QString& date);
    QString completed() const;
    void setCompleted(const QString& date);
    // Whether the completion date is set, told from the stored form without decoding it
    // (escapes never make a value empty or non-empty).
    bool isCompleted() const
    {
        const qsizetype i = mRecord->AttributeIndex(kCompleted);
        return i >= 0 && mRecord->StoredValueText(i).size() > 0;
    }
    // The label number as written ("" without one) and as a number.
    QString labelText() const;
    void setLabelText(const QString& label);
    int32_t label() const;
    void setLabel(int32_t refNum);
    void setRefNum(int32_t refNum);

    // The attribute that holds the item's place in a list of every label (label 0) or of one.
    static const QString& OrderingKey(int32_t listedLabel)
    {
        return listedLabel == 0 ? kPriority : kLabelPriority;
    }

private:
    HTMLTag* mRecord;
};
