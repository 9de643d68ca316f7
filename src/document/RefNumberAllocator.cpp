// SPDX-License-Identifier: GPL-3.0-or-later
#include "RefNumberAllocator.h"

#include "framework/NumberKit.h"

#include <algorithm>
#include <limits>

namespace {

// The attribute of items and labels alike.
const QString kRefNum = QStringLiteral("refnum");

}

const QString RefNumberAllocator::kLastRefNum = QStringLiteral("lastrefnum");

int32_t RefNumberAllocator::next(const HTMLTag::Ptr& container)
{
    constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
    const QList<HTMLTag::Ptr>& children = container->Children();
    // Records are only ever appended; anything else means starting over.
    if (mContainer.lock() != container || children.size() < mSeen) {
        reset();
        mContainer = container;
    }
    for (; mSeen < children.size(); ++mSeen) {
        const int32_t refNum = NumberKit::IntVal(children[mSeen]->GetValue(kRefNum, QString()));
        mTop = std::max(mTop, refNum);
        if (mFull)
            mUsed.insert(refNum);
    }

    const int32_t counter = NumberKit::IntVal(container->GetValue(kLastRefNum, QString()));
    int32_t number = std::max(counter, mTop);
    if (number < kTop) {
        ++number;
    } else {
        if (!mFull) {
            for (const HTMLTag::Ptr& child : children)
                mUsed.insert(NumberKit::IntVal(child->GetValue(kRefNum, QString())));
            mFull = true;
            mNextFree = 1001;
        }
        while (mNextFree < kTop && mUsed.count(mNextFree))
            ++mNextFree;
        number = mNextFree;
        mUsed.insert(number);
    }
    // The record that takes the number may get it after it was looked at (a new label does).
    mTop = std::max(mTop, number);
    container->SetValue(kLastRefNum, QString::number(number));
    return number;
}
