// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZToolbar.h"

#include "MK2Gradient.h"
#include "QZToolbarAccessible.h"
#include "framework/TextKit.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace {
constexpr int kFirstLeft = 13;
constexpr int kGap = 13;
constexpr int kNothingDrawn = -1000;
const QColor kBorderColour(150, 150, 150);
}

QZToolbar::QZToolbar(QWidget* parent) : QZCanvas(parent)
{
    // The items are drawn, not widgets: screen readers learn of them through this interface.
    QZToolbarAccessible::InstallFactory();
}

QZToolbar::~QZToolbar()
{
    Event_Close();
}

QZToolbarItem* QZToolbar::Item(int index) const
{
    return hasItem(index) ? mToolList[size_t(index)].get() : nullptr;
}

void QZToolbar::Event_MouseMove(int x, int y)
{
    const int index = FindToolAtPoint(x, y);
    setToolTip(hasItem(index) ? Item(index)->HelpTag : QString());
}

void QZToolbar::Event_Close()
{
    for (auto& item : mToolList) {
        if (item)
            item->Close();
        item.reset();
    }
    mToolList.clear();
}

void QZToolbar::Event_MouseDrag(int x, int y)
{
    if (mContextualPress || !hasItem(mMouseDownTool))
        return;
    if (FindToolAtPoint(x, y) == mMouseDownTool) {
        if (mDragLastDrawnState != 1) {
            DrawItem(mMouseDownTool, 1);
            mDragLastDrawnState = 1;
        }
    } else if (mDragLastDrawnState != 0) {
        DrawItem(mMouseDownTool, 0);
        mDragLastDrawnState = 0;
    }
}

void QZToolbar::Event_Open()
{
    if (Open)
        Open();
    validateItems();
}

void QZToolbar::Event_MouseUp(int x, int y)
{
    if (mContextualPress || !hasItem(mMouseDownTool)) {
        mContextualPress = false;
        mMouseDownTool = -1;
        mDragLastDrawnState = kNothingDrawn;
        return;
    }
    if (FindToolAtPoint(x, y) == mMouseDownTool && Action) {
        // The item still looks pressed while the owner acts (a dialog may open).
        QPointer<QZToolbar> self(this);
        Action(Item(mMouseDownTool));
        if (!self)
            return;
    }
    DrawItem(mMouseDownTool, 0);
    mMouseDownTool = -1;
    mDragLastDrawnState = kNothingDrawn;
}

bool QZToolbar::Event_MouseDown(int x, int y)
{
    if (IsContextualClick()) {
        const bool handled = ContextualMenuClick ? ContextualMenuClick(nullptr) : false;
        mLastContextualHandled = handled;
        mContextualPress = handled;
        return handled;
    }
    mMouseDownTool = FindToolAtPoint(x, y);
    if (mMouseDownTool == -1)
        return false;
    if (!Item(mMouseDownTool)->Enabled)
        return false;
    DrawItem(mMouseDownTool, 1);
    return true;
}

void QZToolbar::Event_Paint(QPainter& g)
{
    Draw(&g);
}

QZToolbarItem* QZToolbar::AppendItem(std::unique_ptr<QZToolbarItem> item)
{
    if (!item)
        return nullptr;
    mToolList.push_back(std::move(item));
    return mToolList.back().get();
}

void QZToolbar::SetupBorders(const QString& borders)
{
    mBorders = borders;
}

void QZToolbar::setDisplayMode(int mode)
{
    mDisplayMode = mode;
}

void QZToolbar::validateItems()
{
    for (auto& item : mToolList)
        item->Enabled = ValidateItem ? ValidateItem(item.get()) : false;
    Draw(nullptr);
}

void QZToolbar::Draw(QPainter* g)
{
    if (!g) {
        drawOnOwnSurface([this](QPainter& own) {
            // Without a background the window shows through: the look drawn before must not
            // stay under the new one.
            if (mDontDrawBackground) {
                own.save();
                own.setCompositionMode(QPainter::CompositionMode_Clear);
                own.fillRect(QRect(0, 0, SurfaceWidth(own), SurfaceHeight(own)), Qt::transparent);
                own.restore();
            }
            Draw(&own);
        });
        return;
    }
    if (!mDontDrawBackground)
        DrawBkgnd(*g, 0, SurfaceWidth(*g));
    int x = kFirstLeft;
    const bool active = Active();
    for (int i = 0; i < ItemCount(); ++i) {
        QZToolbarItem* item = Item(i);
        // An inactive window shows every item disabled without touching Enabled.
        int state = 2;
        if (item->Enabled && active)
            state = i == mDownIndex ? mState : 0;
        item->Left = x;
        item->Draw(*g, state, mDisplayMode);
        x += item->WidthForDisplayMode(mDisplayMode) + kGap;
    }
    DrawBorder(*g);
}

int QZToolbar::ItemsWidth() const
{
    int x = kFirstLeft;
    for (int i = 0; i < ItemCount(); ++i)
        x += Item(i)->WidthForDisplayMode(mDisplayMode) + kGap;
    return x;
}

int QZToolbar::NeededHeight() const
{
    // The icons stand 6 pixels down and are 32 high; a caption's baseline lies half a line
    // above the bottom (QZToolbarItem::Draw), and its text reaches one ascent above that.
    constexpr int kIconBottom = 6 + 32;
    constexpr int kClearRows = 2;
    // Measured on a scratch surface, as the items measure when they draw.
    QImage scratch(1, 1, QImage::Format_ARGB32);
    const QFontMetricsF fm(QZToolbarItem::LabelFont(), &scratch);
    // The baseline is truncated to a whole pixel, which may lift it by one.
    return int(std::ceil(kIconBottom + kClearRows + fm.ascent() + fm.lineSpacing() / 2.0)) + 1;
}

void QZToolbar::DrawItem(int index, int state)
{
    mState = state;
    mDownIndex = index;
    Draw(nullptr);
}

int QZToolbar::FindToolAtPoint(int x, int y)
{
    if (!(0 < y && y < height()))
        return -1;
    for (int i = 0; i < ItemCount(); ++i) {
        QZToolbarItem* item = Item(i);
        const int left = item->Left;
        if (left < x && x < left + item->WidthForDisplayMode(mDisplayMode))
            return i;
    }
    return -1;
}

void QZToolbar::setDrawBackground(bool drawBackground)
{
    mDontDrawBackground = !drawBackground;
}

void QZToolbar::performSelector(const QString& identifier)
{
    for (auto& item : mToolList) {
        if (TextKit::EqualsCI(item->identifier, identifier)) {
            if (Action)
                Action(item.get());
            return;
        }
    }
}

void QZToolbar::DrawBkgnd(QPainter& g, int x, int width)
{
    MK2Gradient gradient;
    gradient.StartColor = QColor(255, 255, 255);
    gradient.EndColor = QColor(221, 221, 221);
    const QList<QColor> rows = gradient.Steps(height());
    // A line from x to x + width covers both end columns.
    for (int k = 0; k < rows.size(); ++k)
        g.fillRect(x, k, width + 1, 1, rows.at(k));
}

void QZToolbar::DrawBorder(QPainter& g)
{
    g.setPen(kBorderColour);
    if (TextKit::ContainsCI(mBorders, QStringLiteral("b")))
        g.fillRect(0, height() - 1, width() + 1, 1, kBorderColour);
}

void QZToolbar::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const bool handled = ContextualMenuClick ? ContextualMenuClick(nullptr) : false;
        event->setAccepted(handled);
        return;
    }
    // The right-button press already went to the handler.
    event->setAccepted(mLastContextualHandled);
    mLastContextualHandled = false;
}
