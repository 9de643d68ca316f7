// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlsTestKit.h"
#include "controls/QZToolbarKit.h"
#include "controls/QZWhiteButtonBar.h"
#include "framework/NumberKit.h"

#include <QFontMetricsF>

namespace {

using ControlsTest::rgbAt;

using ControlsTest::grey;

// A bar in an active window, opened with its "+" and "-" buttons and an owner's "Edit".
class WhiteButtonBarTest : public ::testing::Test {
protected:
    // Order matters here: every handler is installed before the window is shown, because showing
    // it is what opens the bar and validates its buttons, and the first test checks the log those
    // steps leave.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(200, 40);
        bar = new QZWhiteButtonBar(window.get());
        bar->setGeometry(10, 10, 150, 24);
        bar->Open = [this] {
            // The count is logged as Open runs, so "open 2" shows that "+" and "-" already exist
            // before the owner adds its own buttons.
            log << QStringLiteral("open %1").arg(bar->ButtonCount());
            if (addEdit) {
                auto edit = std::make_unique<QZWhiteButton>();
                edit->Caption = QStringLiteral("Edit");
                // A width of 40 places "Edit" after the two 23-wide buttons. Each button shares
                // its last column with the next one's first: 0+23-1 = 22, then 22+23-1 = 44, so
                // "Edit" spans 44..83.
                edit->Width(40);
                bar->AddButton(std::move(edit));
            }
        };
        bar->EnableItem = [this](QZWhiteButton* b) {
            log << "enable " + b->Caption;
            // Each validation recomputes Enabled from the disabled list, so a test adds a caption
            // and then calls ValidateItems to take effect.
            b->Enabled(!disabled.contains(b->Caption));
        };
        bar->ItemAction = [this](QZWhiteButton* b) {
            actions << b->Caption;
            // The state is recorded inside the action, to show whether the pressed look is already
            // gone when the owner is told.
            stateDuringAction = b->State();
        };
        ControlsTest::showActive(window.get());
    }

    QZWhiteButton* button(const char* caption)
    {
        // The lookup ignores case, as the first test checks with "edit".
        return bar->FindByCaption(QString::fromLatin1(caption));
    }

    bool addEdit = true;
    std::unique_ptr<QWidget> window;
    QZWhiteButtonBar* bar = nullptr;
    QStringList log;
    QStringList disabled;
    QStringList actions;
    // -5 is none of the states the tests use (-1, 0 and 1), so an action that never ran stays
    // visible.
    int stateDuringAction = -5;
};

TEST_F(WhiteButtonBarTest, OpensWithPlusMinusThenOwnerButtonsThenValidates)
{
    // Open runs once, then EnableItem visits each button in bar order, including the one Open
    // added.
    EXPECT_EQ(log, QStringList({"open 2", "enable +", "enable -", "enable Edit"}));
    ASSERT_EQ(bar->ButtonCount(), 3);
    EXPECT_EQ(bar->Button(0)->Caption, QStringLiteral("+"));
    EXPECT_EQ(bar->Button(1)->Caption, QStringLiteral("-"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bar->Button(i)->Owner, bar);
    // These are a new button's default size, the same as in WidthRules.
    EXPECT_EQ(bar->Button(0)->Width(), 23);
    EXPECT_EQ(bar->Button(0)->Height, 20);
    EXPECT_EQ(bar->FindByCaption(QStringLiteral("edit")), bar->Button(2));
    EXPECT_EQ(bar->FindByCaption(QStringLiteral("Delete")), nullptr);
}

TEST_F(WhiteButtonBarTest, NeighboursShareOneColumn)
{
    struct Case {
        int x;
        int index;
        int left;
    };
    // A hit needs left < x <= left + width - 1. Column 0 misses, the shared column 22 belongs to
    // "+", and 23 begins "-" with left 22. The shared column 44 belongs to "-", and 84 lies past
    // "Edit" (44 + 40 - 1 = 83).
    const Case cases[] = {{0, -1, 0},  {1, 0, 0},   {22, 0, 0},  {23, 1, 22}, {44, 1, 22},
                          {45, 2, 44}, {83, 2, 44}, {84, -1, 0}, {140, -1, 0}};
    for (const Case& c : cases) {
        for (int y : {5, 23, 100}) { // height is not consulted
            // -7 marks left as untouched, so a miss is shown to leave the out-parameter alone.
            int left = -7;
            QZWhiteButton* hit = bar->FindItemAtPoint(c.x, y, left);
            EXPECT_EQ(hit, c.index < 0 ? nullptr : bar->Button(c.index)) << c.x;
            EXPECT_EQ(left, c.index < 0 ? -7 : c.left) << c.x;
        }
    }
}

TEST_F(WhiteButtonBarTest, PaintsButtonsSideBySide)
{
    const QImage image = ControlsTest::renderWidget(bar);
    // Top edges of the three buttons, faces and the shared columns.
    EXPECT_EQ(rgbAt(image, 0, 0), grey(151));
    EXPECT_EQ(rgbAt(image, 1, 0), grey(125));
    EXPECT_EQ(rgbAt(image, 82, 0), grey(125));
    EXPECT_EQ(rgbAt(image, 83, 0), grey(151));
    // The shared columns 22 and 44 are painted once, in the side colour.
    EXPECT_EQ(rgbAt(image, 22, 5), grey(151));
    EXPECT_EQ(rgbAt(image, 44, 5), grey(151));
    // Rows 1-9 are the upper face (251), rows 10-18 the lower face (238), and row 19 is the bottom
    // edge in the side colour.
    EXPECT_EQ(rgbAt(image, 60, 2), grey(251));
    EXPECT_EQ(rgbAt(image, 60, 17), grey(238));
    EXPECT_EQ(rgbAt(image, 60, 19), grey(151));
    // Past the last button (x 100) and below the 20-pixel buttons (y 22) the bar paints nothing,
    // so both pixels show the same background.
    EXPECT_EQ(rgbAt(image, 100, 5), rgbAt(image, 140, 22)); // the canvas's own background
}

TEST_F(WhiteButtonBarTest, ClickAndDragTracking)
{
    // A full click acts once. The state is already 0 both during the action and after it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(actions, QStringList({"+"}));
    EXPECT_EQ(stateDuringAction, 0);
    EXPECT_EQ(button("+")->State(), 0);

    // Dragged out and released outside: nothing. Out and back in: once.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(button("+")->State(), 1);
    // y 30 is below the 20-pixel button, so the pressed look drops while the button is still being
    // tracked.
    QTest::mouseMove(bar, QPoint(10, 30));
    EXPECT_EQ(button("+")->State(), 0);
    // Releasing outside the button gives no action.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(10, 30));
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(bar, QPoint(10, 30));
    // Coming back inside restores the pressed look, and the release at 11,11 then acts once.
    QTest::mouseMove(bar, QPoint(11, 11));
    EXPECT_EQ(button("+")->State(), 1);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(11, 11));
    // Released over the neighbour: only the first button is tracked.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 10));
    // Dragging onto "-" does not hand the press over. "+" stays tracked, and the release outside
    // it gives no action, so only two actions remain in total.
    QTest::mouseMove(bar, QPoint(30, 10));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(actions, QStringList({"+", "+"}));
}

TEST_F(WhiteButtonBarTest, ReleaseEdgesFollowTheInsideTest)
{
    // "Edit" starts at 44, 40 wide, 20 high.
    struct Case {
        int x, y;
        bool acts;
    };
    // The press lands inside "Edit". The release acts only when 0 < x < 40 and 0 < y < 20, so a
    // release on any edge row or column does nothing, unlike the hit test, which ignores y.
    const Case cases[] = {{0, 10, false}, {5, 0, false}, {40, 10, false}, {5, 20, false},
                          {39, 19, true}, {1, 1, true},  {-3, 10, false}};
    for (const Case& c : cases) {
        actions.clear();
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(60, 10));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(44 + c.x, c.y));
        EXPECT_EQ(actions.size(), c.acts ? 1 : 0) << c.x << "," << c.y;
    }
}

TEST_F(WhiteButtonBarTest, DisabledAndContextualPressesAreRefused)
{
    disabled << "-";
    // ValidateItems reruns EnableItem, which now disables "-".
    bar->ValidateItems();
    EXPECT_FALSE(button("-")->Enabled());
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(30, 10));
    // A disabled button refuses the press and keeps state -1.
    EXPECT_EQ(button("-")->State(), -1);
    // A right-button press does not press "+".
    QTest::mouseClick(bar, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(button("+")->State(), 0);
    EXPECT_TRUE(actions.isEmpty());
    // These are the disabled look's colours from PaintsEachLook: face 251 and top edge 175.
    EXPECT_EQ(rgbAt(ControlsTest::renderWidget(bar), 30, 5), grey(251));
    EXPECT_EQ(rgbAt(ControlsTest::renderWidget(bar), 30, 0), grey(175));
}

TEST_F(WhiteButtonBarTest, AddedButtonPaintsAtTheEndAndJoinsValidation)
{
    auto extra = std::make_unique<QZWhiteButton>();
    extra->Caption = QStringLiteral("More");
    QZWhiteButton* added = bar->AddButton(std::move(extra));
    // A null button is refused and returns null, so the count of 4 is the three buttons plus
    // "More" only.
    EXPECT_EQ(bar->AddButton(nullptr), nullptr);
    ASSERT_EQ(bar->ButtonCount(), 4);
    EXPECT_EQ(added->Owner, bar);
    const QImage image = ControlsTest::renderWidget(bar);
    // "More" has the default width of 23 and starts at Edit's last column 83, which it shares. It
    // therefore ends at 83 + 23 - 1 = 105.
    EXPECT_EQ(rgbAt(image, 83, 5), grey(151));
    EXPECT_EQ(rgbAt(image, 84, 0), grey(125));
    EXPECT_EQ(rgbAt(image, 104, 0), grey(125));
    EXPECT_EQ(rgbAt(image, 105, 0), grey(151));
    EXPECT_EQ(rgbAt(image, 84, 3), grey(251));
    log.clear();
    bar->ValidateItems();
    // An added button joins the end of the validation order.
    EXPECT_EQ(log.last(), QStringLiteral("enable More"));
}

TEST_F(WhiteButtonBarTest, InactiveWindowShowsDisabledLookWithoutChangingEnabled)
{
    auto other = std::make_unique<QWidget>();
    // Activating another window leaves the bar's window inactive.
    ControlsTest::showActive(other.get());
    ASSERT_FALSE(bar->Active());
    // An inactive window shows the disabled top edge (175), yet Enabled stays true.
    EXPECT_EQ(rgbAt(ControlsTest::renderWidget(bar), 10, 0), grey(175));
    EXPECT_TRUE(button("+")->Enabled());
    ControlsTest::showActive(window.get());
    // Reactivating the window restores the normal edge (125) and state 0.
    EXPECT_EQ(rgbAt(ControlsTest::renderWidget(bar), 10, 0), grey(125));
    EXPECT_EQ(button("+")->State(), 0);
}

// With the keyboard focus the bar frames one enabled button: Left and Right move the frame past
// disabled buttons, Space, Return and Enter press the framed one, and a framed button that is
// disabled hands the frame on.
TEST_F(WhiteButtonBarTest, TheKeyboardFramesAnEnabledButtonAndPressesIt)
{
    // Without a focus policy setFocus would not take, and no frame would ever be drawn.
    bar->setFocusPolicy(Qt::TabFocus);
    disabled << "-";
    bar->ValidateItems();
    const QColor highlight = bar->palette().color(QPalette::Highlight).toRgb();
    // Left edges: "+" at 0, "-" at 22, "Edit" at 44.
    const auto framedAt = [this, &highlight](int left) {
        // The frame is sampled two columns inside a button's left edge, on row 10.
        return rgbAt(ControlsTest::renderWidget(bar), left + 2, 10) == highlight;
    };
    EXPECT_FALSE(framedAt(0));
    bar->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(bar->hasFocus());
    EXPECT_TRUE(framedAt(0));

    QTest::keyClick(bar, Qt::Key_Right);
    // Right skips the disabled "-" and moves straight to "Edit".
    EXPECT_TRUE(framedAt(44));
    EXPECT_FALSE(framedAt(0));
    // "Edit" is the last enabled button, so Right leaves the frame where it is rather than
    // wrapping.
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_TRUE(framedAt(44));
    const std::pair<Qt::Key, Qt::KeyboardModifiers> presses[] = {
        {Qt::Key_Space, Qt::NoModifier},
        {Qt::Key_Return, Qt::NoModifier},
        {Qt::Key_Enter, Qt::KeypadModifier},
    };
    // Each of the three keys presses the framed button once, so "Edit" acts three times.
    for (const auto& [key, modifiers] : presses)
        QTest::keyClick(bar, key, modifiers);
    EXPECT_EQ(actions, QStringList({"Edit", "Edit", "Edit"}));

    disabled << "Edit";
    bar->ValidateItems();
    // Disabling the framed "Edit" moves the frame to "+", the only enabled button left.
    EXPECT_TRUE(framedAt(0));
    EXPECT_FALSE(framedAt(44));
    // Left from the first enabled button keeps the frame on "+", and Space then presses it.
    QTest::keyClick(bar, Qt::Key_Left);
    QTest::keyClick(bar, Qt::Key_Space);
    EXPECT_EQ(actions.last(), QStringLiteral("+"));

    // Without the focus no button is framed.
    bar->clearFocus();
    EXPECT_FALSE(framedAt(0));
}

// Face colours by look, painted on a surface of the default size.
TEST(QZWhiteButton, PaintsEachLook)
{
    QWidget window;
    window.resize(100, 40);
    auto* bar = new QZWhiteButtonBar(&window);
    // No Open handler is set, so the bar holds only its own buttons, and Button(0) is "+".
    bar->setGeometry(0, 0, 100, 30);
    ControlsTest::showActive(&window);
    QZWhiteButton* b = bar->Button(0);
    ASSERT_NE(b, nullptr);
    struct Look {
        int state; // set up below: 0 normal, 1 pressed, -1 disabled
        int top, side, upper, lower;
    };
    // Normal: top edge 125, sides 151, faces 251 and 238. Pressed: same edges with darker faces
    // 175 and 166. Disabled: all edges 175 and both faces 251.
    for (const Look look :
         {Look{0, 125, 151, 251, 238}, {1, 125, 151, 175, 166}, {-1, 175, 175, 251, 251}}) {
        // Enabled is set before the press because setting it resets the pressed look, as
        // EnabledResetsTheLook shows.
        b->Enabled(look.state != -1);
        if (look.state == 1) {
            ASSERT_TRUE(b->DoMouseDown(5, 5));
        }
        // The image is the default button size, so the button's edges fall on the image's border.
        QImage image(23, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter g(&image);
            b->DoPaint(g);
        }
        EXPECT_EQ(b->State(), look.state);
        // The side edges are drawn after the top edge and own its corners.
        for (int x = 1; x < 22; ++x)
            EXPECT_EQ(rgbAt(image, x, 0), grey(look.top)) << x;
        // The bottom row is drawn in the side colour across the full width, corners included.
        for (int x = 0; x < 23; ++x)
            EXPECT_EQ(rgbAt(image, x, 19), grey(look.side)) << x;
        for (int y = 0; y < 20; ++y) {
            EXPECT_EQ(rgbAt(image, 0, y), grey(look.side)) << y;
            EXPECT_EQ(rgbAt(image, 22, y), grey(look.side)) << y;
        }
        // Face columns 1..21 away from the caption; rows 1-9 upper, 10-18 lower.
        for (int y = 1; y <= 18; ++y) {
            EXPECT_EQ(rgbAt(image, 1, y), grey(y <= 9 ? look.upper : look.lower)) << y;
            EXPECT_EQ(rgbAt(image, 21, y), grey(y <= 9 ? look.upper : look.lower)) << y;
        }
        // Releasing at -1,-1 is outside the button, so the press ends without an action before the
        // next look is set up.
        b->DoMouseUp(-1, -1);
    }
}

TEST(QZWhiteButton, CaptionIsCentredInItsFont)
{
    QZWhiteButtonBar bar;
    // The bar is never shown, so its buttons are made by calling openControl directly.
    bar.openControl();
    QZWhiteButton* plus = bar.Button(0);
    // Painted in a window that is not active: the caption is grey 175.
    QImage image(23, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter g(&image);
        plus->DoPaint(g);
    }
    // The starting values are past either end of the face, so ASSERT_GE only passes once a caption
    // pixel has been found.
    int minX = 99, maxX = -1;
    for (int y = 1; y < 19; ++y)
        for (int x = 1; x < 22; ++x)
            if (qGray(image.pixel(x, y)) < 240) {
                minX = qMin(minX, x);
                maxX = qMax(maxX, x);
            }
    ASSERT_GE(maxX, minX);
    // A sum of about 22 puts the caption's midpoint near column 11, the centre of columns 0..22. A
    // tolerance of 2 on the sum is one pixel on the midpoint.
    EXPECT_LE(qAbs((minX + maxX) - 22), 2); // centred within a pixel
}

TEST(QZWhiteButton, WidthRules)
{
    QZWhiteButton b;
    EXPECT_EQ(b.Width(), 23);
    EXPECT_EQ(b.Height, 20);
    EXPECT_TRUE(b.Enabled());
    b.Width(31);
    EXPECT_EQ(b.Width(), 31);
    b.AutoWidth(true);
    // With an empty caption AutoWidth falls back to the default width of 23.
    EXPECT_EQ(b.Width(), 23); // empty caption
    b.Caption = QStringLiteral("A much longer caption");
    // The scratch image serves as a paint device for the font metrics.
    QImage scratch(1, 1, QImage::Format_ARGB32);
    const double w = QFontMetricsF(QZToolbarKit::FontNamed(QStringLiteral("System"), 0), &scratch)
                         .horizontalAdvance(b.Caption);
    // With w above 15, w + 8 is above 23, so the check below cannot pass by falling back to the
    // default.
    ASSERT_GT(w, 15.0);
    // The auto width is the caption's advance in the System font plus 8, rounded to an integer.
    EXPECT_EQ(b.Width(), NumberKit::RealToInt(w + 8.0));
    b.AutoWidth(false);
    // Turning AutoWidth off brings back the fixed width 31 set earlier.
    EXPECT_EQ(b.Width(), 31);
}

TEST(QZWhiteButton, WithoutABarNothingHappens)
{
    QZWhiteButton b;
    // A button without a bar is not active. Drawing, enabling, and the mouse calls after it run
    // without effect, apart from the press being accepted.
    EXPECT_FALSE(b.Active());
    b.Draw();
    b.Enabled(false);
    b.Enabled(true);
    ASSERT_TRUE(b.DoMouseDown(5, 5));
    b.DoMouseDrag(6, 6);
    b.DoMouseUp(6, 6);
    EXPECT_EQ(b.State(), 0);
}

TEST(QZWhiteButton, EnabledResetsTheLookAndRedrawsOnlyOnChange)
{
    QWidget window;
    auto* bar = new QZWhiteButtonBar(&window);
    bar->setGeometry(0, 0, 100, 30);
    ControlsTest::showActive(&window);
    QZWhiteButton* b = bar->Button(0);
    ASSERT_TRUE(b->DoMouseDown(5, 5));
    EXPECT_EQ(b->State(), 1);
    // The pressed upper face is 175.
    EXPECT_EQ(rgbAt(ControlsTest::renderWidget(bar), 5, 3), grey(175));
    b->Enabled(true); // same value: no drawing, but the pressed look is gone at the next paint
    EXPECT_EQ(b->State(), 0);
    EXPECT_EQ(rgbAt(ControlsTest::renderWidget(bar), 5, 3), grey(251));
}

TEST(QZWhiteButton, MouseDownHandlerTakesOverThePress)
{
    QWidget window;
    auto* bar = new QZWhiteButtonBar(&window);
    bar->setGeometry(0, 0, 100, 30);
    int actions = 0;
    bar->ItemAction = [&](QZWhiteButton*) { ++actions; };
    ControlsTest::showActive(&window);
    QZWhiteButton* b = bar->Button(0);
    QStringList seen;
    // A MouseDown handler that returns true takes the press, so the button never takes the pressed
    // look and ItemAction is never called. Button(0) starts at column 0 and row 0, so the
    // coordinates read the same for bar and button.
    b->MouseDown = [&](int x, int y) {
        seen << QStringLiteral("down %1,%2").arg(x).arg(y);
        return true;
    };
    b->MouseDrag = [&](int x, int y) { seen << QStringLiteral("drag %1,%2").arg(x).arg(y); };
    b->MouseUp = [&](int x, int y) { seen << QStringLiteral("up %1,%2").arg(x).arg(y); };
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(6, 7));
    EXPECT_EQ(b->State(), 0);
    QTest::mouseMove(bar, QPoint(8, 9));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(8, 9));
    EXPECT_EQ(seen, QStringList({"down 6,7", "drag 8,9", "up 8,9"}));
    EXPECT_EQ(actions, 0);
}

}
