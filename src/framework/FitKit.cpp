// SPDX-License-Identifier: GPL-3.0-or-later
#include "FitKit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace FitKit {

int NeededWidth(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->wordWrap())
            return label->width();
        const int frame = label->width() - label->contentsRect().width();
        return label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin()
            + std::max(0, label->indent()) + frame;
    }
    if (const auto* push = qobject_cast<const QPushButton*>(control)) {
        // The style's own hint lets a larger text touch the bevel: the text keeps the
        // button's margins on both sides.
        const int margin = push->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push);
        const QString caption = push->text().remove(QLatin1Char('&'));
        const int text = push->fontMetrics().horizontalAdvance(caption);
        return std::max(push->sizeHint().width(), text + 2 * margin);
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->sizeHint().width();
    return control->width();
}

void WidenAt(QWidget* window, int x, int extra)
{
    if (!window || extra <= 0)
        return;
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const QRect place = child->geometry();
        if (place.left() >= x)
            child->move(place.left() + extra, place.top());
        else if (place.right() >= x)
            child->resize(place.width() + extra, place.height());
    }
    if (window->minimumWidth() == window->maximumWidth()) {
        window->setFixedWidth(window->width() + extra);
    } else {
        window->setMinimumWidth(window->minimumWidth() + extra);
        window->resize(window->width() + extra, window->height());
    }
}

void DeepenAt(QWidget* window, int y, int extra)
{
    if (!window || extra <= 0)
        return;
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const QRect place = child->geometry();
        if (place.top() >= y)
            child->move(place.left(), place.top() + extra);
        else if (place.bottom() >= y)
            child->resize(place.width(), place.height() + extra);
    }
    if (window->minimumHeight() == window->maximumHeight()) {
        window->setFixedHeight(window->height() + extra);
    } else {
        window->setMinimumHeight(window->minimumHeight() + extra);
        window->resize(window->width(), window->height() + extra);
    }
}

void FitAcross(QWidget* window, std::initializer_list<int> lines)
{
    if (!window)
        return;
    int moved = 0;
    for (const int line : lines) {
        const int x = line + moved;
        int deficit = 0;
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect place = child->geometry();
            if (child->isWindow() || child->isHidden() || place.left() >= x || place.right() < x)
                continue;
            deficit = std::max(deficit, NeededWidth(child) - place.width());
        }
        WidenAt(window, x, deficit);
        moved += std::max(0, deficit);
    }
}

void GrowToText(QWidget* control)
{
    if (control)
        control->resize(std::max(control->width(), NeededWidth(control)), control->height());
}

}
