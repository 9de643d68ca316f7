// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenProgressWindow.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The bar counts in thousandths: a file's size does not fit its int range.
constexpr int kSteps = 1000;

}

OpenProgressWindow::OpenProgressWindow(QWidget* parent, const QString& documentName)
    : QDialog(parent)
{
    setWindowTitle(TitleText(documentName));
    // Not modal: keys the window system still sends the list window until the window manager
    // has given this one the keyboard would be dropped. The list window takes no input or
    // command while its document is read, and keeps what is typed for the list.
    setWindowModality(Qt::NonModal);

    Message = new QLabel(this);
    Message->setTextFormat(Qt::PlainText);
    Message->setText(QStringLiteral("Opening \u201C%1\u201D\u2026").arg(documentName));
    Message->setWordWrap(true);

    Bar = new QProgressBar(this);
    Bar->setRange(0, kSteps);
    Bar->setValue(0);
    Bar->setTextVisible(false);
    Bar->setAccessibleName(QStringLiteral("Bytes read"));
    Bar->setMinimumWidth(300);

    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setDefault(true);
    CancelButton->setAutoDefault(true);
    // Return and Space belong to the list typed into meanwhile: only Escape and a click cancel.
    CancelButton->setFocusPolicy(Qt::NoFocus);
    // Rejecting the dialog (Cancel, Escape or its close button) is the one way to cancel.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Message);
    layout->addWidget(Bar);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void OpenProgressWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || !parentWidget()) {
        QDialog::keyPressEvent(event);
        return;
    }
    QCoreApplication::sendEvent(parentWidget(), event);
    event->accept();
}

void OpenProgressWindow::setProgress(qint64 read, qint64 total)
{
    if (total <= 0) {
        Bar->setValue(0);
        return;
    }
    Bar->setValue(int(std::clamp<qint64>(read, 0, total) * kSteps / total));
    Bar->setAccessibleDescription(
        QStringLiteral("%1 of %2 MB read").arg(read / (1024 * 1024)).arg(total / (1024 * 1024)));
}

QString OpenProgressWindow::TitleText(const QString& documentName)
{
    return QStringLiteral("Opening \u201C%1\u201D").arg(documentName);
}
