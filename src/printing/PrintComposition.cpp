// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintComposition.h"

#include "document/ItemRecord.h"

#include <QHash>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace {
const QSize kPageSize(TavlinPrintLayout::kPageWidth, TavlinPrintLayout::kPageHeight);
}

PrintLayoutTextBlock* PrintComposition::newBlock()
{
    mBlocks.emplace_back();
    mObjectList.push_back(&mBlocks.back());
    return &mBlocks.back();
}

LabelListItem::Ptr PrintComposition::labelForRefNum(int32_t refNum, const LabelList& labels)
{
    for (const LabelListItem::Ptr& label : labels) {
        if (label && label->getRefNum() == refNum)
            return label;
    }
    return nullptr;
}

void PrintComposition::buildBlocks(const RowStore& rows, const LabelList& labels, bool useColor,
                                   const QString& title, const QString& date, const QString& memo)
{
    mLayingOut = false;
    mIndentsFixed = false;
    mPending = {};
    mBlocks.clear();
    mObjectList.clear();
    mPages.clear();
    mObjectList.reserve(size_t(3 + 2 * rows.size()));

    auto header = [this](const char* id, int32_t size, int32_t alignment, const QString& text) {
        PrintLayoutTextBlock* b = newBlock();
        b->identifier = QLatin1String(id);
        b->TextSize = size;
        b->Alignment = alignment;
        b->LeftMargin = 0;
        b->Text = text;
        return b;
    };
    mTitleBlock = header("report_title", 24, 2, title);
    mDateBlock = header("report_date", 14, 2, date);
    mMemoBlock = header("report_memo", 14, 1, memo);

    // The first label of each number, as a walk through the list finds it, without walking
    // the list once per row.
    QHash<int32_t, LabelListItem::Ptr> labelByRef;
    for (const LabelListItem::Ptr& label : labels) {
        if (label && !labelByRef.contains(label->getRefNum()))
            labelByRef.insert(label->getRefNum(), label);
    }

    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const HTMLTag::Ptr& item = it.value();
        if (!item)
            continue;
        const int32_t ref = ItemRecord(*item).label();
        // 0 is no label, even where a damaged label reads as number 0.
        const LabelListItem::Ptr label = ref != 0 ? labelByRef.value(ref) : nullptr;

        PrintLayoutTextBlock* titleBlock = newBlock();
        titleBlock->identifier = QStringLiteral("title");
        titleBlock->TextSize = 18;
        titleBlock->Alignment = 1;
        titleBlock->LeftMargin = -1;
        titleBlock->Text = ItemRecord(*item).title();
        if (label)
            titleBlock->TextColor = label->getColor();
        titleBlock->SuppressColor = !useColor;

        const QString itemMemo = ItemRecord(*item).memo();
        if (!itemMemo.isEmpty()) {
            PrintLayoutTextBlock* memoBlock = newBlock();
            memoBlock->identifier = QStringLiteral("memo");
            memoBlock->TextSize = 12;
            memoBlock->Alignment = 1;
            memoBlock->LeftMargin = -1;
            memoBlock->AlignMargin = titleBlock;
            memoBlock->Text = itemMemo;
        }
    }
}

void PrintComposition::changeFont(const QString& fontName, int32_t sizeOffset)
{
    for (PrintLayoutTextBlock* b : mObjectList) {
        b->TextFont = fontName;
        b->TextSizeOffset = sizeOffset;
    }
}

void PrintComposition::setHeaderTexts(const QString& title, const QString& date,
                                      const QString& memo)
{
    if (!mTitleBlock)
        return;
    mTitleBlock->Text = title;
    mDateBlock->Text = date;
    mMemoBlock->Text = memo;
}

void PrintComposition::setSuppressColor(bool suppress)
{
    for (PrintLayoutTextBlock* b : mObjectList)
        b->SuppressColor = suppress;
}

PrintLayoutColumn* PrintComposition::newPage(bool folded, bool fillerLines)
{
    mPages.push_back(std::make_unique<TavlinPrintLayout>());
    TavlinPrintLayout& page = *mPages.back();
    PrintLayoutColumn* left = folded ? page.addColumn(QStringLiteral("page2")) : nullptr;
    PrintLayoutColumn* items = page.addColumn(QStringLiteral("items"));
    // A folded sheet reads right half first, then left.
    items->overflow = left;
    page.setNotesFiller(fillerLines);
    page.setupColumnsForDraw(kPageSize);
    return items;
}

void PrintComposition::layOut(bool folded, bool fillerLines)
{
    beginLayOut(folded, fillerLines);
    while (!layOutNextPage()) {}
}

void PrintComposition::beginLayOut(bool folded, bool fillerLines)
{
    // A whole first lay-out measures every block, which fixes each automatic indent at the
    // size then in effect. One stopped early by a change of setting must leave the same
    // indents, so they are fixed here for every block at once.
    if (!mIndentsFixed) {
        mIndentsFixed = true;
        for (PrintLayoutTextBlock* b : mObjectList)
            b->resolveIndent();
    }
    mPages.clear();
    mFolded = folded;
    mFillerLines = fillerLines;
    mPending = mObjectList;
    mLayingOut = true;
}

bool PrintComposition::layOutNextPage()
{
    if (!mLayingOut)
        return true;
    PrintLayoutColumn* items = newPage(mFolded, mFillerLines);
    items->appendItems(mPending);
    const PrintLayoutColumn* clipping = mPages.back()->getClippingColumn();
    // Every page takes at least one block; should one ever take none, stop rather than print
    // the same blocks forever.
    if (!clipping || clipping->BlockOverflow.size() >= mPending.size()) {
        mLayingOut = false;
        mPending = {};
        return true;
    }
    mPending = clipping->BlockOverflow;
    return false;
}

QImage PrintComposition::renderPage(int index) const
{
    QImage picture(kPageSize, QImage::Format_RGB32);
    picture.fill(Qt::white);
    if (index < 0 || index >= pageCount())
        return picture;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    mPages[size_t(index)]->Draw(painter);
    return picture;
}

void PrintComposition::printPage(QPainter& painter, const QPrinter& printer, int index) const
{
    if (index < 0 || index >= pageCount())
        return;
    // The painter's origin is the top-left of the printable area; one unit becomes one point.
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Point);
    const double fit =
        std::min({1.0, area.width() / kPageSize.width(), area.height() / kPageSize.height()});
    const double sx = printer.logicalDpiX() / 72.0 * fit;
    const double sy = printer.logicalDpiY() / 72.0 * fit;
    painter.save();
    painter.scale(sx, sy);
    // Nothing of a page reaches past its own 576 × 720 points.
    painter.setClipRect(QRect(QPoint(0, 0), kPageSize));
    mPages[size_t(index)]->Draw(painter);
    painter.restore();
}

bool PrintComposition::print(QPrinter& printer) const
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0 && !printer.newPage())
            return false;
        printPage(painter, printer, i);
    }
    return painter.end();
}
