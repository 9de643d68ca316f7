// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QtGlobal>

class ElementStore;

// An element's attributes, 12 bytes each: an array of exactly the read attributes in the
// document's element store when the element was read from a file (freed with the store), else
// on the heap. Names and values are slots: spans of the bytes read, or indexes of texts the
// element owns.
class AttributeList {
public:
    // A name or value: a span of the source bytes, or (kOwned set in len) an owned text.
    struct Slot {
        quint32 at = 0;
        quint32 len = 0;
    };
    static constexpr quint32 kOwned = 0x80000000u;
    static bool isOwned(Slot s) { return (s.len & kOwned) != 0; }

    // An attribute in 12 bytes: the value's slot, and the name as a text of its own (kOwned
    // set, the rest its index) or as a span that ends before the value's span starts: how far
    // before (below kNameBackLimit) and how long (kNameLenBits). A name read from a file fits
    // unless it is very long or far from its value; one that does not fit becomes a text of
    // its own.
    struct Attr {
        quint32 valueAt;
        quint32 valueLen;
        quint32 name;
    };
    static constexpr int kNameLenBits = 11;
    static constexpr quint32 kNameLenMask = (1u << kNameLenBits) - 1;
    static constexpr quint32 kNameBackLimit = 1u << (31 - kNameLenBits);

    static Slot nameOf(const Attr& a)
    {
        if (a.name & kOwned)
            return Slot{a.name & ~kOwned, kOwned};
        return Slot{a.valueAt - (a.name >> kNameLenBits), a.name & kNameLenMask};
    }
    static Slot valueOf(const Attr& a) { return Slot{a.valueAt, a.valueLen}; }
    // Packs name and value into a. False when the name is a span that does not fit: a's name
    // is then unset and must become a text of its own.
    static bool pack(Attr& a, Slot name, Slot value)
    {
        a.valueAt = value.at;
        a.valueLen = value.len;
        if (isOwned(name)) {
            a.name = name.at | kOwned;
            return true;
        }
        if (!isOwned(value) && name.at <= value.at && value.at - name.at < kNameBackLimit
            && name.len <= kNameLenMask) {
            a.name = ((value.at - name.at) << kNameLenBits) | name.len;
            return true;
        }
        return false;
    }

    AttributeList() = default;
    ~AttributeList();
    AttributeList(const AttributeList&) = delete;
    AttributeList& operator=(const AttributeList&) = delete;
    qsizetype size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    // Access that may change an attribute forgets the mark below.
    Attr* begin()
    {
        mCap &= ~kAsWritten;
        return mData;
    }
    Attr* end() { return mData + mSize; }
    const Attr* begin() const { return mData; }
    const Attr* end() const { return mData + mSize; }
    const Attr* data() const { return mData; }
    Attr& operator[](qsizetype i)
    {
        mCap &= ~kAsWritten;
        return mData[i];
    }
    const Attr& operator[](qsizetype i) const { return mData[i]; }
    const Attr& front() const { return mData[0]; }
    void push_back(const Attr& a);
    void erase(qsizetype i);
    void clear();
    // Appends n attributes; into store memory when the list is empty and a store is given.
    void append(const Attr* a, qsizetype n, ElementStore* store);
    // Marked by the reader: the start tag lies in the bytes read exactly as it is written,
    // from "<" to ">". Any change to the list, the name or the bytes drops the mark.
    bool asWritten() const { return (mCap & kAsWritten) != 0; }
    void markAsWritten(bool on) { mCap = on ? (mCap | kAsWritten) : (mCap & ~kAsWritten); }

private:
    void grow(quint32 capacity);
    quint32 capacity() const { return mCap & ~(kBorrowed | kAsWritten); }
    static constexpr quint32 kBorrowed = 0x80000000u;  // in mCap: memory of a store
    static constexpr quint32 kAsWritten = 0x40000000u; // in mCap: see asWritten()
    Attr* mData = nullptr;
    quint32 mSize = 0;
    quint32 mCap = 0;
};

static_assert(sizeof(AttributeList::Attr) == 12, "an attribute takes 12 bytes");
