// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "HTMLTag.h"

#include <cstdint>
#include <memory>
#include <set>

// Hands out the reference numbers of one container's records (items or labels). It keeps what
// it has learnt of the container, so that a new number costs no walk over every record.
class RefNumberAllocator {
public:
    // The container's counter attribute.
    static const QString kLastRefNum;

    // One more than the larger of the container's counter and its largest reference number, so
    // a damaged counter never hands out a number in use; the counter is moved on to it. When
    // that would pass the top of the 32-bit range, the smallest number above 1000 that no
    // record holds.
    int32_t next(const HTMLTag::Ptr& container);
    // Forgets what was learnt (the next call looks at every record again).
    void reset() { *this = RefNumberAllocator(); }

private:
    // The records looked at so far and the largest number among them. Once the counter has
    // reached the top of the 32-bit range, every number in use too, and where the search for a
    // free one goes on.
    std::weak_ptr<HTMLTag> mContainer;
    qsizetype mSeen = 0;
    int32_t mTop = 0;
    bool mFull = false;
    std::set<int32_t> mUsed;
    int32_t mNextFree = 0;
};
