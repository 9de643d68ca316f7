// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "TestKit.h"
#include "controls/QZListBox.h"
#include "controls/QZWhiteButton.h"
#include "controls/QZWhiteButtonBar.h"
#include "listwindow/EditLabelsWindow.h"
#include "listwindow/LabelRemoveWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// Driving the label editor and the remove-label question as a user does.
namespace LabelEditorTestKit {

// A click in the middle of the bar button with that caption.
inline void ClickBarButton(EditLabelsWindow& sheet, const QString& caption)
{
    QZWhiteButtonBar* bar = sheet.MainButtonBar;
    int left = 0;
    for (int i = 0; i < bar->ButtonCount(); ++i) {
        QZWhiteButton* b = bar->Button(i);
        if (b->Caption == caption) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(left + b->Width() / 2, 10));
            return;
        }
        left += b->Width() - 1;
    }
    ADD_FAILURE() << "no button " << caption;
}

inline void ClickCell(EditLabelsWindow& sheet, int row, int column)
{
    QTest::mouseClick(sheet.LabelEditBox->viewport(), Qt::LeftButton, {},
                      sheet.LabelEditBox->CellRect(row, column).center());
}

// Answers the remove-label question, once it shows, with the button of that caption; records
// its message when asked to.
inline void AnswerQuestionWith(const QString& caption, QString* message = nullptr)
{
    TestKit::ExpectsDialogs::ExpectOne();
    QTimer::singleShot(0, [caption, message] {
        auto* dialog = qobject_cast<LabelRemoveWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "the question did not show";
        if (message)
            *message = dialog->MessageStatic->text();
        for (QPushButton* b : {dialog->PushButton1, dialog->PushButton2, dialog->PushButton3}) {
            if (b->text() == caption) {
                b->click();
                return;
            }
        }
    });
}

}
