// SPDX-License-Identifier: GPL-3.0-or-later
#include "DateFieldAccessible.h"

#include "framework/AccessibleFactory.h"

#include <QLabel>

namespace {

// Dynamic property that MakeField sets to true; the factory builds this interface only for labels
// that carry it.
const char* const kFieldProperty = "tavlinDateField";

// Factory for the accessibility lookup: it returns a new DateFieldAccessible for a marked QLabel
// and null for any other object.
QAccessibleInterface* dateFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QLabel") && object->property(kFieldProperty).toBool())
        if (auto* label = qobject_cast<QLabel*>(object))
            return new DateFieldAccessible(label);
    return nullptr;
}

}

// The EditableText role makes a screen reader treat the date as a text field, while state() keeps
// it read-only.
DateFieldAccessible::DateFieldAccessible(QLabel* date)
    : QAccessibleWidget(date, QAccessible::EditableText)
{
}

// The factory is installed on the first call; a null label only installs it.
void DateFieldAccessible::MakeField(QLabel* date)
{
    AccessibleFactory::InstallOnce(dateFactory);
    if (date)
        date->setProperty(kFieldProperty, true);
}

QLabel* DateFieldAccessible::label() const
{
    // widget() is the QLabel given to the constructor, so the static cast holds.
    return static_cast<QLabel*>(widget());
}

void* DateFieldAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Only the text interface is answered here; every other type goes to the base class.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString DateFieldAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return label()->text();
    // An explicit accessible name wins. Otherwise a sibling label whose buddy is this label names
    // it, with its '&' marks removed: a caption "&Created:" gives "Created:".
    if (t == QAccessible::Name && label()->accessibleName().isEmpty()) {
        // The caption whose buddy the date is, without its colon's mnemonic marks.
        const QWidget* parent = label()->parentWidget();
        // With no parent the list is empty, and the name falls to the base class.
        for (const QLabel* caption : parent
                 ? parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)
                 : QList<QLabel*>()) {
            if (caption->buddy() == label())
                return caption->text().remove(QLatin1Char('&'));
        }
    }
    // Also reached for a Name when no caption points at this label.
    return QAccessibleWidget::text(t);
}

QAccessible::State DateFieldAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    // Read-only and not editable, whatever the base class reports.
    s.readOnly = true;
    s.editable = false;
    return s;
}

// There is never a selection: both offsets are 0 for any index.
void DateFieldAccessible::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString DateFieldAccessible::text(int startOffset, int endOffset) const
{
    const QString all = label()->text();
    // Both ends are clamped into the text, and the end is never before the start. With "abcde",
    // (3, 10) gives "de", (-2, 2) gives "ab", and (4, 1) gives an empty string.
    startOffset = qBound(0, startOffset, int(all.size()));
    endOffset = qBound(startOffset, endOffset, int(all.size()));
    return all.mid(startOffset, endOffset - startOffset);
}

int DateFieldAccessible::characterCount() const
{
    return int(label()->text().size());
}

QRect DateFieldAccessible::characterRect(int offset) const
{
    const QString all = label()->text();
    // An offset outside the text gets an empty rect, which also matches no point in offsetAtPoint.
    if (offset < 0 || offset >= all.size())
        return {};
    const QFontMetrics fm = label()->fontMetrics();
    const QRect room = label()->contentsRect();
    // x is the advance of the characters before the offset. y centres one line height in the
    // contents rect: a height of 20 with a font height of 14 puts it 3 below the top.
    const int x = room.left() + fm.horizontalAdvance(all.left(offset));
    const int y = room.top() + (room.height() - fm.height()) / 2;
    const QRect local(x, y, fm.horizontalAdvance(all.at(offset)), fm.height());
    // The rect is mapped from the label's coordinates to global screen coordinates.
    return QRect(label()->mapToGlobal(local.topLeft()), local.size());
}

int DateFieldAccessible::offsetAtPoint(const QPoint& point) const
{
    // Linear scan, rebuilding each character's rect. It returns -1 when no rect contains the
    // point.
    for (int i = 0; i < characterCount(); ++i) {
        if (characterRect(i).contains(point))
            return i;
    }
    return -1;
}

QString DateFieldAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    // No text attributes: an empty string, with the range collapsed at the offset.
    return QString();
}
