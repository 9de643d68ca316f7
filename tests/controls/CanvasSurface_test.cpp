// SPDX-License-Identifier: GPL-3.0-or-later
// What reaches the screen when controls draw outside their paint event, and presses whose
// release never came.
#include "ControlsTestKit.h"
#include "controls/QZToolbar.h"
#include "controls/QZWhiteButtonBar.h"

#include <QScreen>

namespace {

using ControlsTest::rgbAt;

using ControlsTest::grey;

// The window as the screen holds it (not a fresh rendering, which would hide a stale surface).
QImage onScreen(QWidget* window)
{
    // Updates already asked for are painted first; nothing is repainted afresh.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return window->screen()
        ->grabWindow(window->winId())
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// A bar at (10, 10) in an active window; the owner enables everything but the captions listed.
class BarOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(200, 40);
        bar = new QZWhiteButtonBar(window.get());
        bar->setGeometry(10, 10, 150, 24);
        bar->EnableItem = [this](QZWhiteButton* b) { b->Enabled(!disabled.contains(b->Caption)); };
    }

    // Top edge colour of the button whose left edge is at bar x left (its second column).
    QColor topEdge(const QImage& shot, int left) const { return rgbAt(shot, 10 + left + 5, 10); }

    std::unique_ptr<QWidget> window;
    QZWhiteButtonBar* bar = nullptr;
    QStringList disabled;
};

TEST_F(BarOnScreen, ButtonDrawnWhileOpeningDoesNotHideTheOthers)
{
    disabled << "-"; // its look changes while the bar opens, before the first paint
    ControlsTest::showActive(window.get());
    const QImage shot = onScreen(window.get());
    EXPECT_EQ(topEdge(shot, 0), grey(125));
    EXPECT_EQ(topEdge(shot, 22), grey(175));
}

TEST_F(BarOnScreen, ButtonRedrawnAfterAResizeKeepsItsNeighbours)
{
    ControlsTest::showActive(window.get());
    bar->resize(170, 24);
    bar->Button(0)->Enabled(false);
    const QImage shot = onScreen(window.get());
    EXPECT_EQ(topEdge(shot, 0), grey(175));
    EXPECT_EQ(topEdge(shot, 22), grey(125));
}

TEST_F(BarOnScreen, ButtonAddedAfterASingleRedrawShows)
{
    ControlsTest::showActive(window.get());
    bar->setUpdatesEnabled(false);
    bar->Button(0)->Enabled(false); // drawn, but shown only at the next paint
    auto edit = std::make_unique<QZWhiteButton>();
    edit->Caption = QStringLiteral("Edit");
    edit->Width(40);
    bar->AddButton(std::move(edit));
    bar->setUpdatesEnabled(true);
    const QImage shot = onScreen(window.get());
    EXPECT_EQ(topEdge(shot, 0), grey(175));
    EXPECT_EQ(topEdge(shot, 22), grey(125));
    EXPECT_EQ(topEdge(shot, 44), grey(125));
}

// The toolbar draws its items while its window opens, before the window is active; once the
// window is active the screen shows them enabled.
TEST(ToolbarOnScreen, ItemsLookEnabledOnceTheWindowIsActive)
{
    QWidget window;
    window.resize(320, 60);
    auto* toolbar = new QZToolbar(&window);
    toolbar->setGeometry(0, 0, 320, 60);
    toolbar->Open = [toolbar] {
        auto item = std::make_unique<QZToolbarItem>();
        item->setIcon(ControlsTest::solidPicture(32, 32, Qt::red));
        toolbar->AppendItem(std::move(item));
        toolbar->setDisplayMode(2);
    };
    toolbar->ValidateItem = [](QZToolbarItem*) { return true; };
    ControlsTest::showActive(&window);
    const QImage shot = onScreen(&window);
    EXPECT_EQ(rgbAt(shot, toolbar->Item(0)->Left + 10, 20), QColor(Qt::red));
}

// A press whose release went to another window (a modal one opened meanwhile) must not leave
// the control deaf to every later click.
TEST(LostRelease, ToolbarTakesTheNextPress)
{
    QWidget window;
    window.resize(320, 60);
    auto* toolbar = new QZToolbar(&window);
    toolbar->setGeometry(0, 0, 320, 60);
    toolbar->Open = [toolbar] {
        for (const char* id : {"newitem", "getinfo"}) {
            auto item = std::make_unique<QZToolbarItem>();
            item->identifier = QString::fromLatin1(id);
            item->setIcon(ControlsTest::solidPicture(32, 32, Qt::red));
            toolbar->AppendItem(std::move(item));
        }
        toolbar->setDisplayMode(2);
    };
    toolbar->ValidateItem = [](QZToolbarItem*) { return true; };
    QStringList actions;
    toolbar->Action = [&](QZToolbarItem* item) { actions << item->identifier; };
    ControlsTest::showActive(&window);
    const QPoint first(toolbar->Item(0)->Left + 5, 20);
    const QPoint second(toolbar->Item(1)->Left + 5, 20);

    QTest::mousePress(toolbar, Qt::LeftButton, {}, first);
    QTest::mousePress(toolbar, Qt::LeftButton, {}, second); // the first release never came
    QTest::mouseRelease(toolbar, Qt::LeftButton, {}, second);
    EXPECT_EQ(actions, QStringList{"getinfo"});

    // The forgotten item is drawn normal again: only the new press was pressed.
    const QImage shot = ControlsTest::renderWidget(toolbar);
    EXPECT_EQ(rgbAt(shot, first.x(), first.y()), QColor(Qt::red));
}

TEST(LostRelease, WhiteButtonBarTakesTheNextPress)
{
    QWidget window;
    window.resize(200, 40);
    auto* bar = new QZWhiteButtonBar(&window);
    bar->setGeometry(0, 0, 150, 24);
    QStringList actions;
    bar->ItemAction = [&](QZWhiteButton* b) { actions << b->Caption; };
    ControlsTest::showActive(&window);

    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(30, 10));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(actions, QStringList{"-"});
    EXPECT_EQ(bar->Button(0)->State(), 0);
    EXPECT_EQ(bar->Button(1)->State(), 0);
}

}
