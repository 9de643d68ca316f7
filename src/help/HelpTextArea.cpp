// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpTextArea.h"

#include "controls/QZFocusFrame.h"

#include <QPainter>

HelpTextArea::HelpTextArea(QWidget* parent) : QPlainTextEdit(parent) {}

void HelpTextArea::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter g(viewport());
    QZFocusFrame::Draw(g, viewport()->rect(), palette());
}

void HelpTextArea::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    viewport()->update();
}

void HelpTextArea::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    viewport()->update();
}

void HelpTextArea::scrollContentsBy(int dx, int dy)
{
    QPlainTextEdit::scrollContentsBy(dx, dy);
    // Scrolling moves the drawn pixels, the frame's with them: it is drawn again in place.
    if (hasFocus())
        viewport()->update();
}
