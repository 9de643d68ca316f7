// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintProgressWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// The flags leave a title bar without the usual window buttons, so Cancel or Escape closes it.
PrintProgressWindow::PrintProgressWindow(const QString& title, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("PrintProgress"));
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    Text = new QLabel(this);
    // Plain text keeps a step's text from being read as markup.
    Text->setTextFormat(Qt::PlainText);
    Bar = new QProgressBar(this);
    Bar->setTextVisible(false);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    // Not auto-default: focus on Cancel does not make Return press it.
    CancelBtn->setAutoDefault(false);
    // A click closes the dialog the same way Escape does.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(Text);
    layout->addWidget(Bar);
    layout->addWidget(CancelBtn, 0, Qt::AlignRight);
    setMinimumWidth(320);
}
