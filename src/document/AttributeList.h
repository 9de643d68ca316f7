// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QtGlobal>

class ElementStore;

// An element's attributes, 12 bytes each (4 when packed, see Packed): an array of exactly the
// read attributes in the document's element store when the element was read from a file (freed
// with the store), else on the heap. Names and values are slots: spans of the bytes read, or indexes of texts the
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
    // Access that may change an attribute forgets the mark below, and unpacks a packed list.
    Attr* begin()
    {
        unpack();
        mCap &= ~kAsWritten;
        return static_cast<Attr*>(mData);
    }
    Attr* end()
    {
        unpack();
        return static_cast<Attr*>(mData) + mSize;
    }
    Attr& operator[](qsizetype i)
    {
        unpack();
        mCap &= ~kAsWritten;
        return static_cast<Attr*>(mData)[i];
    }
    // Read access hands out copies: a packed list has no Attr to refer to.
    Attr operator[](qsizetype i) const
    {
        return (mCap & kPacked) ? packedAt(i) : static_cast<const Attr*>(mData)[i];
    }
    Attr front() const { return (*this)[0]; }
    class ConstIterator {
    public:
        ConstIterator(const AttributeList* list, qsizetype i) : mList(list), mI(i) {}
        Attr operator*() const { return (*mList)[mI]; }
        ConstIterator& operator++()
        {
            ++mI;
            return *this;
        }
        bool operator!=(const ConstIterator& other) const { return mI != other.mI; }

    private:
        const AttributeList* mList;
        qsizetype mI;
    };
    ConstIterator begin() const { return ConstIterator(this, 0); }
    ConstIterator end() const { return ConstIterator(this, mSize); }
    // Where the attributes lie, for walks that ask for them ahead of use.
    const void* data() const { return mData; }
    void push_back(const Attr& a);
    void erase(qsizetype i);
    // Keeps the first n attributes (n no more than there are).
    void truncate(qsizetype n);
    void clear();
    // Appends n attributes; into store memory when the list is empty and a store is given.
    void append(const Attr* a, qsizetype n, ElementStore* store);
    // Where the first name starts and the last value ends in the bytes read, without making
    // each attribute of a packed list. For a list that is not empty; meaningful when its names
    // and values are spans.
    void spanOfAll(quint32& firstNameAt, quint32& lastValueEnd) const
    {
        if (mCap & kPacked) {
            const Packed& last = static_cast<const Packed*>(mData)[mSize - 1];
            firstNameAt = mCap & (kPackedBaseLimit - 1);
            lastValueEnd = firstNameAt + last.valueOff + last.valueLen;
            return;
        }
        const Attr* a = static_cast<const Attr*>(mData);
        firstNameAt = nameOf(a[0]).at;
        lastValueEnd = a[mSize - 1].valueAt + a[mSize - 1].valueLen;
    }
    // Marked by the reader: the start tag lies in the bytes read exactly as it is written,
    // from "<" to ">". Any change to the list, the name or the bytes drops the mark.
    bool asWritten() const { return (mCap & kAsWritten) != 0; }
    void markAsWritten(bool on) { mCap = on ? (mCap | kAsWritten) : (mCap & ~kAsWritten); }

private:
    // Attributes read from a file mostly lie back to back as ' name="value"': each is then
    // known from its value's place and length alone, 4 bytes instead of 12. Such a list is
    // packed: the names follow from the values (the first starts at the base, each later one
    // two bytes after the value before it, each ends two bytes before its value).
    struct Packed {
        quint16 valueOff; // from the base
        quint16 valueLen;
    };
    static constexpr quint32 kPackedBaseLimit = 1u << 29;
    static constexpr quint32 kPackedSpanLimit = 0xFFFFu;
    Attr packedAt(qsizetype i) const
    {
        const Packed* p = static_cast<const Packed*>(mData);
        const quint32 base = mCap & (kPackedBaseLimit - 1);
        const quint32 valueAt = base + p[i].valueOff;
        const quint32 nameAt = i == 0 ? base : base + p[i - 1].valueOff + p[i - 1].valueLen + 2;
        Attr a;
        a.valueAt = valueAt;
        a.valueLen = p[i].valueLen;
        a.name = ((valueAt - nameAt) << kNameLenBits) | (valueAt - 2 - nameAt);
        return a;
    }
    // Whether n attributes can be packed; base: where the first name starts.
    static bool packable(const Attr* a, qsizetype n, quint32& base);
    // A packed list becomes a list of Attr on the heap.
    void unpack()
    {
        if (mCap & kPacked)
            unpackSlow();
    }
    void unpackSlow();
    void grow(quint32 capacity);
    quint32 capacity() const { return (mCap & kPacked) ? mSize : mCap & ~(kBorrowed | kAsWritten); }
    static constexpr quint32 kBorrowed = 0x80000000u;  // in mCap: memory of a store
    static constexpr quint32 kAsWritten = 0x40000000u; // in mCap: see asWritten()
    // In mCap: the list is packed (always in a store's memory); the low bits hold the base.
    static constexpr quint32 kPacked = 0x20000000u;
    void* mData = nullptr;
    quint32 mSize = 0;
    quint32 mCap = 0;
};

static_assert(sizeof(AttributeList::Attr) == 12, "an attribute takes 12 bytes");
