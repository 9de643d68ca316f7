// SPDX-License-Identifier: GPL-3.0-or-later
#include "FitKit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QWidget>

#include <algorithm>

namespace FitKit {

// A wrapped caption asks for no more than its current width. A single-line caption adds its text
// advance, twice its margin, its indent (a negative indent counts as 0) and whatever its frame
// takes. Controls other than captions and buttons report their current width, so they never make
// the window grow.
int NeededWidth(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->wordWrap())
            return label->width();
        // The frame and contents margins, measured as the part of the width that lies outside the
        // contents rectangle.
        const int frame = label->width() - label->contentsRect().width();
        return label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin()
            + std::max(0, label->indent()) + frame;
    }
    if (const auto* push = qobject_cast<const QPushButton*>(control)) {
        // The style's own hint lets a larger text touch the bevel: the text keeps the
        // button's margins on both sides.
        const int margin = push->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push);
        // The mnemonic marker is not drawn, so "&Save" is measured as "Save".
        const QString caption = push->text().remove(QLatin1Char('&'));
        const int text = push->fontMetrics().horizontalAdvance(caption);
        // The style's hint wins unless the text needs more. For example, a hint of 80, a text of
        // 70 and a margin of 6 give max(80, 82) = 82.
        return std::max(push->sizeHint().width(), text + 2 * margin);
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->sizeHint().width();
    return control->width();
}

namespace {

// The height a control's text has within it: what is left of the control inside its frame
// and margins.
int textRoom(const QWidget* control)
{
    // Each branch asks the style for the rectangle the text is drawn in. The control's height
    // minus this gives what its frame and margins take, which NeededHeight adds to one line of
    // text.
    QStyle* style = control->style();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->rect();
        // The frame width is given only when the field shows a frame, so a frameless field's text
        // area is not reduced by it.
        option.lineWidth =
            edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        const QMargins margins = edit->textMargins();
        return style->subElementRect(QStyle::SE_LineEditContents, &option, edit).height()
            - margins.top() - margins.bottom();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.rect = combo->rect();
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        return style
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
            .height();
    }
    if (const auto* check = qobject_cast<const QCheckBox*>(control)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.rect = check->rect();
        option.text = check->text();
        return style->subElementRect(QStyle::SE_CheckBoxContents, &option, check).height();
    }
    if (const auto* push = qobject_cast<const QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.rect = push->rect();
        option.text = push->text();
        return style->subElementRect(QStyle::SE_PushButtonContents, &option, push).height();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->contentsRect().height() - 2 * label->margin();
    return control->height();
}

}

int NeededHeight(const QWidget* control)
{
    // A wrapped caption needs the height of its lines at its present width, but never less than it
    // has. An empty single-line caption needs 0, so it never asks for more height.
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->wordWrap())
            return std::max(label->height(), label->heightForWidth(label->width()));
        if (label->text().isEmpty())
            return 0;
    }
    // The result is the font's line height plus the room outside the text. For example, a field 24
    // high whose text area is 16 high, with a line height of 18, needs 18 + 24 - 16 = 26, which is
    // 2 more.
    if (qobject_cast<const QLabel*>(control) || qobject_cast<const QLineEdit*>(control)
        || qobject_cast<const QComboBox*>(control) || qobject_cast<const QCheckBox*>(control)
        || qobject_cast<const QPushButton*>(control))
        return control->fontMetrics().height() + control->height() - textRoom(control);
    // Any other control asks for the height of its minimum size hint.
    return control->minimumSizeHint().height();
}

void WidenAt(QWidget* window, int x, int extra)
{
    // An extra of zero or less changes nothing, so fitAt can pass a deficit of 0 for a line no
    // control needs.
    if (!window || extra <= 0)
        return;
    // Only direct children are moved; their own children move with them. Child windows are placed
    // on their own and are skipped.
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const QRect place = child->geometry();
        // right() is inclusive. With x = 100 and extra = 20, a child at left 120 moves to 140. A
        // child spanning 50..149 widens by 20, and one ending at 99 stays as it is.
        if (place.left() >= x)
            child->move(place.left() + extra, place.top());
        else if (place.right() >= x)
            child->resize(place.width() + extra, place.height());
    }
    // Equal least and most widths mean a fixed width, which stays fixed at the new width.
    // Otherwise the least width rises so the window cannot shrink back past the added room.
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

namespace {

// At each line, in order, the window grows as much as the shown controls across it need; a
// line is given in the design and moves with what the earlier lines added. vertical: lines
// x across the width, else lines y across the height.
void fitAt(QWidget* window, std::initializer_list<int> lines, bool vertical)
{
    if (!window)
        return;
    // This is the total growth at earlier lines, since each later line sits that much further
    // along. With lines {100, 200} and 15 added at 100, the second line is checked at 215.
    int moved = 0;
    for (const int line : lines) {
        const int at = line + moved;
        // The deficit starts at 0, so a control with spare room never makes the window shrink.
        int deficit = 0;
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect place = child->geometry();
            const int from = vertical ? place.left() : place.top();
            const int to = vertical ? place.right() : place.bottom();
            // A child counts only when it strictly crosses the line (from < at <= to) and is
            // shown.
            if (child->isWindow() || child->isHidden() || from >= at || to < at)
                continue;
            deficit = std::max(deficit,
                               vertical ? NeededWidth(child) - place.width()
                                        : NeededHeight(child) - place.height());
        }
        if (vertical)
            WidenAt(window, at, deficit);
        else
            DeepenAt(window, at, deficit);
        moved += std::max(0, deficit);
    }
}

}

void FitAcross(QWidget* window, std::initializer_list<int> lines)
{
    fitAt(window, lines, true);
}

void FitDown(QWidget* window, std::initializer_list<int> lines)
{
    fitAt(window, lines, false);
}

void GrowToText(QWidget* control)
{
    // Only this control changes size, and never below its current width; the controls beside it
    // are not moved.
    if (control)
        control->resize(std::max(control->width(), NeededWidth(control)), control->height());
}

}
