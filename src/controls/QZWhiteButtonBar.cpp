// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZWhiteButtonBar.h"

#include "QZWhiteButtonBarAccessible.h"
#include "framework/TextKit.h"

#include <QPainter>
#include <QPointer>

QZWhiteButtonBar::QZWhiteButtonBar(QWidget* parent)
    : QZCanvas(parent)
{
    QZWhiteButtonBarAccessible::InstallFactory();
}

QZWhiteButtonBar::~QZWhiteButtonBar() = default;

QZWhiteButton* QZWhiteButtonBar::Button(int index) const
{
    return index >= 0 && index < ButtonCount() ? mButton[size_t(index)].get() : nullptr;
}

QZWhiteButton* QZWhiteButtonBar::addDefaultButton(const QString& caption)
{
    auto button = std::make_unique<QZWhiteButton>();
    button->Owner = this;
    button->Caption = caption;
    button->Width(23);
    button->Height = 20;
    mButton.push_back(std::move(button));
    QZWhiteButton* added = mButton.back().get();
    added->DoOpen();
    return added;
}

void QZWhiteButtonBar::Event_Open()
{
    addDefaultButton(QStringLiteral("+"));
    addDefaultButton(QStringLiteral("-"));
    if (Open)
        Open();
    ValidateItems();
}

void QZWhiteButtonBar::paintButtonAt(QPainter& g, QZWhiteButton* button, int x)
{
    // Each button paints on a fresh picture of its own size.
    const qreal dpr = g.device() ? g.device()->devicePixelRatioF() : 1.0;
    const QSize size(button->Width(), button->Height);
    if (size.isEmpty())
        return;
    QImage picture((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::white);
    {
        QPainter surface(&picture);
        button->DoPaint(surface);
    }
    g.drawImage(QPoint(x, 0), picture);
}

void QZWhiteButtonBar::Event_Paint(QPainter& g)
{
    int x = 0;
    for (auto& button : mButton) {
        paintButtonAt(g, button.get(), x);
        x += button->Width() - 1;
    }
}

void QZWhiteButtonBar::DoPaint(QZWhiteButton* button)
{
    int x = 0;
    for (auto& b : mButton) {
        if (b.get() == button) {
            drawOnOwnSurface([&](QPainter& g) { paintButtonAt(g, button, x); });
            return;
        }
        x += b->Width() - 1;
    }
}

void QZWhiteButtonBar::DoAction(QZWhiteButton* button)
{
    if (ItemAction)
        ItemAction(button);
}

QZWhiteButton* QZWhiteButtonBar::FindItemAtPoint(int x, int, int& left)
{
    int l = 0;
    for (auto& b : mButton) {
        if (l < x && x < l + b->Width()) {
            left = l;
            return b.get();
        }
        l += b->Width() - 1;
    }
    return nullptr;
}

QZWhiteButton* QZWhiteButtonBar::FindByCaption(const QString& caption)
{
    for (auto& b : mButton) {
        if (TextKit::EqualsCI(b->Caption, caption))
            return b.get();
    }
    return nullptr;
}

void QZWhiteButtonBar::ValidateItems()
{
    if (!EnableItem)
        return;
    for (size_t i = 0; i < mButton.size(); ++i)
        EnableItem(mButton[i].get());
}

QZWhiteButton* QZWhiteButtonBar::AddButton(std::unique_ptr<QZWhiteButton> button)
{
    if (!button)
        return nullptr;
    button->Owner = this;
    mButton.push_back(std::move(button));
    // The whole bar, even when a single button was drawn since the last paint.
    refreshAll();
    return mButton.back().get();
}

bool QZWhiteButtonBar::Event_MouseDown(int x, int y)
{
    mTracked = nullptr;
    int left = 0;
    QZWhiteButton* b = FindItemAtPoint(x, y, left);
    if (!b)
        return false;
    QPointer<QZWhiteButtonBar> self(this);
    if (!b->DoMouseDown(x - left, y) || !self)
        return false;
    // The rest of the press comes through the mouse grab, not a polling loop.
    mTracked = b;
    mTrackedLeft = left;
    return true;
}

void QZWhiteButtonBar::Event_MouseDrag(int x, int y)
{
    if (mTracked)
        mTracked->DoMouseDrag(x - mTrackedLeft, y);
}

void QZWhiteButtonBar::Event_MouseUp(int x, int y)
{
    QZWhiteButton* b = mTracked;
    mTracked = nullptr;
    if (b)
        b->DoMouseUp(x - mTrackedLeft, y);
}
