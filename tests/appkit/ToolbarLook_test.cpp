// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the real toolbar with the shipped icons, and a white button bar, in every look.
// Set TAVLIN_SHOTS to a folder to keep the pictures for viewing.
#include "appkit/Pictures.h"
#include "controls/QZGraphics.h"
#include "controls/QZToolbar.h"
#include "controls/QZWhiteButtonBar.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Saves only when TAVLIN_SHOTS names a folder; the file type follows the extension in name.
void keep(const QImage& image, const char* name)
{
    const QString folder = qEnvironmentVariable("TAVLIN_SHOTS");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(QString::fromLatin1(name)));
}

// Scaled up so single pixels can be judged.
QImage magnified(const QImage& image, int factor)
{
    // FastTransformation copies the nearest pixel, so each source pixel becomes a sharp block of
    // factor x factor pixels.
    return image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

TEST(ToolbarLook, RealIconsInEveryLook)
{
    QWidget window;
    window.resize(420, 60);
    // The toolbar is a child of the window, which deletes it.
    auto* toolbar = new QZToolbar(&window);
    toolbar->setGeometry(0, 0, 420, 60);
    struct Def {
        const char* id;
        QImage (*picture)();
        const char* label;
    };
    const Def defs[] = {
        {"newitem", Pictures::newItemPic, "New Item"},
        {"getinfo", Pictures::InfoIcon, "Get Info"},
        {"removeitem", Pictures::removeIcon, "Delete Item"},
        {"showlabels", Pictures::labelsIcon, "Edit Labels"},
        {"printlist", Pictures::printPic, "Print List"},
    };
    QStringList disabled;
    // Open fills the toolbar with the five defs, in order, each with its picture masked for the
    // icon.
    toolbar->Open = [&] {
        for (const Def& d : defs) {
            auto item = std::make_unique<QZToolbarItem>();
            item->identifier = QString::fromLatin1(d.id);
            item->setIcon(QZGraphics::PictureAndMask(d.picture()));
            item->Label = QString::fromLatin1(d.label);
            toolbar->AppendItem(std::move(item));
        }
        toolbar->SetupBorders(QStringLiteral("b"));
        toolbar->setDisplayMode(1);
    };
    // An item is enabled unless its identifier is in disabled. validateItems asks this again after
    // the list changes.
    toolbar->ValidateItem = [&](QZToolbarItem* item) {
        return !disabled.contains(item->identifier);
    };
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The five defs must have become five items before any shot is taken.
    ASSERT_EQ(toolbar->ItemCount(), 5);

    const QImage normal = toolbar->grab().toImage();
    // Every item pressed in turn, gathered into one row.
    QImage pressed = normal.copy();
    for (int i = 0; i < toolbar->ItemCount(); ++i) {
        QZToolbarItem* item = toolbar->Item(i);
        // The press lands 10 pixels right of the item's left edge, 20 pixels down.
        const QPoint on(item->Left + 10, 20);
        QTest::mousePress(toolbar, Qt::LeftButton, {}, on);
        // The shot is taken before the release, while the item still looks pressed.
        const QImage shot = toolbar->grab().toImage();
        QTest::mouseRelease(toolbar, Qt::LeftButton, {}, on);
        // The area reaches 6 pixels past each side of the item's mode-1 width and covers the full
        // 60 rows. This way anything drawn just outside the item comes along with it.
        const QRect area(item->Left - 6, 0, item->WidthForDisplayMode(1) + 12, 60);
        QPainter g(&pressed);
        g.drawImage(area.topLeft(), shot.copy(area));
    }
    // Item 1 is "getinfo", the item whose icon the darkness check measures.
    QZToolbarItem* info = toolbar->Item(1);
    // First three items are disabled, getinfo among them. Then the other two are added, so the
    // last shot has all five disabled.
    disabled << "getinfo"
             << "removeitem"
             << "printlist";
    toolbar->validateItems();
    const QImage someDisabled = toolbar->grab().toImage();
    disabled << "newitem"
             << "showlabels";
    toolbar->validateItems();
    const QImage allDisabled = toolbar->grab().toImage();

    // The pressed icon is darker than the normal one; the disabled one lighter.
    const auto darkness = [&](const QImage& image) {
        long sum = 0;
        for (int y = 6; y < 38; ++y)
            for (int x = info->Left; x < info->Left + 32; ++x)
                sum += 255 - qGray(image.pixel(x, y));
        return sum;
    };
    EXPECT_GT(darkness(pressed), darkness(normal));
    EXPECT_LT(darkness(someDisabled), darkness(normal));

    // Four 60-pixel rows, top to bottom: normal, pressed, some disabled, all disabled. The sheet
    // is kept at double size, 840x480.
    QImage sheet(420, 240, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    {
        QPainter g(&sheet);
        g.drawImage(0, 0, normal);
        g.drawImage(0, 60, pressed);
        g.drawImage(0, 120, someDisabled);
        g.drawImage(0, 180, allDisabled);
    }
    keep(magnified(sheet, 2), "toolbar.png");
}

TEST(ToolbarLook, WhiteButtonBar)
{
    QWidget window;
    window.resize(120, 24);
    auto* bar = new QZWhiteButtonBar(&window);
    bar->setGeometry(0, 0, 120, 24);
    // One button, "Edit", sized to its caption.
    bar->Open = [&] {
        auto edit = std::make_unique<QZWhiteButton>();
        edit->Caption = QStringLiteral("Edit");
        edit->AutoWidth(true);
        bar->AddButton(std::move(edit));
    };
    // Only a button captioned "-" is disabled, so Edit stays enabled and can be pressed.
    bar->EnableItem = [](QZWhiteButton* b) { b->Enabled(b->Caption != QStringLiteral("-")); };
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QImage normal = bar->grab().toImage();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 10));
    const QImage pressed = bar->grab().toImage();
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(10, 10));
    // A press at (10,10) must change what the bar draws.
    EXPECT_NE(normal, pressed);

    // Normal and pressed rows, 24 pixels each, on light grey, kept at four times the size.
    QImage sheet(120, 48, QImage::Format_ARGB32);
    sheet.fill(QColor(236, 236, 236));
    {
        QPainter g(&sheet);
        g.drawImage(0, 0, normal);
        g.drawImage(0, 24, pressed);
    }
    keep(magnified(sheet, 4), "whitebar.png");
}

TEST(ToolbarLook, ApplicationPicture)
{
    // The masked application picture is 128 square and is drawn three times: over white, light
    // grey and dark grey, so its edges can be judged against each.
    const QImage icon = QZGraphics::PictureAndMask(Pictures::iconPic());
    ASSERT_EQ(icon.size(), QSize(128, 128));
    QImage sheet(128 * 3, 128, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    {
        QPainter g(&sheet);
        g.fillRect(128, 0, 128, 128, QColor(236, 236, 236));
        g.fillRect(256, 0, 128, 128, QColor(60, 60, 64));
        for (int i = 0; i < 3; ++i)
            g.drawImage(128 * i, 0, icon);
    }
    keep(sheet, "iconPic.png");
}

}
