// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZWhiteButtonBar.h"

#include "QZWhiteButtonBarAccessible.h"
#include "framework/AccessibleNotice.h"
#include "framework/TextKit.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

QZWhiteButtonBar::QZWhiteButtonBar(QWidget* parent) : QZCanvas(parent)
{
    // Each bar makes sure its accessibility factory is installed before Qt asks for an interface.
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
    // Owner is set and the button stored before DoOpen, so an Open handler finds it in the bar.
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
    // The two default buttons come first, then the owner's Open handler, then enabling, so
    // EnableItem sees every button, including any the handler added.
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
    // Zero width or height paints nothing, not even the focus frame.
    if (size.isEmpty())
        return;
    // The picture is made in device pixels and tagged with the ratio: a 23-by-20 button at ratio 2
    // becomes 46 by 40 pixels, drawn back at 23 by 20.
    QImage picture((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::white);
    {
        QPainter surface(&picture);
        // The painter ends with this block, finishing the picture before it is drawn.
        button->DoPaint(surface);
    }
    g.drawImage(QPoint(x, 0), picture);
    // The keyboard's button is framed while the bar has the focus.
    if (hasFocus() && button == KeyboardButton()) {
        g.save();
        g.setRenderHint(QPainter::Antialiasing, false);
        g.setPen(QPen(palette().color(QPalette::Highlight), 2));
        g.setBrush(Qt::NoBrush);
        // A 2-pixel frame in the highlight colour, inset 2 from the button's edges.
        g.drawRect(QRect(x + 2, 2, size.width() - 4, size.height() - 4));
        g.restore();
    }
}

void QZWhiteButtonBar::Event_Paint(QPainter& g)
{
    int x = 0;
    for (auto& button : mButton) {
        paintButtonAt(g, button.get(), x);
        // Neighbours overlap by one column, so 23-wide buttons start at 0, 22 and 44 and share
        // their border lines.
        x += button->Width() - 1;
    }
}

void QZWhiteButtonBar::DoPaint(QZWhiteButton* button)
{
    int x = 0;
    for (auto& b : mButton) {
        if (b.get() == button) {
            // Repaints just this button at the offset Event_Paint would give it; a button not in
            // the bar paints nothing.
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
        // Strict bounds, first match wins: with two 23-wide buttons x 22 hits the first, 23 to 44
        // the second and 0 none; y is not looked at, and left is written only on a hit.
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
        // Case-insensitive; the first matching caption wins.
        if (TextKit::EqualsCI(b->Caption, caption))
            return b.get();
    }
    return nullptr;
}

void QZWhiteButtonBar::ValidateItems()
{
    // Without an EnableItem handler nothing is checked and nothing is repainted.
    if (!EnableItem)
        return;
    for (size_t i = 0; i < mButton.size(); ++i)
        EnableItem(mButton[i].get());
    // The frame moves off a button that was just disabled.
    if (hasFocus())
        refreshAll();
}

QSize QZWhiteButtonBar::minimumSizeHint() const
{
    // Never under 20 high; the width counts shared border columns once, so two 23-wide buttons
    // need 45.
    int height = 20;
    int width = 0;
    for (const auto& b : mButton) {
        height = std::max(height, b->NeededHeight());
        width += b->Width() - 1;
    }
    return QSize(width + 1, height);
}

void QZWhiteButtonBar::FitButtonsToHeight()
{
    // Every button takes the bar's height; widths are left alone.
    for (auto& b : mButton)
        b->Height = height();
    refreshAll();
}

int QZWhiteButtonBar::enabledFrom(int index, int step) const
{
    // Walks from index in steps of step until it leaves the list; -1 when no enabled button is
    // found, also for a start out of range.
    for (int i = index; i >= 0 && i < ButtonCount(); i += step) {
        if (mButton[size_t(i)]->Enabled())
            return i;
    }
    return -1;
}

QZWhiteButton* QZWhiteButtonBar::KeyboardButton() const
{
    // The last pick while it is enabled, else the nearest enabled one, rightwards first.
    int i = enabledFrom(mKeyboardIndex, 1);
    if (i < 0)
        i = enabledFrom(std::min(mKeyboardIndex, ButtonCount() - 1), -1);
    return Button(i);
}

void QZWhiteButtonBar::keyPressEvent(QKeyEvent* event)
{
    // Keypad keys still count as unmodified; any other modifier passes the key on.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) {
        QZCanvas::keyPressEvent(event);
        return;
    }
    QZWhiteButton* current = KeyboardButton();
    int index = -1;
    // The keyboard button's position, or -1 when there is none.
    for (int i = 0; i < ButtonCount(); ++i) {
        if (Button(i) == current)
            index = i;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        // At either end, or with no button, nothing moves, but the key is still accepted.
        const int next = index < 0 ? -1 : enabledFrom(index + step, step);
        if (next >= 0) {
            mKeyboardIndex = next;
            refreshAll();
            announceKeyboardButton();
        }
        event->accept();
        return;
    }
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        if (current) {
            // The button acted on becomes the remembered pick.
            mKeyboardIndex = index;
            DoAction(current);
        }
        return;
    default:
        QZCanvas::keyPressEvent(event);
    }
}

void QZWhiteButtonBar::focusInEvent(QFocusEvent* event)
{
    QZCanvas::focusInEvent(event);
    // The repaint draws the focus frame.
    refreshAll();
    // After Qt has told of the bar itself taking the focus: the button is what has it.
    QMetaObject::invokeMethod(
        this, [this] { announceKeyboardButton(); }, Qt::QueuedConnection);
}

void QZWhiteButtonBar::announceKeyboardButton()
{
    // Announces only while focused; the bar's accessible interface says which button is its focus
    // child.
    if (!hasFocus())
        return;
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(this);
    if (QAccessibleInterface* framed = bar ? bar->focusChild() : nullptr) {
        QAccessibleEvent event(framed, QAccessible::Focus);
        AccessibleNotice::Send(&event);
    }
}

void QZWhiteButtonBar::focusOutEvent(QFocusEvent* event)
{
    QZCanvas::focusOutEvent(event);
    refreshAll();
}

QZWhiteButton* QZWhiteButtonBar::AddButton(std::unique_ptr<QZWhiteButton> button)
{
    if (!button)
        return nullptr;
    // Owner is set so the button can repaint itself; unlike addDefaultButton, DoOpen is not
    // called.
    button->Owner = this;
    mButton.push_back(std::move(button));
    // The whole bar, even when a single button was drawn since the last paint.
    refreshAll();
    return mButton.back().get();
}

bool QZWhiteButtonBar::Event_MouseDown(int x, int y)
{
    // A press that no button takes leaves nothing tracked, so later drags and releases go nowhere.
    mTracked = nullptr;
    int left = 0;
    QZWhiteButton* b = FindItemAtPoint(x, y, left);
    if (!b)
        return false;
    QPointer<QZWhiteButtonBar> self(this);
    // Coordinates go to the button in its own space; the QPointer catches a MouseDown handler that
    // destroyed the bar, and then nothing is tracked.
    if (!b->DoMouseDown(x - left, y) || !self)
        return false;
    // The rest of the press comes through the mouse grab, not a polling loop.
    mTracked = b;
    // Kept so drag and release use the same offset as the press.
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
    // Cleared before the button gets the release, so tracking is over whatever its action does.
    mTracked = nullptr;
    if (b)
        b->DoMouseUp(x - mTrackedLeft, y);
}
