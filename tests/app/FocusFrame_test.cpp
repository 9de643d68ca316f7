// SPDX-License-Identifier: GPL-3.0-or-later
// Where the keyboard is shows: Tab onto a list, a text area or a default button draws a frame
// around it.
#include "WindowsTestKit.h"

#include <QPlainTextEdit>

#include <algorithm>

using namespace WindowsTestKit;

namespace {

struct FocusCase {
    const char* window; // a name in kWindows
    const char* control;
};

void PrintTo(const FocusCase& c, std::ostream* os)
{
    *os << c.window << "/" << c.control;
}

class FocusFrameTest : public LookTest, public ::testing::WithParamInterface<FocusCase> {};

QImage Shot(QWidget* control)
{
    return control->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// How many pixels of the rectangle's outline (one pixel wide) are set in the mask.
double OutlineShare(const std::vector<std::vector<bool>>& changed, const QRect& r)
{
    int set = 0, all = 0;
    const auto count = [&](int x, int y) {
        ++all;
        set += changed[size_t(y)][size_t(x)] ? 1 : 0;
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        count(x, r.top());
        count(x, r.bottom());
    }
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        count(r.left(), y);
        count(r.right(), y);
    }
    return all > 0 ? double(set) / all : 0.0;
}

}

// Given a window with the keyboard on another control, when Tab moves it onto the control,
// then the pixels that change form a frame around (nearly) the whole control, and the frame
// goes when the keyboard does.
TEST_P(FocusFrameTest, TabOntoTheControlDrawsAFrameAroundIt)
{
    const FocusCase& c = GetParam();
    const WindowCase* windowCase = nullptr;
    for (const WindowCase& w : kWindows)
        if (QLatin1String(w.name) == QLatin1String(c.window))
            windowCase = &w;
    ASSERT_NE(windowCase, nullptr);
    QWidget* window = open(*windowCase);
    ASSERT_NE(window, nullptr);
    activate(window);
    ASSERT_TRUE(window->isActiveWindow());
    auto* control = window->findChild<QWidget*>(QString::fromLatin1(c.control));
    ASSERT_NE(control, nullptr);

    // The keyboard on the control before it in the tab order.
    QWidget* before = control->previousInFocusChain();
    while (before != control
           && !(before->focusPolicy() & Qt::TabFocus && before->isVisible() && before->isEnabled()
                && before->window() == window))
        before = before->previousInFocusChain();
    ASSERT_NE(before, control);
    before->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(TestKit::waitUntil([&] { return before->hasFocus(); }));
    Settle();
    const QImage unfocused = Shot(control);

    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(control->hasFocus())
        << "Tab went to " << Describe(QApplication::focusWidget(), QString());
    Settle();
    const QImage focused = Shot(control);
    ASSERT_EQ(focused.size(), unfocused.size());

    std::vector<std::vector<bool>> changed(size_t(focused.height()),
                                           std::vector<bool>(size_t(focused.width()), false));
    int count = 0;
    QRect box;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            if (focused.pixel(x, y) != unfocused.pixel(x, y)) {
                changed[size_t(y)][size_t(x)] = true;
                ++count;
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    ASSERT_GT(count, 0) << "the focus changes no pixel";
    // A frame: around most of the control, with its outline set and its middle left alone.
    EXPECT_GE(box.width(), control->width() * 3 / 4) << count;
    EXPECT_GE(box.height(), control->height() * 9 / 10) << count;
    EXPECT_GE(OutlineShare(changed, box), 0.85);
    EXPECT_LT(count, 2 * 3 * (box.width() + box.height())) << "more than a frame changed";

    // The keyboard elsewhere takes it away.
    before->setFocus(Qt::BacktabFocusReason);
    ASSERT_TRUE(TestKit::waitUntil([&] { return before->hasFocus(); }));
    Settle();
    EXPECT_TRUE(Shot(control) == unfocused);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, FocusFrameTest,
    ::testing::Values(FocusCase{"print", "PreviewBox"}, FocusCase{"help", "TopicList"},
                      FocusCase{"help", "MainText"}, FocusCase{"labels", "LabelEditBox"},
                      // The default buttons: the style frames them alike with or without focus.
                      FocusCase{"labels", "DefaultBtn"}, FocusCase{"print", "PrintBtn"},
                      FocusCase{"removelabel", "PushButton1"}),
    [](const auto& testInfo) {
        return std::string(testInfo.param.window) + "_" + testInfo.param.control;
    });
