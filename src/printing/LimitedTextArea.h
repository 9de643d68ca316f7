// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QPlainTextEdit>

// A plain text area that holds at most MaxLength characters: once full it refuses what is
// typed, pasted or dropped (with the system beep) and keeps what it holds; a paste that does
// not fit whole is cut to the room left.
class LimitedTextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LimitedTextArea(int maxLength, QWidget* parent = nullptr);

    int MaxLength() const { return mMaxLength; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // How many characters may still go in, in place of the selection.
    int room() const;

    int mMaxLength;
};
