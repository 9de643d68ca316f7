// Renders the real toolbar with the shipped icons, and a white button bar, in every look.
// Set TAVLIN_SHOTS to a folder to keep the pictures for viewing.
#include "app/Pictures.h"
#include "controls/QZGraphics.h"
#include "controls/QZToolbar.h"
#include "controls/QZWhiteButtonBar.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// With TAVLIN_SHOTS unset or empty nothing is written, so the tests run without any folder; the
// name is a file name inside that folder.
void keep(const QImage& image, const char* name)
{
    const QString folder = qEnvironmentVariable("TAVLIN_SHOTS");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(QString::fromLatin1(name)));
}

// Scaled up so single pixels can be judged.
QImage magnified(const QImage& image, int factor)
{
    // FastTransformation copies pixels without blending, so each pixel becomes a factor by factor
    // block; the 420 by 180 sheet at factor 2 becomes 840 by 360.
    return image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

TEST(ToolbarLook, RealIconsInEveryLook)
{
    QWidget window;
    window.resize(420, 60);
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
    // One item per entry of defs, so the count check after activation expects five once the
    // toolbar has run this.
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
    // The lambda reads disabled by reference: empty at first, so every item starts enabled; the
    // identifiers added later take effect once validateItems runs.
    toolbar->ValidateItem = [&](QZToolbarItem* item) { return !disabled.contains(item->identifier); };
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(toolbar->ItemCount(), 5);

    const QImage normal = toolbar->grab().toImage();
    QZToolbarItem* info = toolbar->Item(1);
    // Ten pixels right of the Get Info item's left edge and 20 down, so the press lands on that
    // item's icon.
    const QPoint onInfo(info->Left + 10, 20);
    QTest::mousePress(toolbar, Qt::LeftButton, {}, onInfo);
    const QImage pressed = toolbar->grab().toImage();
    QTest::mouseRelease(toolbar, Qt::LeftButton, {}, onInfo);
    // getinfo is among the disabled ones because darkness measures only that item.
    disabled << "getinfo" << "removeitem" << "printlist";
    toolbar->validateItems();
    const QImage someDisabled = toolbar->grab().toImage();

    // The pressed icon is darker than the normal one; the disabled one lighter.
    const auto darkness = [&](const QImage& image) {
        // Each pixel adds 255 minus its gray, so white adds 0 and black 255; the 32 by 32 square
        // starting at row 6 sums to at most 1024 times 255.
        long sum = 0;
        for (int y = 6; y < 38; ++y)
            for (int x = info->Left; x < info->Left + 32; ++x)
                sum += 255 - qGray(image.pixel(x, y));
        return sum;
    };
    EXPECT_GT(darkness(pressed), darkness(normal));
    EXPECT_LT(darkness(someDisabled), darkness(normal));

    // The three 60-pixel-high grabs stacked at y 0, 60 and 120 fill the 180 rows.
    QImage sheet(420, 180, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    {
        QPainter g(&sheet);
        g.drawImage(0, 0, normal);
        g.drawImage(0, 60, pressed);
        g.drawImage(0, 120, someDisabled);
    }
    keep(magnified(sheet, 2), "toolbar.png");
}

TEST(ToolbarLook, WhiteButtonBar)
{
    QWidget window;
    window.resize(120, 24);
    auto* bar = new QZWhiteButtonBar(&window);
    bar->setGeometry(0, 0, 120, 24);
    bar->Open = [&] {
        auto edit = std::make_unique<QZWhiteButton>();
        edit->Caption = QStringLiteral("Edit");
        edit->AutoWidth(true);
        bar->AddButton(std::move(edit));
    };
    // Any button captioned "-" is disabled; the single "Edit" button stays enabled.
    bar->EnableItem = [](QZWhiteButton* b) { b->Enabled(b->Caption != QStringLiteral("-")); };
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QImage normal = bar->grab().toImage();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 10));
    const QImage pressed = bar->grab().toImage();
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(10, 10));
    // Only checks that pressing changes some pixel of the grab.
    EXPECT_NE(normal, pressed);

    QImage sheet(120, 48, QImage::Format_ARGB32);
    // The two 24-pixel grabs are stacked on light grey, and factor 4 makes the kept picture 480 by
    // 192.
    sheet.fill(QColor(236, 236, 236));
    {
        QPainter g(&sheet);
        g.drawImage(0, 0, normal);
        g.drawImage(0, 24, pressed);
    }
    keep(magnified(sheet, 4), "whitebar.png");
}

}
