// SPDX-License-Identifier: GPL-3.0-or-later
// Every window under a dark desktop palette: its texts read well on what is behind them.
#include "WindowsTestKit.h"

#include "framework/ContrastKit.h"

#include <QHash>
#include <QPushButton>
#include <QStyle>

using namespace WindowsTestKit;

namespace {

// A dark desktop as qt6ct's "darker" scheme gives it, on the Fusion style.
QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::BrightText, Qt::red);
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ToolTipText, Qt::white);
    dark.setColor(QPalette::PlaceholderText, QColor(0x7f, 0x7f, 0x7f));
    dark.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    dark.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
    dark.setColor(QPalette::Mid, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Shadow, Qt::black);
    for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(0x7f, 0x7f, 0x7f));
    return dark;
}

// The contrast between the commonest colour of an area (what the text stands on) and the
// colour that differs most from it (the text's strokes).
double MeasuredContrast(const QImage& area)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            ++counts[area.pixel(x, y) | 0xff000000u];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, ContrastKit::ContrastRatio(QColor(background), QColor(it.key())));
    return best;
}

class DarkPaletteTest : public LookTest, public ::testing::WithParamInterface<WindowCase> {};

// Every caption and button of the window, and the rows of its lists, read well on what the
// rendered window shows behind them.
void ExpectReadable(QWidget* window)
{
    const QImage shot = window->grab().toImage();
    const auto areaOf = [&](const QWidget* control, const QRect& rect) {
        return shot.copy(QRect(control->mapTo(window, rect.topLeft()), rect.size()));
    };
    int checked = 0;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().trimmed().isEmpty())
            continue;
        EXPECT_GE(MeasuredContrast(areaOf(label, label->contentsRect())), ContrastKit::kReadable)
            << Describe(label, label->text());
        ++checked;
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || !button->isEnabled() || button->text().isEmpty())
            continue;
        // The style draws the default button in the desktop's own highlight colours.
        if (auto* push = qobject_cast<QPushButton*>(button); push && push->isDefault())
            continue;
        EXPECT_GE(MeasuredContrast(areaOf(button, button->rect())), ContrastKit::kReadable)
            << Describe(button, button->text());
        ++checked;
    }
    // The rows of the lists, beside any swatch or check box, without the selection (the
    // desktop's own colours) and without the grey prompt of the new-item row.
    for (QZListBox* list : window->findChildren<QZListBox*>()) {
        const bool todo = qobject_cast<ToDoListBox*>(list) != nullptr;
        const int rows = todo ? list->ListCount() - 1 : list->ListCount();
        for (int row = 0; row < rows; ++row) {
            if (list->Selected(row) || list->Cell(row, list->ColumnCount() - 1).isEmpty())
                continue;
            QRect rect = list->visualRect(list->model()->index(row, 0));
            if (!list->viewport()->rect().contains(rect))
                continue;
            rect.setLeft(rect.left() + 28);
            const QImage area =
                shot.copy(QRect(list->viewport()->mapTo(window, rect.topLeft()), rect.size()));
            EXPECT_GE(MeasuredContrast(area), ContrastKit::kReadable)
                << Describe(list, list->Cell(row, list->ColumnCount() - 1));
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

}

TEST_P(DarkPaletteTest, EveryTextReadsWellOnItsBackground)
{
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        GTEST_SKIP() << "the dark palette is a Fusion one";
    QApplication::setPalette(DarkPalette());
    QWidget* window = open(GetParam());
    ASSERT_NE(window, nullptr);
    ExpectReadable(window);
}

INSTANTIATE_TEST_SUITE_P(Windows, DarkPaletteTest, ::testing::ValuesIn(kWindows),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

namespace {

struct SelectedRowCase {
    const char* window; // a name in kWindows
    const char* list;
    bool dark;
};

void PrintTo(const SelectedRowCase& c, std::ostream* os)
{
    *os << c.window << "/" << c.list << (c.dark ? " dark" : " light");
}

class SelectedRowTest : public LookTest, public ::testing::WithParamInterface<SelectedRowCase> {};

}

// A selected row's text reads well on the selection colour, under the light palette and a dark
// one, while its window has the keyboard.
TEST_P(SelectedRowTest, TheSelectedRowReadsWell)
{
    const SelectedRowCase& c = GetParam();
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        GTEST_SKIP() << "the palettes are Fusion ones";
    if (c.dark)
        QApplication::setPalette(DarkPalette());
    const WindowCase* windowCase = nullptr;
    for (const WindowCase& w : kWindows)
        if (QLatin1String(w.name) == QLatin1String(c.window))
            windowCase = &w;
    ASSERT_NE(windowCase, nullptr);
    QWidget* window = open(*windowCase);
    ASSERT_NE(window, nullptr);
    activate(window);
    auto* list = window->findChild<QZListBox*>(QString::fromLatin1(c.list));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->ListCount(), 0);
    list->SetListIndex(0);
    list->setFocus();
    Settle();
    QRect rect = list->visualRect(list->model()->index(0, 0));
    // Beside a label's swatch.
    rect.setLeft(rect.left() + 28);
    const QImage shot = list->viewport()->grab().toImage();
    const double contrast = MeasuredContrast(shot.copy(rect));
    EXPECT_GE(contrast, ContrastKit::kReadable)
        << list->Cell(0, list->ColumnCount() - 1).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lists, SelectedRowTest,
                         ::testing::Values(SelectedRowCase{"labels", "LabelEditBox", false},
                                           SelectedRowCase{"labels", "LabelEditBox", true},
                                           SelectedRowCase{"help", "TopicList", false},
                                           SelectedRowCase{"help", "TopicList", true}),
                         [](const auto& testInfo) {
                             return std::string(testInfo.param.list)
                                 + (testInfo.param.dark ? "_dark" : "_light");
                         });
