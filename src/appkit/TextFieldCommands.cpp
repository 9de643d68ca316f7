// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFieldCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

// The four item names handled here; a menu item reaches these commands only when its name equals
// one of them.
const QString kCut = QStringLiteral("EditCut");
const QString kCopy = QStringLiteral("EditCopy");
const QString kPaste = QStringLiteral("EditPaste");
const QString kSelectAll = QStringLiteral("EditSelectAll");

bool menusHaveTheKeyboard()
{
    // True while a menu bar or an open menu holds the focus, as after Alt or F10.
    QWidget* focus = QApplication::focusWidget();
    return qobject_cast<QMenuBar*>(focus) || qobject_cast<QMenu*>(focus);
}

bool clipboardHoldsText()
{
    // Empty text counts as none, so Paste stays off for an empty clipboard.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText() && !data->text().isEmpty();
}

}

namespace TextFieldCommands {

bool IsTextCommand(const QString& itemName)
{
    return itemName == kCut || itemName == kCopy || itemName == kPaste || itemName == kSelectAll;
}

QWidget* FocusedField()
{
    QWidget* focus = QApplication::focusWidget();
    // An editable combo box holds the focus for the field inside it.
    if (auto* combo = qobject_cast<QComboBox*>(focus))
        focus = combo->isEditable() ? combo->lineEdit() : nullptr;
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus)
        || qobject_cast<QTextEdit*>(focus))
        return focus;
    return nullptr;
}

void FocusChanged(FieldMemory& memory)
{
    if (menusHaveTheKeyboard()) {
        // A one-line field drops its selection when the menu bar takes the keyboard; it is
        // put back, so that Cut and Copy chosen from the keyboard find it.
        auto* line = qobject_cast<QLineEdit*>(memory.Field.data());
        // For example, "hello" with a selection from 1 of length 3: the field dropped it, 1 + 3 is
        // within 5, so it is selected again. The bound check skips a selection the text no longer
        // holds.
        if (line && !line->hasSelectedText() && memory.SelectionLength > 0
            && memory.SelectionStart + memory.SelectionLength <= line->text().size())
            line->setSelection(memory.SelectionStart, memory.SelectionLength);
        // The remembered field is kept as it is while the menus hold the keyboard.
        return;
    }
    memory.Field = FocusedField();
    // A newly focused field starts with no remembered selection, then records its own through
    // SelectionChanged if it holds the focus.
    memory.SelectionLength = 0;
    SelectionChanged(memory);
}

void SelectionChanged(FieldMemory& memory)
{
    auto* line = qobject_cast<QLineEdit*>(memory.Field.data());
    // Not the deselection that comes with losing the keyboard.
    if (line && line->hasFocus()) {
        memory.SelectionStart = line->selectionStart();
        memory.SelectionLength = line->selectionLength();
    }
}

QWidget* CommandField(const FieldMemory& memory)
{
    // The focused widget is then the menu bar or menu itself, so the remembered field stands in
    // for it.
    if (menusHaveTheKeyboard())
        return memory.Field;
    return FocusedField();
}

bool CanPerform(const QString& itemName, QWidget* field)
{
    if (!field || !field->isEnabled() || !IsTextCommand(itemName))
        return false;
    bool selection = false;
    bool editable = false;
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        // A password field keeps its text off the clipboard.
        selection = line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
        editable = !line->isReadOnly();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        selection = plain->textCursor().hasSelection();
        editable = !plain->isReadOnly();
    } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
        selection = rich->textCursor().hasSelection();
        editable = !rich->isReadOnly();
    } else {
        // Any other kind of widget answers false for all four commands.
        return false;
    }
    if (itemName == kCut)
        return selection && editable;
    if (itemName == kCopy)
        return selection;
    if (itemName == kPaste)
        return editable && clipboardHoldsText();
    // Select All needs only an enabled text field, not a selection or an editable one.
    return true; // Select All
}

bool Perform(const QString& itemName, QWidget* field)
{
    if (!CanPerform(itemName, field))
        return false;
    // One generic lambda serves the three field types, each of which has cut, copy, paste and
    // selectAll.
    const auto act = [&](auto* edit) {
        if (itemName == kCut)
            edit->cut();
        else if (itemName == kCopy)
            edit->copy();
        else if (itemName == kPaste)
            edit->paste();
        else
            edit->selectAll();
    };
    if (auto* line = qobject_cast<QLineEdit*>(field))
        act(line);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        act(plain);
    else if (auto* rich = qobject_cast<QTextEdit*>(field))
        act(rich);
    // True once CanPerform allowed it; the field's own method does the work.
    return true;
}

}
