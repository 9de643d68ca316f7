// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The small window that stands over a main list window while its document takes long to open:
// the document's name, the share of its bytes read, and Cancel (Escape too).
class OpenProgressWindow : public QDialog {
    Q_OBJECT
public:
    OpenProgressWindow(QWidget* parent, const QString& documentName);

    // Bytes read of the file's size.
    void setProgress(qint64 read, qint64 total);

    static QString TitleText(const QString& documentName);

    QLabel* Message = nullptr;
    QProgressBar* Bar = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    // Escape cancels; every other key is the list's, typed ahead of its document.
    void keyPressEvent(QKeyEvent* event) override;
};
