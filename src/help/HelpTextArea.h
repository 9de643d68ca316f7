// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QPlainTextEdit>

// The help window's read-only text: it shows no cursor, so it frames itself while it has the
// keyboard, as the lists do.
class HelpTextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit HelpTextArea(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
};
