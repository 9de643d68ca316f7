// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "AttributeList.h"

#include <QByteArray>
#include <atomic>
#include <cstddef>
#include <vector>

// Elements read from a document are allocated one after another in large blocks that are
// freed together: reading a long list takes no allocation per element, and the records lie in
// file order. Every element holds the store (through its allocator) so a record kept after
// its document is gone stays valid, and so do the bytes its spans lie in.
class ElementStore {
public:
    explicit ElementStore(const QByteArray& bytes);
    ~ElementStore();
    ElementStore(const ElementStore&) = delete;
    ElementStore& operator=(const ElementStore&) = delete;

    void* allocate(size_t n)
    {
        n = (n + kAlign - 1) & ~(kAlign - 1);
        if (n > mLeft)
            startBlock(n);
        void* at = mNext;
        mNext += n;
        mLeft -= n;
        return at;
    }
    void addRef() { mRefs.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (mRefs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    const QByteArray source;

private:
    // A new block with room for at least n bytes.
    void startBlock(size_t n);
    // Elements and attribute lists need no more (blocks from malloc start aligned for
    // anything).
    static constexpr size_t kAlign = 8;
    std::atomic<long> mRefs{0};
    std::vector<void*> mBlocks;
    char* mNext = nullptr;
    size_t mLeft = 0;
    size_t mBlockSize;
};

// Memory of a store; freeing is left to the store. Each block handed out holds the store
// until it is given back, so the store goes with the last of its elements.
template <class T>
class StoreAllocator {
public:
    using value_type = T;
    explicit StoreAllocator(ElementStore* store) : mStore(store) {}
    template <class U>
    StoreAllocator(const StoreAllocator<U>& other) : mStore(other.mStore)
    {
    }
    static_assert(alignof(T) <= 8, "the store hands out 8-byte aligned blocks");

    T* allocate(size_t n)
    {
        T* at = static_cast<T*>(mStore->allocate(n * sizeof(T)));
        mStore->addRef();
        return at;
    }
    void deallocate(T*, size_t) { mStore->release(); }
    bool operator==(const StoreAllocator& other) const { return mStore == other.mStore; }

private:
    template <class U>
    friend class StoreAllocator;
    ElementStore* mStore;
};

// Children kept as the bytes they were read from, not yet made into elements; they hold the
// store those bytes belong to.
struct UnreadChildren {
    explicit UnreadChildren(ElementStore* s) : store(s) { store->addRef(); }
    ~UnreadChildren() { store->release(); }
    UnreadChildren(const UnreadChildren&) = delete;
    UnreadChildren& operator=(const UnreadChildren&) = delete;

    // The store's bytes hold the tags.
    ElementStore* store;
    // Tags back to back in those bytes. kOwned set in len: the tags are written exactly as
    // they were read, so they are copied; otherwise one tag, read again to be written.
    std::vector<AttributeList::Slot> runs;
    qsizetype count = 0;
};
