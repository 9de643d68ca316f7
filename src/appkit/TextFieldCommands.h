// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

class QAction;
class QWidget;

// Edit > Cut, Copy, Paste and Select All for the text field that has the keyboard focus: a
// one-line field (also an editable combo box's) or a text area.
namespace TextFieldCommands {

// The focused text field, or null when the focus is elsewhere (the list, a button, nowhere).
QWidget* FocusedField();

// Called on every focus change: remembers the focused field, except while a menu bar or a
// menu has borrowed the keyboard (Alt, F10), when the field stays the one the menus act on.
void FocusChanged();
// Called when the remembered field's selection changes.
void SelectionChanged();
// The field the Edit commands act on: the focused text field, or while a menu bar or menu has
// the keyboard, the field that had it before.
QWidget* CommandField();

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
