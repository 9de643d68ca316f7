// SPDX-License-Identifier: GPL-3.0-or-later
// Every window at the interface fonts desktops use: every caption, button, field, combo box,
// list row and white button shows its whole text, in width and in height, and at the default
// font the designed sizes stay.
#include "WindowsTestKit.h"

#include "controls/QZToolbarItem.h"
#include "controls/QZWhiteButtonBar.h"
#include "framework/FitKit.h"
#include "listwindow/ToDoListBox.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <tuple>
#include <vector>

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
        // Nor does it touch the window's edges.
        const QRect inWindow = QStyle::alignedRect(Qt::LeftToRight, label->alignment(),
                                                   QSize(text, label->fontMetrics().height()), room)
                                   .translated(label->mapTo(window, QPoint(0, 0)));
        EXPECT_GE(inWindow.left(), 2) << Describe(label, label->text());
        EXPECT_LE(inWindow.right(), window->width() - 3) << Describe(label, label->text());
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
    // Every text's line is as high as the room its control leaves it: captions, fields,
    // combo boxes, buttons and check boxes.
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(window) || control->isWindow())
            continue;
        // A combo box's own field is the combo box's business.
        if (qobject_cast<QComboBox*>(control->parentWidget())
            || qobject_cast<QAbstractSpinBox*>(control->parentWidget()))
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(control))
            text = label->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            text = edit->text().isEmpty() ? QStringLiteral("Xg") : edit->text();
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            text = combo->currentText();
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            text = button->text();
        else
            continue;
        if (text.isEmpty())
            continue;
        EXPECT_LE(FitKit::NeededHeight(control), control->height()) << Describe(control, text);
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // The choice shows whole beside the arrow.
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.frame = combo->hasFrame();
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, combo);
            EXPECT_LE(combo->fontMetrics().horizontalAdvance(text), field.width())
                << Describe(combo, text);
        }
        ++checked;
    }
    // The white buttons: each caption whole within its button, each button within its bar.
    for (QZWhiteButtonBar* bar : window->findChildren<QZWhiteButtonBar*>()) {
        for (int i = 0; i < bar->ButtonCount(); ++i) {
            const QZWhiteButton* button = bar->Button(i);
            EXPECT_LE(button->NeededHeight(), button->Height) << "white button " << i;
            EXPECT_LE(button->Height, bar->height()) << "white button " << i;
            ++checked;
        }
        EXPECT_LE(bar->minimumSizeHint().width(), bar->width());
    }
    // The rows of the lists drawn in the interface font: each cell's text whole.
    for (QZListBox* list : window->findChildren<QZListBox*>()) {
        if (qobject_cast<ToDoListBox*>(list) || !list->isVisibleTo(window))
            continue;
        const QFontMetrics fm = list->fontMetrics();
        for (int row = 0; row < list->ListCount(); ++row) {
            for (int column = 0; column < list->ColumnCount(); ++column) {
                const QString cell = list->Cell(row, column);
                if (cell.isEmpty())
                    continue;
                const QRect room = list->CellRect(row, column);
                EXPECT_LE(fm.horizontalAdvance(cell) + 8, room.width())
                    << "row \"" << cell.toStdString() << "\"";
                EXPECT_LE(fm.height(), room.height()) << "row \"" << cell.toStdString() << "\"";
                ++checked;
            }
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
                                            ::testing::Values(9, 10, 11, 14, 16)),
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

namespace {

class ToolbarFontTest : public LookTest, public ::testing::WithParamInterface<int> {};

// The toolbar as drawn, with its icons or with clear pictures of their size in their place (the
// items keep their places).
QImage ToolbarShot(QZToolbar* bar, const std::vector<QImage>& icons, bool withIcons)
{
    for (int i = 0; i < bar->ItemCount(); ++i) {
        QImage clear(icons[size_t(i)].size(), QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        // Without the pressed and disabled icons made from the one before.
        bar->Item(i)->Close();
        bar->Item(i)->setIcon(withIcons ? icons[size_t(i)] : clear);
    }
    return bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The rows in which shot, between left and right, differs from other; with no other, from the
// toolbar's background, which has one colour per row (as its left margin shows).
std::vector<int> InkRows(const QImage& shot, const QImage* other, int left, int right)
{
    std::vector<int> rows;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = std::max(0, left); x <= std::min(right, shot.width() - 1); ++x) {
            if (shot.pixel(x, y) != (other ? other->pixel(x, y) : shot.pixel(1, y))) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

}

// Each toolbar item's icon and its caption below it stay apart, with a clear row of pixels
// between them, and the caption ends above the toolbar's bottom line, at every interface font
// from 9 to 16 points.
TEST_P(ToolbarFontTest, IconsAndCaptionsNeverTouch)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(GetParam());
    QApplication::setFont(font);
    QWidget* shown = open(kWindows[0]);
    ASSERT_NE(shown, nullptr);
    auto* bar = shown->findChild<QZToolbar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->ItemCount(), 0);
    std::vector<QImage> icons;
    for (int i = 0; i < bar->ItemCount(); ++i)
        icons.push_back(bar->Item(i)->Icon(QZToolbarItem::StateNormal));

    const QImage captions = ToolbarShot(bar, icons, false);
    const QImage whole = ToolbarShot(bar, icons, true);
    for (int i = 0; i < bar->ItemCount(); ++i) {
        QZToolbarItem* item = bar->Item(i);
        SCOPED_TRACE(item->Label.toStdString());
        const int left = item->Left;
        const int right = left + item->WidthForDisplayMode(bar->DisplayMode()) - 1;
        const std::vector<int> iconRows = InkRows(whole, &captions, left, right);
        const std::vector<int> captionRows = InkRows(captions, nullptr, left, right);
        ASSERT_FALSE(iconRows.empty());
        ASSERT_FALSE(captionRows.empty());
        EXPECT_LT(iconRows.back() + 1, captionRows.front())
            << "icon rows end at " << iconRows.back() << ", caption rows start at "
            << captionRows.front();
        EXPECT_LT(captionRows.back(), bar->height() - 1) << "the caption reaches the bottom line";
    }
    // Nothing under the toolbar runs into it.
    for (QWidget* sibling :
         bar->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (sibling != bar && sibling->isVisibleTo(shown)) {
            EXPECT_GE(sibling->y(), bar->geometry().bottom() + 1) << Describe(sibling, QString());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Points, ToolbarFontTest, ::testing::Range(9, 17),
                         [](const auto& testInfo) {
                             return std::to_string(testInfo.param) + "pt";
                         });
