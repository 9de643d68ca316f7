// SPDX-License-Identifier: GPL-3.0-or-later
#include "LimitedTextArea.h"

#include "framework/Platform.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

// The limit is held as given and never checked here, so a maxLength of 0 or less leaves room at 0
// or below and every typed, composed or pasted character is refused.
LimitedTextArea::LimitedTextArea(int maxLength, QWidget* parent)
    : QPlainTextEdit(parent), mMaxLength(maxLength)
{
}

// What is typed or pasted replaces the selection, so selected characters count as free. For
// example, with a limit of 10, 8 held and 3 selected, the room is 10 - (8 - 3) = 5. It can fall
// below zero when the area holds more than the limit, which is why callers clamp it.
int LimitedTextArea::room() const
{
    const QTextCursor cursor = textCursor();
    const int held = document()->characterCount() - 1; // the last paragraph's end is no character
    return mMaxLength - (held - (cursor.selectionEnd() - cursor.selectionStart()));
}

void LimitedTextArea::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only printable text or a line break counts as typing, so shortcuts, arrows and Backspace
    // always pass, even when the area is full.
    const bool typing = !isReadOnly() && !text.isEmpty()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        && (text.at(0).isPrint() || lineBreak);
    // A line break is held as one character, whatever text the key carries.
    if (typing && room() < int(lineBreak ? 1 : text.size())) {
        Platform::Beep();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void LimitedTextArea::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    // The room is clamped at zero so that left() below is never given a negative count.
    const int fits = std::max(0, room());
    if (commit.size() > fits) {
        Platform::Beep();
        // The preedit text and its attributes are kept, so composing goes on and only the
        // committed part is cut.
        QInputMethodEvent shorter(event->preeditString(), event->attributes());
        shorter.setCommitString(commit.left(fits), event->replacementStart(),
                                event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&shorter);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void LimitedTextArea::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText() || isReadOnly()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Line ends count one character each, as the area holds them.
    QString text = source->text();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const int fits = std::max(0, room());
    if (text.size() <= fits) {
        // When the whole text fits, the base class inserts it as it usually would.
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    Platform::Beep();
    // With a room of 4, "abcdef" inserts "abcd". When the area is full, nothing goes in.
    if (fits > 0)
        insertPlainText(text.left(fits));
}
