// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "PrintLayoutTextBlock.h"
#include "TavlinPrintLayout.h"
#include "document/HTMLTag.h"
#include "document/LabelListItem.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <deque>
#include <memory>
#include <span>
#include <vector>

class QPainter;
class QPrinter;

// The printout of one list: the block list (three page headers, then each row's title and
// memo) and the pages it flows into, full page or folded. The blocks are built once; every
// lay-out flows them again from page 1.
class PrintComposition {
public:
    // Row index (display order) to item record, every row but the new-item row.
    using RowStore = QMap<int32_t, HTMLTag::Ptr>;
    using LabelList = QList<LabelListItem::Ptr>;
    using Pages = std::vector<std::unique_ptr<TavlinPrintLayout>>;

    PrintComposition() = default;
    PrintComposition(const PrintComposition&) = delete;
    PrintComposition& operator=(const PrintComposition&) = delete;

    // Builds the block list once: the headers with the given texts, then for each row its
    // title (in its label's colour unless useColor is false) and, when the memo is not empty,
    // its memo.
    void buildBlocks(const RowStore& rows, const LabelList& labels, bool useColor,
                     const QString& title, const QString& date, const QString& memo);
    // The first label of the list with that reference number; null when there is none.
    static LabelListItem::Ptr labelForRefNum(int32_t refNum, const LabelList& labels);

    void changeFont(const QString& fontName, int32_t sizeOffset);
    void setHeaderTexts(const QString& title, const QString& date, const QString& memo);
    void setSuppressColor(bool suppress);
    // Flows every block into pages of 576 × 720 points from page 1. Always ends: every page
    // takes at least one block.
    void layOut(bool folded, bool fillerLines);
    // The same a page at a time: beginLayOut drops the pages, each layOutNextPage adds one
    // and answers true once every block is placed.
    void beginLayOut(bool folded, bool fillerLines);
    bool layOutNextPage();
    bool layingOut() const { return mLayingOut; }
    // The blocks the lay-out under way has not placed yet.
    int blocksPending() const { return int(mPending.size()); }

    const Pages& pages() const { return mPages; }
    int pageCount() const { return int(mPages.size()); }
    // Page index as a picture of 576 × 720 pixels, one pixel a point, on white.
    QImage renderPage(int index) const;
    // Draws each page on a sheet of its own, at the top-left of the printable area (scaled
    // down only where that area is smaller than the page). False when printing could not start.
    bool print(QPrinter& printer) const;
    // Draws page index on the printer's current sheet, as print does, with a painter begun on it.
    void printPage(QPainter& painter, const QPrinter& printer, int index) const;

    // Every block in print order.
    const std::vector<PrintLayoutTextBlock*>& objectList() const { return mObjectList; }
    PrintLayoutTextBlock* titleBlock() const { return mTitleBlock; }
    PrintLayoutTextBlock* dateBlock() const { return mDateBlock; }
    PrintLayoutTextBlock* memoBlock() const { return mMemoBlock; }

private:
    PrintLayoutTextBlock* newBlock();
    // A new page with its columns (folded: "page2" left, "items" right, "items" passing on to
    // "page2"), sized to the page; answers its "items" column.
    PrintLayoutColumn* newPage(bool folded, bool fillerLines);

    // The blocks themselves; a deque keeps their addresses while it grows.
    std::deque<PrintLayoutTextBlock> mBlocks;
    std::vector<PrintLayoutTextBlock*> mObjectList;
    PrintLayoutTextBlock* mTitleBlock = nullptr;
    PrintLayoutTextBlock* mDateBlock = nullptr;
    PrintLayoutTextBlock* mMemoBlock = nullptr;
    Pages mPages;
    // The lay-out under way: its layout and the blocks not yet placed (the tail of the list).
    bool mLayingOut = false;
    bool mIndentsFixed = false;
    bool mFolded = false;
    bool mFillerLines = false;
    std::span<PrintLayoutTextBlock* const> mPending;
};
