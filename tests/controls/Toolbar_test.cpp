// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlsTestKit.h"
#include "controls/MK2Gradient.h"
#include "controls/QZToolbar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QPainter>
#include <QPalette>

namespace {

using ControlsTest::rgbAt;
using ControlsTest::solidPicture;

// An item of a fixed width in every mode, recording the states it is drawn in.
class FixedItem : public QZToolbarItem {
public:
    // The id becomes the item's identifier, which ValidateItem and Action in ToolbarTest use to
    // name the item.
    explicit FixedItem(int width, QString id = QString()) : mWidth(width)
    {
        identifier = std::move(id);
        setIcon(solidPicture(32, 32, QColor(200, 40, 40)));
    }
    // Ignores the mode, so the layout does not depend on the font or the display mode.
    int WidthForDisplayMode(int) override { return mWidth; }
    void Draw(QPainter& g, int state, int mode) override
    {
        drawnStates.append(state);
        QZToolbarItem::Draw(g, state, mode);
    }
    QList<int> drawnStates;

private:
    int mWidth;
};

// Opens the toolbar's state and counts its item drawings.
class ProbeToolbar : public QZToolbar {
public:
    using QZToolbar::mDragLastDrawnState;
    using QZToolbar::mMouseDownTool;
    QList<QPair<int, int>> drawItemCalls;
    // Records each index and state before the real drawing, so tests can check the order of
    // pressed and normal looks.
    void DrawItem(int index, int state) override
    {
        drawItemCalls.append({index, state});
        QZToolbar::DrawItem(index, state);
    }
};

// A window holding a 60-pixel toolbar with three items (50, 40 and 60 wide: lefts 13, 76, 129).
class ToolbarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(320, 60);
        toolbar = new ProbeToolbar;
        toolbar->setParent(window.get());
        toolbar->setGeometry(0, 0, 320, 60);
        // Open runs from showActive or openControl: it appends the items, sets the bottom border
        // and display mode 1, and logs, and OpensThenValidatesAndLaysItemsOut shows validation
        // comes after it.
        toolbar->Open = [this] {
            // Items are laid out from 13 with a 13-pixel gap: 13 + 50 + 13 = 76 and 76 + 40 + 13 =
            // 129.
            for (auto [w, id] : {std::pair{50, "newitem"}, {40, "getinfo"}, {60, "printlist"}})
                items.append(static_cast<FixedItem*>(
                    toolbar->AppendItem(std::make_unique<FixedItem>(w, id))));
            toolbar->SetupBorders(QStringLiteral("b"));
            toolbar->setDisplayMode(1);
            log << "open";
        };
        toolbar->ValidateItem = [this](QZToolbarItem* item) {
            log << "validate " + item->identifier;
            // An item is enabled unless its identifier is listed in disabledIds.
            return !disabledIds.contains(item->identifier);
        };
        toolbar->Action = [this](QZToolbarItem* item) {
            actions << item->identifier;
            // The pressed look is on screen while the owner acts.
            lookDuringAction =
                toolbar->drawItemCalls.isEmpty() ? -1 : toolbar->drawItemCalls.last().second;
        };
    }

    void open()
    {
        ControlsTest::showActive(window.get());
        // Clears the draws made while showing, so each test sees only the draws its own events
        // cause.
        toolbar->drawItemCalls.clear();
    }

    // Five pixels right of the item's left edge and mid-height, which is inside every item here
    // given the strict edges.
    QPoint inside(int index) const { return QPoint(items[index]->Left + 5, 30); }

    std::unique_ptr<QWidget> window;
    ProbeToolbar* toolbar = nullptr;
    QList<FixedItem*> items;
    QStringList disabledIds;
    QStringList log;
    QStringList actions;
    // -2 means Action never ran; Action writes -1 when no item had been drawn yet.
    int lookDuringAction = -2;
};

TEST_F(ToolbarTest, OpensThenValidatesAndLaysItemsOut)
{
    open();
    EXPECT_EQ(log,
              QStringList({"open", "validate newitem", "validate getinfo", "validate printlist"}));
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->Left, 13);
    EXPECT_EQ(items[1]->Left, 76);
    EXPECT_EQ(items[2]->Left, 129);
    for (FixedItem* item : items)
        EXPECT_TRUE(item->Enabled);
}

TEST_F(ToolbarTest, HitTestEdgesAreStrict)
{
    open();
    struct Case {
        int x, y, expected;
    };
    // An item covers columns Left + 1 to Left + width - 1 and rows 1 to 59: for item 0 that is 14
    // to 62, while 13 and 63 miss.
    const Case cases[] = {
        {13, 30, -1}, {14, 30, 0},   {62, 30, 0},   {63, 30, -1}, // left column and right edge
        {14, 0, -1},  {14, 1, 0},    {14, 59, 0},   {14, 60, -1}, // top row out, last row in
        {70, 30, -1},                                             // gap
        {77, 30, 1},  {115, 30, 1},  {116, 30, -1}, {130, 30, 2},
        {188, 30, 2}, {189, 30, -1}, {0, 30, -1},   {300, 30, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toolbar->FindToolAtPoint(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(ToolbarTest, ClickRaisesActionWhileThePressedLookShows)
{
    open();
    QTest::mouseClick(toolbar, Qt::LeftButton, {}, inside(1));
    EXPECT_EQ(actions, QStringList({"getinfo"}));
    EXPECT_EQ(lookDuringAction, 1);
    // The pressed draw comes before Action, and the normal draw after it.
    EXPECT_EQ(toolbar->drawItemCalls, (QList<QPair<int, int>>{{1, 1}, {1, 0}}));
    EXPECT_EQ(toolbar->mMouseDownTool, -1);
    // After a release the tool index is back to -1 and the last drawn drag state is the -1000
    // sentinel.
    EXPECT_EQ(toolbar->mDragLastDrawnState, -1000);
}

TEST_F(ToolbarTest, DragOffAndBackRedrawsOnlyOnChanges)
{
    open();
    const QPoint p = inside(0);
    QTest::mousePress(toolbar, Qt::LeftButton, {}, p);
    // The first drag always redraws because the sentinel never matches a state; later moves redraw
    // only when the pressed-or-normal state changes.
    QTest::mouseMove(toolbar, p + QPoint(1, 0)); // first drag redraws although still inside
    QTest::mouseMove(toolbar, p + QPoint(2, 0));
    QTest::mouseMove(toolbar, QPoint(70, 30)); // off the item: normal look
    QTest::mouseMove(toolbar, QPoint(71, 30));
    QTest::mouseMove(toolbar, p); // back: pressed look
    QTest::mouseRelease(toolbar, Qt::LeftButton, {}, p);
    EXPECT_EQ(toolbar->drawItemCalls,
              (QList<QPair<int, int>>{{0, 1}, {0, 1}, {0, 0}, {0, 1}, {0, 0}}));
    EXPECT_EQ(actions, QStringList({"newitem"}));
}

TEST_F(ToolbarTest, ReleaseAwayFromThePressedItemRaisesNothing)
{
    open();
    // Off the item and released outside it.
    QTest::mousePress(toolbar, Qt::LeftButton, {}, inside(0));
    QTest::mouseMove(toolbar, QPoint(70, 30));
    QTest::mouseRelease(toolbar, Qt::LeftButton, {}, QPoint(70, 30));
    // Released over another item.
    QTest::mousePress(toolbar, Qt::LeftButton, {}, inside(0));
    QTest::mouseMove(toolbar, inside(2));
    QTest::mouseRelease(toolbar, Qt::LeftButton, {}, inside(2));
    EXPECT_TRUE(actions.isEmpty());
    // In both cases item 0 ends in its normal look, and the release does not act on the item under
    // the pointer.
    EXPECT_EQ(toolbar->drawItemCalls.last(), qMakePair(0, 0));
}

TEST_F(ToolbarTest, DisabledItemsAndNoValidatorRefusePresses)
{
    disabledIds << "getinfo";
    open();
    QTest::mouseClick(toolbar, Qt::LeftButton, {}, inside(1));
    EXPECT_TRUE(actions.isEmpty());
    EXPECT_FALSE(items[1]->Enabled);
    // The press on a disabled item still records index 1, yet draws nothing and raises no action.
    EXPECT_EQ(toolbar->mMouseDownTool, 1);
    EXPECT_TRUE(toolbar->drawItemCalls.isEmpty());

    // Without a validator every item is disabled and redrawn in state 2, and mouse-down is
    // refused.
    toolbar->ValidateItem = nullptr;
    toolbar->validateItems();
    for (FixedItem* item : items) {
        EXPECT_FALSE(item->Enabled);
        EXPECT_EQ(item->drawnStates.last(), 2);
        EXPECT_FALSE(toolbar->Event_MouseDown(item->Left + 2, 30));
    }
    QTest::mouseClick(toolbar, Qt::LeftButton, {}, inside(0));
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(ToolbarTest, InactiveWindowDrawsDisabledButAcceptsPresses)
{
    // Never shown: the window is not active.
    toolbar->openControl();
    for (FixedItem* item : items)
        item->drawnStates.clear();
    QImage image(320, 60, QImage::Format_ARGB32);
    {
        QPainter g(&image);
        toolbar->Draw(&g);
    }
    for (FixedItem* item : items) {
        EXPECT_TRUE(item->Enabled);
        // Each item is drawn exactly once, in state 2, though Enabled stays true.
        EXPECT_EQ(item->drawnStates, QList<int>({2}));
    }
    // Only the look follows window activity; presses are still taken.
    EXPECT_TRUE(toolbar->Event_MouseDown(inside(0).x(), 30));
    toolbar->Event_MouseUp(inside(0).x(), 30);
    EXPECT_EQ(actions, QStringList({"newitem"}));
}

TEST_F(ToolbarTest, ContextualClicksGoToTheOwnerAndNeverActOnAnItem)
{
    open();
    int asked = 0;
    // A non-null pointer that is never dereferenced, so the check below can tell that the handler
    // was passed nullptr.
    QObject* argument = reinterpret_cast<QObject*>(1);
    toolbar->ContextualMenuClick = [&](QObject* arg) {
        ++asked;
        argument = arg;
        return true;
    };
    // Before any press mMouseDownTool is 0; a contextual press taken by the owner must not
    // turn its release into an action on item 0.
    QTest::mouseClick(toolbar, Qt::RightButton, {}, inside(0));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(argument, nullptr);
    EXPECT_TRUE(actions.isEmpty());
    EXPECT_TRUE(toolbar->drawItemCalls.isEmpty());

    // After a completed press the index is -1: drag and release must not use it.
    QTest::mouseClick(toolbar, Qt::LeftButton, {}, inside(2));
    toolbar->drawItemCalls.clear();
    // The right-button press, drag and release after a completed left click must neither draw nor
    // act on item 2.
    QTest::mousePress(toolbar, Qt::RightButton, {}, inside(2));
    QTest::mouseMove(toolbar, inside(2) + QPoint(1, 1));
    QTest::mouseRelease(toolbar, Qt::RightButton, {}, inside(2));
    EXPECT_EQ(actions, QStringList({"printlist"}));
    EXPECT_TRUE(toolbar->drawItemCalls.isEmpty());

    // No handler: ignored.
    toolbar->ContextualMenuClick = nullptr;
    QTest::mouseClick(toolbar, Qt::RightButton, {}, inside(0));
    EXPECT_EQ(actions.size(), 1);
}

TEST_F(ToolbarTest, ContextMenuKeyAsksTheOwner)
{
    open();
    int asked = 0;
    toolbar->ContextualMenuClick = [&](QObject*) {
        ++asked;
        return true;
    };
    // A keyboard context-menu event, which is not a mouse click, still reaches ContextualMenuClick
    // and is accepted.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5),
                          toolbar->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(toolbar, &key);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(key.isAccepted());
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(ToolbarTest, ReleaseWithoutPressIsHarmless)
{
    open();
    // With no tool recorded, drag and release must neither draw nor act.
    toolbar->mMouseDownTool = -1;
    toolbar->Event_MouseDrag(inside(0).x(), 30);
    toolbar->Event_MouseUp(inside(0).x(), 30);
    EXPECT_TRUE(actions.isEmpty());
    EXPECT_TRUE(toolbar->drawItemCalls.isEmpty());
}

TEST_F(ToolbarTest, PerformSelectorIgnoresCaseAndEnabledState)
{
    disabledIds << "getinfo";
    open();
    // The identifier is matched without regard to case, the disabled state is ignored, an unknown
    // name does nothing, and neither call draws.
    toolbar->performSelector(QStringLiteral("GetInfo"));
    toolbar->performSelector(QStringLiteral("nothing"));
    EXPECT_EQ(actions, QStringList({"getinfo"}));
    EXPECT_TRUE(toolbar->drawItemCalls.isEmpty());
}

TEST_F(ToolbarTest, HelpTagFollowsThePointer)
{
    open();
    items[0]->HelpTag = QStringLiteral("Make a new item");
    items[1]->HelpTag = QStringLiteral("Show info");
    QTest::mouseMove(toolbar, inside(1));
    EXPECT_EQ(toolbar->toolTip(), QStringLiteral("Show info"));
    QTest::mouseMove(toolbar, inside(0));
    EXPECT_EQ(toolbar->toolTip(), QStringLiteral("Make a new item"));
    // The gap between items clears the tooltip.
    QTest::mouseMove(toolbar, QPoint(70, 30));
    EXPECT_EQ(toolbar->toolTip(), QString());
}

TEST_F(ToolbarTest, BackgroundRowsAndBottomBorder)
{
    open();
    MK2Gradient g;
    g.StartColor = QColor(255, 255, 255);
    g.EndColor = QColor(221, 221, 221);
    // One gradient colour per row, white at the top to 221 grey at the bottom.
    const QList<QColor> rows = g.Steps(60);
    struct Case {
        const char* borders;
        bool line;
    };
    for (const Case c : {Case{"b", true}, {"B", true}, {"tb", true}, {"", false}, {"t", false}}) {
        toolbar->SetupBorders(QString::fromLatin1(c.borders));
        const QImage image = ControlsTest::renderWidget(toolbar);
        // Column 250 lies past the last item, which ends at 189, so rows 0 to 58 show only the
        // background.
        for (int k = 0; k < 59; ++k)
            ASSERT_EQ(rgbAt(image, 250, k), rows[k]) << k; // right of the items
        // A "b" in either case draws a 150 grey line across the full bottom row; otherwise that
        // row keeps the last gradient step.
        EXPECT_EQ(rgbAt(image, 300, 59), c.line ? QColor(150, 150, 150) : rows[59]) << c.borders;
        EXPECT_EQ(rgbAt(image, 0, 59), c.line ? QColor(150, 150, 150) : rows[59]) << c.borders;
    }
}

TEST_F(ToolbarTest, WithoutItsBackgroundTheWindowShowsThrough)
{
    const QColor windowColour(10, 120, 200);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, windowColour);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    toolbar->setDrawBackground(false);
    open();
    // A press and its release draw on the toolbar's own surface, outside the paint event.
    ASSERT_TRUE(toolbar->Event_MouseDown(inside(0).x(), inside(0).y()));
    toolbar->Event_MouseUp(inside(0).x(), inside(0).y());
    QImage image = ControlsTest::renderWidget(window.get());
    EXPECT_EQ(rgbAt(image, 250, 10), windowColour);
    EXPECT_EQ(rgbAt(image, 250, 59), QColor(150, 150, 150)); // the border still shows

    toolbar->setDrawBackground(true);
    // Turning the background back on and drawing again brings back the gradient, for example row
    // 10 at column 250.
    toolbar->Draw(nullptr);
    image = ControlsTest::renderWidget(window.get());
    MK2Gradient g;
    g.StartColor = QColor(255, 255, 255);
    g.EndColor = QColor(221, 221, 221);
    EXPECT_EQ(rgbAt(image, 250, 10), g.Steps(60).at(10));
}

// A toolbar whose border step draws nothing.
class NoBorderToolbar : public QZToolbar {
public:
    // Replaces the border step, so the bottom row of a "b" toolbar is left without the grey line.
    void DrawBorder(QPainter&) override { ++calls; }
    int calls = 0;
};

TEST(ToolbarBorder, DrawTakesItsBorderStepFromDrawBorder)
{
    NoBorderToolbar toolbar;
    toolbar.resize(200, 60);
    toolbar.SetupBorders(QStringLiteral("b"));
    QImage image(200, 60, QImage::Format_ARGB32);
    {
        QPainter g(&image);
        toolbar.Draw(&g);
    }
    EXPECT_EQ(toolbar.calls, 1);
    EXPECT_NE(rgbAt(image, 100, 59), QColor(150, 150, 150));
}

TEST(ToolbarBorder, DrawBorderSetsThePenAndDrawsTheBottomLineForB)
{
    for (const char* borders : {"b", "tB", "", "t"}) {
        SCOPED_TRACE(borders);
        QZToolbar toolbar;
        toolbar.resize(200, 60);
        toolbar.SetupBorders(QString::fromLatin1(borders));
        const bool line = QByteArray(borders).toLower().contains('b');
        QImage image(200, 60, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter g(&image);
            toolbar.DrawBorder(g);
            // The 150 grey pen is set even when no line is drawn.
            EXPECT_EQ(g.pen().color(), QColor(150, 150, 150));
        }
        for (int x : {0, 100, 199})
            EXPECT_EQ(rgbAt(image, x, 59), line ? QColor(150, 150, 150) : QColor(Qt::white)) << x;
        // The line is one pixel high: row 58 stays white.
        EXPECT_EQ(rgbAt(image, 100, 58), QColor(Qt::white));
    }
}

TEST_F(ToolbarTest, LateItemsDrawDisabledUntilValidatedAndCloseEmpties)
{
    open();
    auto* late =
        static_cast<FixedItem*>(toolbar->AppendItem(std::make_unique<FixedItem>(30, "late")));
    // AppendItem does not draw, and a null item is refused by returning nullptr.
    EXPECT_TRUE(late->drawnStates.isEmpty()); // appending draws nothing
    EXPECT_EQ(toolbar->AppendItem(nullptr), nullptr);
    toolbar->Draw(nullptr);
    // An item that is appended but not yet validated is drawn disabled and refuses presses until
    // validateItems draws it in state 0.
    EXPECT_EQ(late->drawnStates, QList<int>({2}));
    EXPECT_FALSE(toolbar->Event_MouseDown(late->Left + 2, 30));
    toolbar->validateItems();
    EXPECT_EQ(late->drawnStates.last(), 0);

    // Event_Close empties the toolbar, so hit testing returns -1 and presses are refused.
    toolbar->Event_Close();
    EXPECT_EQ(toolbar->ItemCount(), 0);
    EXPECT_EQ(toolbar->FindToolAtPoint(20, 30), -1);
    EXPECT_FALSE(toolbar->Event_MouseDown(20, 30));
}

}
