// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QAccessibleWidget>

class QLabel;

// What a screen reader sees of a date the info window shows: a read-only text field named by
// the caption beside it (the label whose buddy it is), whose text is the date, found by Tab
// through the window's objects instead of only by reading the screen flat.
class DateFieldAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit DateFieldAccessible(QLabel* date);

    // Marks a caption-less label as such a field; Qt then builds this interface for it.
    static void MakeField(QLabel* date);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface: the date, read-only, with no selection and the caret at 0.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QLabel* label() const;
};
