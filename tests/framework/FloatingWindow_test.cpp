// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/FloatingWindow.h"

#include "TestKit.h"

#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

// A floating window floats above the application's windows, except while a modal window
// (application- or window-modal, shown by exec() or open()) is shown: that one stands above
// it. Once the modal window has gone, it floats above them again.
TEST(FloatingWindow, StandsBelowAModalWindowWhileItShows)
{
    const TestKit::ExpectsDialogs expects;
    QWidget document;
    document.show();
    QWidget floating(nullptr, Qt::Tool);
    EXPECT_FALSE(FloatingWindow::FloatsAbove(&floating));
    FloatingWindow::FloatAboveApplication(&floating);
    floating.show();
    EXPECT_TRUE(FloatingWindow::FloatsAbove(&floating));
    EXPECT_FALSE(FloatingWindow::FloatsAbove(&document));

    const struct {
        const char* name;
        Qt::WindowModality modality;
        bool exec;
    } cases[] = {
        {"application-modal, exec", Qt::ApplicationModal, true},
        {"window-modal, exec", Qt::WindowModal, true},
        {"window-modal, open", Qt::WindowModal, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog dialog(&document);
        dialog.setWindowModality(c.modality);
        bool floatingWhileShown = true;
        QTimer::singleShot(0, &dialog, [&] {
            floatingWhileShown = FloatingWindow::FloatsAbove(&floating);
            dialog.accept();
        });
        if (c.exec) {
            dialog.exec();
        } else {
            dialog.open();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }));
        }
        EXPECT_FALSE(floatingWhileShown);
        EXPECT_TRUE(FloatingWindow::FloatsAbove(&floating));
    }

    // A window made floating while a modal window shows stands below it too.
    QDialog dialog(&document);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QWidget later(nullptr, Qt::Tool);
    FloatingWindow::FloatAboveApplication(&later);
    later.show();
    EXPECT_FALSE(FloatingWindow::FloatsAbove(&later));
    dialog.hide();
    EXPECT_TRUE(FloatingWindow::FloatsAbove(&later));
    EXPECT_TRUE(FloatingWindow::FloatsAbove(&floating));
}
