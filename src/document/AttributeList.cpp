// SPDX-License-Identifier: GPL-3.0-or-later
#include "AttributeList.h"

#include "ElementStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

AttributeList::~AttributeList()
{
    if (!(mCap & kBorrowed))
        std::free(mData);
}

void AttributeList::grow(quint32 capacity)
{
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
    mCap &= ~kAsWritten;
    if (mSize >= capacity() || (mCap & kBorrowed))
        grow(std::max<quint32>(4, mSize * 2));
    mData[mSize++] = a;
}

void AttributeList::erase(qsizetype i)
{
    mCap &= ~kAsWritten;
    std::memmove(mData + i, mData + i + 1, sizeof(Attr) * size_t(mSize - i - 1));
    --mSize;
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
    if (mSize == 0 && store) {
        clear();
        mData = static_cast<Attr*>(store->allocate(sizeof(Attr) * size_t(n)));
        mCap = quint32(n) | kBorrowed;
    } else if (mSize + quint32(n) > capacity() || (mCap & kBorrowed)) {
        grow(mSize + quint32(n));
    }
    std::memcpy(mData + mSize, a, sizeof(Attr) * size_t(n));
    mSize += quint32(n);
}
