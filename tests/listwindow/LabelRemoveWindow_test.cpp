// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/LabelRemoveWindow.h"

#include "TestKit.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `act` on the question once it shows; answers the code shouldRemove gave back and what
// the dialog showed.
struct Asked {
    int32_t code = -1;
    QString message;
    bool shown = false;
    // The act itself closed the dialog (a test fallback closes it otherwise).
    bool answered = false;
};

Asked Ask(int32_t count, const std::function<void(LabelRemoveWindow*)>& act)
{
    Asked asked;
    TestKit::ExpectsDialogs::ExpectOne();
    // A zero-delay timer is delivered only by a running event loop, so this lambda fires inside
    // the modal loop that shouldRemove starts at the end of Ask. Capturing asked by reference
    // works because that loop, and the lambda with it, ends before Ask returns.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<LabelRemoveWindow*>(QApplication::activeModalWidget());
        // With no LabelRemoveWindow as the active modal widget, nothing is recorded and asked
        // keeps its defaults.
        if (!dialog)
            return;
        // Read before act runs, because most acts close the dialog.
        asked.shown = dialog->isVisible();
        asked.message = dialog->MessageStatic->text();
        act(dialog);
        // Taken before the fallback below, so answered is true only when act itself closed the
        // dialog.
        asked.answered = !dialog->isVisible();
        // Whatever the act did, the test never hangs on an open dialog.
        if (dialog->isVisible())
            dialog->done(-1);
    });
    // Blocks in the dialog's modal loop until it is closed, then overwrites the -1 default with
    // the returned code.
    asked.code = LabelRemoveWindow::Instance()->shouldRemove(count);
    return asked;
}

// A key as the user types it: to the widget holding the focus in the dialog.
void Type(LabelRemoveWindow* dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    // Shortcuts reach the active window only.
    dialog->activateWindow();
    // EXPECT rather than ASSERT: a failed wait is recorded, but the key is still sent and the
    // dialog can still close.
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    // Falls back to the dialog itself when no child has the focus.
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, key, modifiers);
}

void Click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

}

TEST(LabelRemoveWindowTest, ShowsTheQuestionAsDesigned)
{
    // A QPointer turns null when the dialog is deleted, which the end of this test relies on.
    QPointer<LabelRemoveWindow> dialog = LabelRemoveWindow::Instance();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Remove Label"));
    EXPECT_EQ(dialog->size(), QSize(500, 140));
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(dialog->TopicStatic->text(),
              QStringLiteral("You are about to permanently delete a label!"));
    // "^0" is the count's placeholder; the third test shows it replaced by the number passed to
    // shouldRemove.
    EXPECT_EQ(dialog->MessageStatic->text(),
              QStringLiteral("There are ^0 items in your list which are set to this label.  You "
                             "can either delete the items for this label, or keep them as "
                             "unlabeled."));
    EXPECT_EQ(dialog->TopicStatic->textFormat(), Qt::PlainText);
    EXPECT_TRUE(dialog->MessageStatic->wordWrap());
    EXPECT_EQ(dialog->Canvas1->geometry(), QRect(20, 14, 32, 32));
    EXPECT_EQ(dialog->TopicStatic->geometry(), QRect(64, 14, 366, 20));
    EXPECT_EQ(dialog->MessageStatic->geometry(), QRect(64, 46, 416, 40));

    struct Button {
        QPushButton* button;
        const char* caption;
        QRect rect;
    };
    for (const Button& b : {Button{dialog->PushButton1, "Remove Items", QRect(355, 100, 125, 20)},
                            Button{dialog->PushButton2, "Keep Unlabeled", QRect(64, 100, 140, 20)},
                            Button{dialog->PushButton3, "Cancel", QRect(263, 100, 80, 20)}}) {
        EXPECT_EQ(b.button->text(), QLatin1String(b.caption));
        EXPECT_EQ(b.button->geometry(), b.rect) << b.caption;
    }
    // Being the default button is why Return and keypad Enter answer 1 in the next test.
    EXPECT_TRUE(dialog->PushButton1->isDefault());
    EXPECT_FALSE(dialog->PushButton2->isDefault());
    EXPECT_FALSE(dialog->PushButton3->isDefault());
    // Only one dialog exists until it is answered.
    EXPECT_EQ(LabelRemoveWindow::Instance(), dialog.data());

    const Asked asked = Ask(3, [](LabelRemoveWindow* d) { d->PushButton3->click(); });
    EXPECT_TRUE(asked.shown);
    // Answering leaves the dialog queued for deferred deletion, so those posted events must be
    // flushed before the QPointer goes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST(LabelRemoveWindowTest, EachWayOfAnsweringGivesItsCode)
{
    struct Case {
        const char* name;
        std::function<void(LabelRemoveWindow*)> act;
        int32_t code;
    };
    // The codes are 1 for Remove Items, 2 for Keep Unlabeled and 0 for every way of cancelling,
    // including a plain close.
    const Case cases[] = {
        {"click Remove Items", [](LabelRemoveWindow* d) { Click(d->PushButton1); }, 1},
        {"click Keep Unlabeled", [](LabelRemoveWindow* d) { Click(d->PushButton2); }, 2},
        {"click Cancel", [](LabelRemoveWindow* d) { Click(d->PushButton3); }, 0},
        {"Return", [](LabelRemoveWindow* d) { Type(d, Qt::Key_Return); }, 1},
        {"keypad Enter", [](LabelRemoveWindow* d) { Type(d, Qt::Key_Enter, Qt::KeypadModifier); },
         1},
        {"Return with the focus on Keep Unlabeled",
         [](LabelRemoveWindow* d) {
             // Even with the focus on Keep Unlabeled, Return still picks Remove Items (code 1),
             // not the focused button.
             d->PushButton2->setFocus();
             Type(d, Qt::Key_Return);
         },
         1},
        {"Escape", [](LabelRemoveWindow* d) { Type(d, Qt::Key_Escape); }, 0},
        {"Ctrl+.", [](LabelRemoveWindow* d) { Type(d, Qt::Key_Period, Qt::ControlModifier); }, 0},
        {"closed by the window manager", [](LabelRemoveWindow* d) { d->close(); }, 0},
    };
    for (const Case& c : cases) {
        // Each case asks again; after the previous answer, Instance gives a new dialog.
        const Asked asked = Ask(2, c.act);
        EXPECT_TRUE(asked.shown) << c.name;
        EXPECT_TRUE(asked.answered) << c.name;
        EXPECT_EQ(asked.code, c.code) << c.name;
    }
}

TEST(LabelRemoveWindowTest, TheCountStandsInTheMessageAsDigits)
{
    struct Case {
        int32_t count;
        const char* expected;
    };
    // The count is put in as plain decimal digits with no plural handling ("1 items"), and a
    // negative count keeps its minus sign.
    for (const Case& c : {Case{1, "There are 1 items in your list"},
                          Case{12345, "There are 12345 items in your list"},
                          Case{-7, "There are -7 items in your list"}}) {
        const Asked asked = Ask(c.count, [](LabelRemoveWindow* d) { d->PushButton3->click(); });
        EXPECT_TRUE(asked.message.startsWith(QLatin1String(c.expected))) << asked.message;
        EXPECT_TRUE(asked.message.endsWith(QLatin1String(
            "set to this label.  You can either delete the items for this label, or keep them "
            "as unlabeled.")))
            << asked.message;
    }
}

TEST(LabelRemoveWindowTest, TheIconIsTheStylesCautionIcon)
{
    QPointer<LabelRemoveWindow> dialog = LabelRemoveWindow::Instance();
    const QImage shown = dialog->Canvas1->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QImage expected(shown.size(), QImage::Format_ARGB32);
    // The transparent fill leaves every pixel the icon does not paint with alpha below 255, so the
    // loop skips it.
    expected.fill(Qt::transparent);
    {
        QPainter g(&expected);
        dialog->style()
            ->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, dialog)
            .paint(&g, QRect(0, 0, 32, 32));
    }
    int painted = 0;
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            // Only pixels the icon paints fully opaque are compared, which leaves out antialiased
            // edges and the background the label shows through.
            if (qAlpha(want) < 255)
                continue;
            ++painted;
            if (shown.pixel(x, y) != want)
                ++differing;
        }
    }
    // Without this floor, an icon that painted nothing would pass with zero differing pixels.
    EXPECT_GT(painted, 100);
    EXPECT_EQ(differing, 0);
    // Answers and closes the dialog Instance created above, so it does not carry over into later
    // tests.
    Ask(1, [](LabelRemoveWindow* d) { d->PushButton3->click(); });
}

TEST(LabelRemoveWindowTest, AParentThatGoesWhileTheQuestionIsOpenLeavesTheAnswerCancel)
{
    auto* window = new QWidget;
    window->show();
    // The dialog is made a child of window, so deleting window takes the dialog with it.
    QPointer<LabelRemoveWindow> dialog = LabelRemoveWindow::Instance(window);
    bool shown = false;
    TestKit::ExpectsDialogs::ExpectOne();
    QTimer::singleShot(0, [&] {
        shown = QApplication::activeModalWidget() == dialog;
        // Deletes the parent, and so the dialog, while shouldRemove is still in its modal loop.
        delete window;
    });
    EXPECT_EQ(dialog->shouldRemove(4), 0);
    EXPECT_TRUE(shown);
    // Null with no deferred-delete flush, because the dialog went with its parent and not through
    // deleteLater.
    EXPECT_TRUE(dialog.isNull());
    // The next question gets a new dialog.
    EXPECT_NE(LabelRemoveWindow::Instance(), nullptr);
    Ask(1, [](LabelRemoveWindow* d) { d->PushButton3->click(); });
}
