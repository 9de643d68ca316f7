// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZWhiteButtonBarAccessible.h"

#include "QZWhiteButtonBar.h"
#include "framework/AccessibleFactory.h"

namespace {

// Answers only when Qt asks for this class name and the object really is a white button bar; null
// lets any other installed factory answer instead.
QAccessibleInterface* barFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QZWhiteButtonBar"))
        if (auto* bar = qobject_cast<QZWhiteButtonBar*>(object))
            return new QZWhiteButtonBarAccessible(bar);
    return nullptr;
}

}

QZWhiteButtonBarAccessible::QZWhiteButtonBarAccessible(QZWhiteButtonBar* bar)
    : ButtonRowAccessible(bar)
{
}

void QZWhiteButtonBarAccessible::InstallFactory()
{
    AccessibleFactory::InstallOnce(barFactory);
}

QZWhiteButtonBar* QZWhiteButtonBarAccessible::bar() const
{
    // The static cast holds because the constructor accepts only a QZWhiteButtonBar as the widget.
    return static_cast<QZWhiteButtonBar*>(widget());
}

int QZWhiteButtonBarAccessible::buttonCount() const
{
    return bar()->ButtonCount();
}

QString QZWhiteButtonBarAccessible::buttonText(int index, QAccessible::Text t) const
{
    const QZWhiteButton* b = bar()->Button(index);
    // Only the Name text is answered, so description, help and the rest come back empty; a button
    // with no AccessibleName is named by its caption.
    if (!b || t != QAccessible::Name)
        return QString();
    return b->AccessibleName.isEmpty() ? b->Caption : b->AccessibleName;
}

QRect QZWhiteButtonBarAccessible::buttonRect(int index) const
{
    const QZWhiteButton* b = bar()->Button(index);
    if (!b)
        return {};
    // Neighbours share one border column.
    int left = 0;
    // Each earlier button moves the left edge by its width less one, the shared border column.
    // With widths 30 and 40, button 1 starts at 29 and button 2 at 29 + 39 = 68.
    for (int i = 0; i < index; ++i)
        left += bar()->Button(i)->Width() - 1;
    // The height is capped at the bar's, so a button taller than the bar is not reported past its
    // bottom edge.
    return QRect(left, 0, b->Width(), qMin(b->Height, bar()->height()));
}

bool QZWhiteButtonBarAccessible::buttonEnabled(int index) const
{
    const QZWhiteButton* b = bar()->Button(index);
    return b && b->Enabled();
}

bool QZWhiteButtonBarAccessible::buttonPressed(int index) const
{
    const QZWhiteButton* b = bar()->Button(index);
    return b && b->State() == 1;
}

int QZWhiteButtonBarAccessible::focusedButton() const
{
    // No button is focused while the bar lacks focus, or when KeyboardButton finds no enabled
    // button, which skips the loop.
    if (!bar()->hasFocus())
        return -1;
    const QZWhiteButton* framed = bar()->KeyboardButton();
    for (int i = 0; framed && i < buttonCount(); ++i) {
        if (bar()->Button(i) == framed)
            return i;
    }
    return -1;
}

void QZWhiteButtonBarAccessible::pressButton(int index)
{
    // Runs the same DoAction as a click; an index for which Button gives no button does nothing.
    if (QZWhiteButton* b = bar()->Button(index))
        bar()->DoAction(b);
}

int QZWhiteButtonBarAccessible::buttonAt(QPoint local) const
{
    int left = 0;
    // The left edge FindItemAtPoint reports is not needed here; the button found is turned back
    // into its index by a linear search.
    const QZWhiteButton* found = bar()->FindItemAtPoint(local.x(), local.y(), left);
    for (int i = 0; found && i < buttonCount(); ++i) {
        if (bar()->Button(i) == found)
            return i;
    }
    return -1;
}
