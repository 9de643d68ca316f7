// SPDX-License-Identifier: GPL-3.0-or-later
#include "ElementStore.h"

#include "framework/MemoryKit.h"

#include <algorithm>
#include <cstdlib>
#include <new>

ElementStore::ElementStore(const QByteArray& bytes) : source(bytes)
{
    // The elements take about half the file's size or more: a few blocks hold them, and the
    // last block's unused room stays a small part of the file's size.
    mBlockSize = std::clamp<size_t>(size_t(bytes.size()) / 32, 16 * 1024, 4 * 1024 * 1024);
}

ElementStore::~ElementStore()
{
    for (void* b : mBlocks)
        std::free(b);
}

void ElementStore::startBlock(size_t n)
{
    const size_t size = std::max(mBlockSize, n);
    void* block = std::malloc(size);
    if (!block)
        throw std::bad_alloc();
    mBlocks.push_back(block);
    // Filled from its start right away: its pages are mapped in one step.
    MemoryKit::PrepareLargeBuffer(block, qsizetype(size));
    mNext = static_cast<char*>(block);
    mLeft = size;
}
