// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress of a long print step: a line of text, a bar and Cancel (Escape cancels too,
// through rejected). Application-modal: while it shows, nothing else takes input.
class PrintProgressWindow : public QDialog {
    Q_OBJECT
public:
    PrintProgressWindow(const QString& title, QWidget* parent);

    QLabel* Text = nullptr;
    QProgressBar* Bar = nullptr;
    QPushButton* CancelBtn = nullptr;
};
