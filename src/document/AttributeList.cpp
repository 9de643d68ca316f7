// SPDX-License-Identifier: GPL-3.0-or-later
#include "AttributeList.h"

#include "ElementStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

AttributeList::~AttributeList()
{
    // Only heap arrays are freed; a borrowed array, packed or not, belongs to the store and goes
    // with it.
    if (!(mCap & kBorrowed))
        std::free(mData);
}

// Packable means every name and value is a span, laid out as ' name="value"' one after another.
// Example: base 100 and a name of 4 bytes put its value at 106; a value of 3 bytes means the next
// name must start at 111.
bool AttributeList::packable(const Attr* a, qsizetype n, quint32& base)
{
    quint32 expected = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const Slot name = nameOf(a[i]);
        const Slot value = valueOf(a[i]);
        if (isOwned(name) || isOwned(value))
            return false;
        if (i == 0) {
            base = name.at;
            if (base >= kPackedBaseLimit)
                return false;
        } else if (name.at != expected) {
            return false;
        }
        // The name's span as packedAt makes it again: it ends two bytes before the value.
        if (value.at != name.at + name.len + 2 || value.at + value.len - base > kPackedSpanLimit)
            return false;
        expected = value.at + value.len + 2;
    }
    return n > 0;
}

void AttributeList::unpackSlow()
{
    // The as-written mark survives unpacking; malloc gets at least one element so an empty list
    // still has an array.
    const quint32 keep = mCap & kAsWritten;
    Attr* data = static_cast<Attr*>(std::malloc(sizeof(Attr) * std::max<quint32>(mSize, 1)));
    if (!data)
        throw std::bad_alloc();
    for (quint32 i = 0; i < mSize; ++i)
        data[i] = packedAt(i);
    // The packed array is the store's, freed with it.
    mData = data;
    // Storing plain mSize drops kPacked and kBorrowed: the list now owns a heap array exactly as
    // large as its contents.
    mCap = mSize | keep;
}

void AttributeList::grow(quint32 capacity)
{
    // Unpacking first means the copy below moves whole Attr entries, never Packed ones.
    unpack();
    Attr* data = static_cast<Attr*>(std::malloc(sizeof(Attr) * capacity));
    if (!data)
        throw std::bad_alloc();
    if (mSize > 0)
        std::memcpy(data, mData, sizeof(Attr) * mSize);
    if (!(mCap & kBorrowed))
        std::free(mData);
    mData = data;
    mCap = capacity;
}

void AttributeList::push_back(const Attr& a)
{
    unpack();
    mCap &= ~kAsWritten;
    // A borrowed array is sized exactly, so any push onto store memory moves the list to the heap;
    // the capacity doubles, starting at 4.
    if (mSize >= capacity() || (mCap & kBorrowed))
        grow(std::max<quint32>(4, mSize * 2));
    static_cast<Attr*>(mData)[mSize++] = a;
}

void AttributeList::erase(qsizetype i)
{
    unpack();
    mCap &= ~kAsWritten;
    Attr* data = static_cast<Attr*>(mData);
    // The index must be in range; the entries after it shift down by one.
    std::memmove(data + i, data + i + 1, sizeof(Attr) * size_t(mSize - i - 1));
    --mSize;
}

void AttributeList::truncate(qsizetype n)
{
    unpack();
    mCap &= ~kAsWritten;
    mSize = quint32(n);
}

void AttributeList::clear()
{
    if (!(mCap & kBorrowed))
        std::free(mData);
    mData = nullptr;
    mSize = 0;
    mCap = 0;
}

void AttributeList::append(const Attr* a, qsizetype n, ElementStore* store)
{
    if (n <= 0)
        return;
    mCap &= ~kAsWritten;
    // Store memory is used only for a list that starts empty; clear frees any heap array it still
    // had.
    if (mSize == 0 && store) {
        clear();
        quint32 base = 0;
        if (packable(a, n, base)) {
            Packed* p = static_cast<Packed*>(store->allocate(sizeof(Packed) * size_t(n)));
            for (qsizetype i = 0; i < n; ++i)
                p[i] = Packed{quint16(a[i].valueAt - base), quint16(a[i].valueLen)};
            mData = p;
            mSize = quint32(n);
            // The base sits in the low bits of mCap beside the flags; packable keeps it below 1 <<
            // 29, the value of kPacked, so the two never overlap.
            mCap = base | kPacked | kBorrowed;
            return;
        }
        // A list that cannot be packed still goes into the store, as exactly n full entries; the
        // copy below fills them, and the unpack before it does nothing here.
        mData = store->allocate(sizeof(Attr) * size_t(n));
        mCap = quint32(n) | kBorrowed;
    } else if (mSize + quint32(n) > capacity() || (mCap & kBorrowed)) {
        grow(mSize + quint32(n));
    }
    unpack();
    std::memcpy(static_cast<Attr*>(mData) + mSize, a, sizeof(Attr) * size_t(n));
    mSize += quint32(n);
}
