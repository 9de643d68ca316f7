// SPDX-License-Identifier: GPL-3.0-or-later
// Every window at the interface fonts desktops use: every caption and button shows its whole
// text, and at the default font the designed sizes stay.
#include "WindowsTestKit.h"

#include <QAccessible>
#include <QCheckBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <tuple>

using namespace WindowsTestKit;

namespace {

class InterfaceFontTest : public LookTest,
                          public ::testing::WithParamInterface<std::tuple<WindowCase, int>> {};

// The text's room: a caption's contents, a button's face within its frame and margins, a check
// box's room beside its indicator.
int RoomFor(const QAbstractButton* button)
{
    QStyle* style = button->style();
    if (qobject_cast<const QCheckBox*>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        return style->subElementRect(QStyle::SE_CheckBoxContents, &option, button).width();
    }
    if (qobject_cast<const QPushButton*>(button))
        return button->width() - 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    return button->width() - 6;
}

void ExpectWholeTexts(QWidget* window)
{
    int checked = 0;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty())
            continue;
        if (label->wordWrap()) {
            // A text that wraps shows all its lines.
            EXPECT_LE(label->heightForWidth(label->width()), label->height())
                << Describe(label, label->text());
            continue;
        }
        const int text = label->fontMetrics().horizontalAdvance(label->text());
        const QRect room = label->contentsRect().adjusted(label->margin(), 0, -label->margin(), 0);
        EXPECT_LE(text, room.width()) << Describe(label, label->text());
        // Where the text shows, no other control stands over it.
        const QRect shown = QStyle::alignedRect(Qt::LeftToRight, label->alignment(),
                                                QSize(text, label->fontMetrics().height()), room)
                                .translated(label->pos());
        for (QWidget* sibling :
             label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (sibling == label || !sibling->isVisibleTo(window) || sibling->isWindow())
                continue;
            if (auto* other = qobject_cast<QLabel*>(sibling); other && other->text().isEmpty())
                continue;
            EXPECT_FALSE(sibling->geometry().intersects(shown))
                << Describe(label, label->text()) << " runs under " << Describe(sibling, QString());
        }
        ++checked;
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || button->text().isEmpty())
            continue;
        EXPECT_LE(button->fontMetrics().horizontalAdvance(ButtonText(button)), RoomFor(button))
            << Describe(button, ButtonText(button));
        ++checked;
    }
    // The toolbar's items each lie whole inside the toolbar.
    if (auto* bar = window->findChild<QZToolbar*>()) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(bar);
        ASSERT_NE(access, nullptr);
        for (int i = 0; i < access->childCount(); ++i) {
            QAccessibleInterface* item = access->child(i);
            ASSERT_NE(item, nullptr);
            EXPECT_TRUE(access->rect().contains(item->rect()))
                << "toolbar item " << item->text(QAccessible::Name).toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

}

TEST_P(InterfaceFontTest, EveryCaptionAndButtonShowsItsWholeText)
{
    const auto& [window, points] = GetParam();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(points);
    QApplication::setFont(font);
    QWidget* shown = open(window);
    ASSERT_NE(shown, nullptr);
    ExpectWholeTexts(shown);
}

INSTANTIATE_TEST_SUITE_P(Windows, InterfaceFontTest,
                         ::testing::Combine(::testing::ValuesIn(kWindows),
                                            ::testing::Values(9, 10, 11, 14)),
                         [](const auto& testInfo) {
                             return std::string(std::get<0>(testInfo.param).name) + "_"
                                 + std::to_string(std::get<1>(testInfo.param)) + "pt";
                         });

TEST_F(LookTest, AtTheDefaultFontTheDesignedSizesStay)
{
    struct Size {
        const char* window;
        QSize size;
    };
    // The content sizes the windows are designed with.
    const Size sizes[] = {{"print", QSize(673, 480)},       {"labels", QSize(300, 288)},
                          {"removelabel", QSize(500, 140)}, {"help", QSize(550, 300)},
                          {"about", QSize(285, 179)},       {"info", QSize(350, 300)}};
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    QApplication::setFont(font);
    for (const Size& s : sizes) {
        for (const WindowCase& c : kWindows) {
            if (QLatin1String(c.name) != QLatin1String(s.window))
                continue;
            QWidget* window = open(c);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->size(), s.size) << s.window;
            window->close();
            Settle();
        }
    }
}
