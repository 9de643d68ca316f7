// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QPointer>
#include <QString>

class QAction;
class QWidget;

// Edit > Cut, Copy, Paste and Select All for the text field that has the keyboard focus: a
// one-line field (also an editable combo box's) or a text area.
namespace TextFieldCommands {

// The focused text field, or null when the focus is elsewhere (the list, a button, nowhere).
QWidget* FocusedField();

// The text field that had the keyboard last, and a one-line field's selection while it had it:
// what the Edit commands act on while the menus have borrowed the keyboard. The menu bar keeps
// one.
struct FieldMemory {
    QPointer<QWidget> Field;
    int SelectionStart = -1;
    int SelectionLength = 0;
};

// Called on every focus change: remembers the focused field, except while a menu bar or a
// menu has borrowed the keyboard (Alt, F10), when the field stays the one the menus act on.
void FocusChanged(FieldMemory& memory);
// Called when the remembered field's selection changes.
void SelectionChanged(FieldMemory& memory);
// The field the Edit commands act on: the focused text field, or while a menu bar or menu has
// the keyboard, the field that had it before.
QWidget* CommandField(const FieldMemory& memory);

// Whether the command applies to the field now: Cut with a selection in an editable field,
// Copy with a selection, Paste with text on the clipboard in an editable field, Select All
// always; false for other commands and for no field.
bool CanPerform(const QString& itemName, QWidget* field);

// Acts on the field as its own keys would; false when the command is not one of the four or
// does not apply now.
bool Perform(const QString& itemName, QWidget* field);

// Whether the command is one of the four.
bool IsTextCommand(const QString& itemName);

}
