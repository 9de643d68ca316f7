// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/ToDoListBox.h"

#include "TestKit.h"
#include "TextRecorder.h"
#include "document/RPreferences.h"
#include "framework/ContrastKit.h"
#include "framework/Platform.h"
#include "framework/ShownText.h"
#include "listwindow/InfoWindowLink.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace {

// Describes one record for MakeItem: an unset priority or locpriority leaves that attribute out of
// the record entirely, while an empty string stores it empty; the ordering cases expect both to
// sort as 0.
struct ItemSpec {
    QString title;
    std::optional<QString> priority = std::nullopt;
    std::optional<QString> locpriority = std::nullopt;
    bool completed = false;
    QString label = QStringLiteral("0");
};

// Builds a "listitem" tag from a spec. The completed attribute is always written: a fixed
// non-empty text when completed, an empty string otherwise. FakeOwner reads completion as
// "completed is non-empty".
HTMLTag::Ptr MakeItem(const ItemSpec& s)
{
    auto t = std::make_shared<HTMLTag>();
    t->SetTagName(QStringLiteral("listitem"));
    t->SetValue(QStringLiteral("title"), s.title);
    if (s.priority)
        t->SetValue(QStringLiteral("priority"), *s.priority);
    if (s.locpriority)
        t->SetValue(QStringLiteral("locpriority"), *s.locpriority);
    t->SetValue(QStringLiteral("completed"), s.completed ? QStringLiteral("2024-5-1") : QString());
    // The label is written even when it is the default "0"; FakeOwner::ObjectColorForText treats
    // exactly "0" as unlabelled and any other text as labelled.
    t->SetValue(QStringLiteral("label"), s.label);
    return t;
}

// A small owner: answers the list's events from a vector of records and records what it saw.
struct FakeOwner {
    // The records in document order; each index the list passes to ObjectAtIndex indexes this
    // vector directly, so the list may only ask for 0 up to ObjectNumberOfObjects() - 1.
    std::vector<HTMLTag::Ptr> items;
    // Returned by ProvideSelectedLabel. The ordering cases expect 0 to sort by priority and to
    // number new items in priority, and any other value to switch both to locpriority.
    int32_t label = 0;
    // When false, ObjectForNewValue still records the text but returns null, as an owner that
    // declines to create the item.
    bool answerNewItems = true;
    QStringList newValues;
    // Each entry pairs the record with the text the list committed, in call order, so tests can
    // check both which record changed and with what.
    std::vector<std::pair<HTMLTag::Ptr, QString>> titleChanges;
    std::vector<std::pair<HTMLTag::Ptr, bool>> checkChanges;
    QStringList keys;
    QStringList menuActions;
    // Colour returned for every record whose label is not "0"; the painting tests change it
    // between grabs, so the colour is looked up again at each paint.
    QColor labelColor = QColor(255, 0, 0);

    // Installs every callback on the list, each capturing this. It must run before reload(), which
    // asks these callbacks for the count and the rows. Calling it again only overwrites the
    // callbacks, so load() can call it each time.
    void attach(ToDoListBox& list)
    {
        list.ObjectNumberOfObjects = [this] { return int32_t(items.size()); };
        // Fills the title and completed out-parameters from the record and returns the record
        // itself, so the list's rows hold the very pointers kept in items.
        list.ObjectAtIndex = [this](int32_t i, QString& title, bool& completed) {
            const HTMLTag::Ptr& t = items[size_t(i)];
            title = t->GetValue(QStringLiteral("title"), QString());
            completed = !t->GetValue(QStringLiteral("completed"), QString()).isEmpty();
            return t;
        };
        list.ProvideSelectedLabel = [this] { return label; };
        // Records the typed text, then appends a record that has only a title (label "0", not
        // completed). Any priority or locpriority seen on it later was written by the list.
        list.ObjectForNewValue = [this](const QString& text) -> HTMLTag::Ptr {
            newValues << text;
            if (!answerNewItems)
                return nullptr;
            auto t = MakeItem({text});
            items.push_back(t);
            return t;
        };
        // Writes the new title into the record as well, so the list's Cell() and the record agree
        // after a title edit.
        list.ObjectChangedToValue = [this](const HTMLTag::Ptr& item, const QString& text) {
            titleChanges.emplace_back(item, text);
            item->SetValue(QStringLiteral("title"), text);
        };
        // Mirrors the tick into the record: a non-empty completed value when ticked, empty when
        // unticked, so a later reload reads the same state.
        list.ObjectChangedToCheckedValue = [this](const HTMLTag::Ptr& item, bool state) {
            checkChanges.emplace_back(item, state);
            item->SetValue(QStringLiteral("completed"),
                           state ? QStringLiteral("2024-6-2") : QString());
        };
        // Sets useColor through the out-parameter: true with labelColor for labelled records,
        // false with black for unlabelled ones.
        list.ObjectColorForText = [this](const HTMLTag::Ptr& item, bool& useColor) {
            useColor =
                item->GetValue(QStringLiteral("label"), QStringLiteral("0")) != QStringLiteral("0");
            return useColor ? labelColor : QColor(Qt::black);
        };
        // Returning false leaves every key to the list; KeysGoToTheOwnerFirst replaces this
        // callback with one that keeps some keys.
        list.KeyDown = [this](const QString& key) {
            keys << key;
            return false;
        };
        // Records the chosen entry's text and reports it handled; the Tab test expects the list to
        // send an entry named "Get Info..." through here.
        list.ContextualMenuAction = [this](QAction* item) {
            menuActions << item->text();
            return true;
        };
    }
};

// An info window that records the items it is set up with and the calls to edit the memo.
struct FakeInfo : InfoWindowLink {
    // Handed out by infoWidget(); the tests show it so that the list drives this window, and hide
    // it to check that a hidden window is no longer set up.
    QWidget widget;
    int memo = 0;
    std::vector<HTMLTag::Ptr> shown;
    // Each call appends, so shown.back() is the latest record; tests expect a null record here
    // when the new-item row is selected.
    void setup(const HTMLTag::Ptr& item, ToDoListBox*) override { shown.push_back(item); }
    void setMemoFieldForEditing() override { ++memo; }
    void setDontFightClose(bool) override {}
    QWidget* infoWidget() override { return &widget; }
};

// Titles of the item rows only: the last row is the empty new-item row, so it is left out. With no
// items the loop runs zero times.
QStringList Titles(const ToDoListBox& list)
{
    QStringList out;
    for (int i = 0; i < list.ListCount() - 1; ++i)
        out << list.Cell(i);
    return out;
}

class ToDoListBoxTest : public ::testing::Test {
protected:
    // The beep handler counts the beeps of refused drops. The fixed 320 by 400 size keeps the
    // bottom of the viewport empty below a few rows, so points such as (100, 380) fall below every
    // row.
    void SetUp() override
    {
        Platform::SetBeepHandler([this] { ++beeps; });
        list.resize(320, 400);
    }
    // Clears the handler so the lambda capturing this is not called after the fixture is gone.
    void TearDown() override { Platform::SetBeepHandler({}); }

    // Replaces every record, sets the label the owner reports, installs the callbacks and rebuilds
    // the rows. A reload also leaves no row selected, as several tests rely on.
    void load(const std::vector<ItemSpec>& specs, int32_t label = 0)
    {
        owner.items.clear();
        for (const ItemSpec& s : specs)
            owner.items.push_back(MakeItem(s));
        owner.label = label;
        owner.attach(list);
        list.reload();
    }

    // Shown, active and focused, as a user meets it.
    void showFocused()
    {
        list.show();
        list.activateWindow();
        // Waiting for the window to become active is needed before setFocus(), or hasFocus() could
        // still be false and key clicks would go nowhere.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
        list.setFocus();
        ASSERT_TRUE(list.hasFocus());
    }

    // While an in-place editor has the keyboard, keys must go to it rather than to the list; with
    // no focus widget at all, keys go to the list.
    QWidget* focus() { return QApplication::focusWidget() ? QApplication::focusWidget() : &list; }

    void typeText(const QString& text)
    {
        // Each character is sent as its Latin-1 code, so only Latin-1 text can be typed this way.
        for (QChar c : text)
            QTest::keyClick(focus(), c.toLatin1());
    }

    // The middle of the row, well away from the check box at its left edge, so a click here
    // selects or edits instead of ticking.
    QPoint textPoint(int row)
    {
        const QRect r = list.visualRect(list.model()->index(row, 0));
        return QPoint(r.left() + r.width() / 2, r.center().y());
    }
    QPoint checkPoint(int row)
    {
        const QRect r = list.visualRect(list.model()->index(row, 0));
        // Ten pixels in from the row's left edge, which
        // ClickOnACheckBoxTicksAndAClickOnTheTitleDoesNot expects to land on the check box.
        return QPoint(r.left() + 10, r.center().y());
    }

    // Builds events the way Qt reports them: a move names no changed button, while a press or
    // release names the left button; buttons is the set still held afterwards, so a release passes
    // NoButton.
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
    {
        QWidget* vp = list.viewport();
        QMouseEvent ev(type, QPointF(pos), QPointF(vp->mapToGlobal(pos)),
                       type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                       Qt::NoModifier);
        QApplication::sendEvent(vp, &ev);
    }
    void click(QPoint pos)
    {
        mouse(QEvent::MouseButtonPress, pos, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, pos, Qt::NoButton);
    }
    // Follows Qt's own order for a double click: press, release, double-click, release. The first
    // click selects, so a second click on an already selected row can open the editor.
    void doubleClick(QPoint pos)
    {
        click(pos);
        mouse(QEvent::MouseButtonDblClick, pos, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, pos, Qt::NoButton);
    }
    // Sends eight moves, each an eighth further along, and the last lands exactly on to. For
    // example, from (0, 0) to (80, 16) the moves are (10, 2), (20, 4) and so on up to (80, 16).
    void moveTo(QPoint from, QPoint to)
    {
        const int steps = 8;
        for (int i = 1; i <= steps; ++i)
            mouse(QEvent::MouseMove, from + (to - from) * i / steps, Qt::LeftButton);
    }
    // With via, the pointer first travels to via and only then to to. This lets a drag leave its
    // row and come back, so that a drop onto the row's own place is still a real drag.
    void drag(QPoint from, QPoint to, std::optional<QPoint> via = std::nullopt)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        if (via) {
            moveTo(from, *via);
            from = *via;
        }
        moveTo(from, to);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    // The list is declared before the owner, so the owner is destroyed first; no test uses the
    // list's callbacks after the test body ends.
    ToDoListBox list;
    FakeOwner owner;
    int beeps = 0;
};

// --- reload and order -------------------------------------------------------------------------

struct OrderCase {
    const char* name;
    std::vector<ItemSpec> items;
    int32_t label;
    QStringList expected;
};

// Each case loads fresh records. In "missing and non-numbers count as 0", "none", "abc" and "" all
// sort as 0, so they stay in document order ahead of 1 and 2. In "numbers, not texts", 9.7 sorts
// between 9 and 10, so fractions are not cut off and "10" does not sort before "9". With label 7,
// the locpriorities 3, 1 and 2 give y, z, x.
TEST_F(ToDoListBoxTest, ReloadOrdersByTheViewsNumberKeepingTiesInDocumentOrder)
{
    const std::vector<OrderCase> cases = {
        {"ascending by priority",
         {{"five", "5"}, {"one", "1"}, {"three", "3"}},
         0,
         {"one", "three", "five"}},
        {"missing and non-numbers count as 0",
         {{"two", "2"}, {"none"}, {"word", "abc"}, {"one", "1"}, {"empty", ""}},
         0,
         {"none", "word", "empty", "one", "two"}},
        {"ties keep document order",
         {{"a", "1"}, {"b", "0"}, {"c", "1"}, {"d", "0"}, {"e", "1"}},
         0,
         {"b", "d", "a", "c", "e"}},
        {"numbers, not texts",
         {{"ten", "10"}, {"nine", "9"}, {"minus", "-2"}, {"frac", "9.7"}},
         0,
         {"minus", "nine", "frac", "ten"}},
        {"label filter orders by locpriority",
         {{"x", "1", "3"}, {"y", "2", "1"}, {"z", "3", "2"}},
         7,
         {"y", "z", "x"}},
        {"all labels ignores locpriority",
         {{"x", "1", "3"}, {"y", "2", "1"}, {"z", "3", "2"}},
         0,
         {"x", "y", "z"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.items, c.label);
        EXPECT_EQ(Titles(list), c.expected);
        // The new-item row is always last, empty, without record.
        ASSERT_EQ(list.ListCount(), int(c.items.size()) + 1);
        EXPECT_EQ(list.Cell(list.ListCount() - 1), QString());
        EXPECT_EQ(list.getObjectAtIndex(list.ListCount() - 1), nullptr);
        // The row store: every item row in display order, the very records.
        const auto store = list.getObjectStore();
        ASSERT_EQ(store.size(), int(c.items.size()));
        for (int i = 0; i < store.size(); ++i) {
            ASSERT_TRUE(store.contains(i));
            EXPECT_EQ(store.value(i), list.getObjectAtIndex(i));
            EXPECT_EQ(store.value(i)->GetValue("title", ""), c.expected[i]);
        }
    }
}

TEST_F(ToDoListBoxTest, EmptyViewAndOutOfRangeRowsGiveNoRecord)
{
    // Even before any owner is attached, the list already has its single new-item row.
    EXPECT_EQ(list.ListCount(), 1); // built on creation, before any owner
    load({});
    EXPECT_EQ(list.ListCount(), 1);
    EXPECT_TRUE(list.getObjectStore().isEmpty());
    for (int row : {-1, 0, 1, 99})
        EXPECT_EQ(list.getObjectAtIndex(row), nullptr) << row;
    // Row 0 is "a" (no priority counts as 0) and row 1 is "b" (priority 1), so the tick on row 1
    // is b's completed state.
    load({{"a"}, {"b", "1", std::nullopt, true}});
    EXPECT_TRUE(list.CellCheck(1));
    EXPECT_FALSE(list.CellCheck(0));
    EXPECT_EQ(list.getObjectAtIndex(0), owner.items[0]);
    EXPECT_EQ(list.getObjectAtIndex(-1), nullptr);
}

// While a reload is running, a call to reload() from inside it does nothing. This holds even for a
// different list, because the guard is shared by every instance. Once the outer reload ends,
// other.reload() runs and asks its count once. The inner calls happen inside ObjectAtIndex, the
// point where a second rebuild would change the rows being filled.
TEST_F(ToDoListBoxTest, ReloadAskedForDuringAReloadIsIgnored)
{
    load({{"a", "2"}, {"b", "1"}});
    int inner = 0;
    // other has no ObjectAtIndex; it is never needed because its count is 0.
    ToDoListBox other; // the guard is shared by every list
    other.ObjectNumberOfObjects = [&] {
        ++inner;
        return 0;
    };
    auto base = list.ObjectAtIndex;
    list.ObjectAtIndex = [&](int32_t i, QString& t, bool& c) {
        list.reload();
        other.reload();
        return base(i, t, c);
    };
    list.reload();
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(Titles(list), (QStringList{"b", "a"}));
    other.reload();
    EXPECT_EQ(inner, 1);
}

// --- font size --------------------------------------------------------------------------------

// A size the font commands cannot reach (a damaged or hand-edited file) counts as none stored.
TEST_F(ToDoListBoxTest, ReloadTakesTheStoredSizeAndCountsOnesOutOfReachAsMissing)
{
    struct Case {
        std::optional<int> stored;
        int size;
    };
    // Stored sizes from 6 to 30 are used as they are. Anything outside that range, including 0 and
    // negative values, gives the same 18 as a missing value.
    const std::vector<Case> cases = {{std::nullopt, 18}, {13, 13}, {6, 6},  {30, 30}, {31, 18},
                                     {999, 18},          {5, 18},  {3, 18}, {0, 18},  {-4, 18}};
    for (const Case& c : cases) {
        RPreferences prefs;
        if (c.stored)
            prefs.SetNumber("todolistfontsize", *c.stored);
        list.Preferences = &prefs;
        load({{"a"}});
        EXPECT_EQ(list.TextSize(), c.size);
        // A row is the text size plus 6, but never shorter than the check box needs: size 13 gives
        // 19 unless CheckBoxRowHeight() is larger.
        const int height = std::max(c.size + 6, list.CheckBoxRowHeight());
        EXPECT_EQ(list.DefaultRowHeight(), height);
        EXPECT_EQ(list.visualRect(list.model()->index(0, 0)).height(), height);
        // The list keeps a pointer to prefs, which goes away at the end of each iteration, so the
        // pointer is cleared first.
        list.Preferences = nullptr;
    }
}

TEST_F(ToDoListBoxTest, TheCheckBoxFitsInsideItsRowAtEverySize)
{
    for (const int size : {ToDoListBox::kMinFontSize, ToDoListBox::kMenuDefaultFontSize,
                           ToDoListBox::kMaxFontSize}) {
        SCOPED_TRACE(size);
        RPreferences prefs;
        prefs.SetNumber("todolistfontsize", size);
        list.Preferences = &prefs;
        // Both an unticked and a ticked row are measured, at the smallest, the menu default and
        // the largest size.
        load({{"a"}, {"b", {}, {}, true}});
        for (int row = 0; row < 2; ++row) {
            const QRect box = list.CheckBoxRect(row, 0);
            const QRect cell = list.CellRect(row, 0);
            ASSERT_FALSE(box.isEmpty());
            EXPECT_TRUE(cell.contains(box)) << "box " << box.top() << ".." << box.bottom()
                                            << " row " << cell.top() << ".." << cell.bottom();
        }
        list.Preferences = nullptr;
    }
}

TEST_F(ToDoListBoxTest, FontSizeCommandsStayWithinLimitsAndStoreTheSize)
{
    struct Case {
        int start;
        const char* command;
        int size;
    };
    // A start outside 6 to 30 is first read as 18 and then stepped: 40 or 3 made larger gives 19,
    // 999 or 3 made smaller gives 17. At the limits the size stays put (30 larger, 6 smaller). The
    // default command gives 13 whatever the start.
    const std::vector<Case> cases = {
        {18, "ViewLargerFont", 19},   {30, "ViewLargerFont", 30},  {40, "ViewLargerFont", 19},
        {3, "ViewLargerFont", 19},    {18, "ViewSmallerFont", 17}, {6, "ViewSmallerFont", 6},
        {999, "ViewSmallerFont", 17}, {3, "ViewSmallerFont", 17},  {25, "ViewDefaultFont", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " from " + std::to_string(c.start));
        RPreferences prefs;
        prefs.SetNumber("todolistfontsize", c.start);
        list.Preferences = &prefs;
        load({{"a"}, {"b"}});
        // HandleMenuCommand reports true for each of the three command names.
        EXPECT_TRUE(list.HandleMenuCommand(c.command));
        EXPECT_EQ(list.TextSize(), c.size);
        EXPECT_EQ(prefs.GetNumber("todolistfontsize", -1), c.size);
        const int height = std::max(c.size + 6, list.CheckBoxRowHeight());
        EXPECT_EQ(list.DefaultRowHeight(), height);
        EXPECT_EQ(list.visualRect(list.model()->index(1, 0)).height(), height);
        // The rows are not rebuilt.
        EXPECT_EQ(Titles(list), (QStringList{"a", "b"}));
        list.Preferences = nullptr;
    }
    // Without a preferences store the commands still work and store nothing.
    load({{"a"}});
    // With no stored size the list starts at 18, so one step smaller gives 17.
    EXPECT_TRUE(list.ViewSmallerFont_Action());
    EXPECT_EQ(list.TextSize(), 17);
}

// --- keys and editing -------------------------------------------------------------------------

TEST_F(ToDoListBoxTest, StartTypingSetHasItsSixtySixCharactersIgnoringCase)
{
    // Every character of the first 256 is asked: the letters and digits, and these 30 marks.
    const QString marks = QStringLiteral("!@#$%^&*()-_=+\\][';/.,|}{\":?><");
    QString distinct;
    // Every code from 0 to 255 is checked, so accented Latin-1 letters and control characters are
    // expected to be rejected; only ASCII letters and digits, plus the marks, start an edit.
    for (char16_t u = 0; u <= 0xff; ++u) {
        const QChar c(u);
        const bool alphanumeric =
            (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        const bool starts = ToDoListBox::IsStartTypingCharacter(c);
        EXPECT_EQ(starts, alphanumeric || marks.contains(c)) << int(u);
        EXPECT_EQ(ToDoListBox::IsStartTypingKey(QString(c)), starts) << int(u);
        if (starts && !distinct.contains(c, Qt::CaseInsensitive))
            distinct += c;
    }
    // 26 letters counted once each regardless of case, plus 10 digits and 30 marks, makes 66.
    EXPECT_EQ(distinct.size(), 66);
    // A key string must be exactly one character long to start an edit.
    EXPECT_FALSE(ToDoListBox::IsStartTypingKey(QStringLiteral("ab"))) << "one character only";
    EXPECT_FALSE(ToDoListBox::IsStartTypingKey(QString()));
}

TEST_F(ToDoListBoxTest, TypingANewItemCreatesAndNumbersIt)
{
    struct Case {
        int32_t label;
        const char* attribute;
        const char* other;
    };
    // With label 0 the new item gets priority, and with a label it gets locpriority; the other
    // attribute is not written at all, which the "?" default shows.
    for (const Case& c : {Case{0, "priority", "locpriority"}, Case{4, "locpriority", "priority"}}) {
        SCOPED_TRACE(c.attribute);
        load({{"a", "0", "0"}, {"b", "1", "1"}, {"c", "2", "2"}}, c.label);
        owner.newValues.clear();
        showFocused();
        // A start-typing key opens the new-item row's editor with that character already in it and
        // the cursor after it, so no keystroke is lost.
        QTest::keyClick(&list, 'B', Qt::ShiftModifier);
        auto* editor = qobject_cast<QLineEdit*>(list.ActiveCell());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), "B");
        EXPECT_EQ(editor->cursorPosition(), 1);
        typeText("read");
        QTest::keyClick(focus(), Qt::Key_Return);
        EXPECT_FALSE(list.IsEditing());
        ASSERT_EQ(owner.newValues, QStringList{"Bread"});
        const HTMLTag::Ptr item = owner.items.back();
        // Three items numbered 0 to 2, so the new one, landing on row 3, is numbered 3. In the
        // next test, two unnumbered items give the new item "2".
        EXPECT_EQ(item->GetValue(c.attribute, "?"), "3");
        EXPECT_EQ(item->GetValue(c.other, "?"), "?");
        ASSERT_EQ(list.ListCount(), 5);
        EXPECT_EQ(list.Cell(3), "Bread");
        EXPECT_EQ(list.getObjectAtIndex(3), item);
        // The new record appears in the rows and in the store without a reload, and a fresh empty
        // new-item row follows it.
        EXPECT_EQ(list.getObjectStore().value(3), item);
        EXPECT_EQ(list.getObjectAtIndex(4), nullptr);
        EXPECT_EQ(list.Cell(4), QString());
        // Creating an item goes only through ObjectForNewValue, never through the title or tick
        // callbacks.
        EXPECT_TRUE(owner.checkChanges.empty());
        EXPECT_TRUE(owner.titleChanges.empty());
    }
}

TEST_F(ToDoListBoxTest, NewItemRowCommitsOnlyANonEmptyTextTheOwnerAccepts)
{
    load({{"a"}, {"b"}});
    showFocused();
    // Return opens the row empty; committing it empty raises nothing.
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_NE(list.ActiveCell(), nullptr);
    EXPECT_EQ(qobject_cast<QLineEdit*>(list.ActiveCell())->text(), QString());
    QTest::keyClick(focus(), Qt::Key_Enter);
    EXPECT_TRUE(owner.newValues.isEmpty());
    EXPECT_EQ(list.ListCount(), 3);

    // An owner that makes no record: the text is cleared and no row is added.
    owner.answerNewItems = false;
    list.setFocus();
    QTest::keyClick(&list, 'x');
    QTest::keyClick(focus(), Qt::Key_Return);
    EXPECT_EQ(owner.newValues, QStringList{"x"});
    EXPECT_EQ(list.ListCount(), 3);
    EXPECT_EQ(list.Cell(2), QString());
    EXPECT_EQ(list.getObjectAtIndex(2), nullptr);

    // Escape empties the new-item row and clears the selection.
    owner.answerNewItems = true;
    list.setFocus();
    QTest::keyClick(&list, 'y');
    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(owner.newValues, QStringList{"x"});
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.ListCount(), 3);

    // A click on the new-item row opens it too.
    click(textPoint(2));
    ASSERT_NE(list.ActiveCell(), nullptr);
    typeText("zz");
    QTest::keyClick(focus(), Qt::Key_Return);
    EXPECT_EQ(owner.newValues, (QStringList{"x", "zz"}));
    // Two items without numbers, and the new one lands on row 2, so it is numbered "2".
    EXPECT_EQ(owner.items.back()->GetValue("priority", ""), "2");
    EXPECT_EQ(list.ListCount(), 4);
}

TEST_F(ToDoListBoxTest, KeysOutsideTheSetStartNothing)
{
    load({{"a"}, {"b"}});
    showFocused();
    list.SetListIndex(0);
    // Shift, the arrows, backtick and tilde all leave the list out of editing. Row 0 stays
    // unticked, so no key here toggles the check box either.
    for (int key : {int(Qt::Key_Shift), int(Qt::Key_Left), int(Qt::Key_Right), int(Qt::Key_Up),
                    int(Qt::Key_Down), int(Qt::Key_QuoteLeft), int(Qt::Key_AsciiTilde)}) {
        QTest::keyClick(&list, Qt::Key(key));
        EXPECT_FALSE(list.IsEditing()) << key;
    }
    EXPECT_TRUE(owner.newValues.isEmpty());
    EXPECT_TRUE(owner.checkChanges.empty());
    EXPECT_EQ(list.ListCount(), 3);
    EXPECT_FALSE(list.CellCheck(0));
}

TEST_F(ToDoListBoxTest, KeysGoToTheOwnerFirst)
{
    load({{"a"}});
    showFocused();
    list.SetListIndex(0);
    Qt::KeyboardModifiers seen;
    // Returning true keeps a key from the list. Backspace arrives as the one-character text with
    // code 8 and Return with code 13, and the modifiers held are readable through KeyModifiers()
    // during the call.
    list.KeyDown = [&](const QString& key) {
        owner.keys << key;
        seen = list.KeyModifiers();
        return key == QString(QChar(8)) || key == "k";
    };
    QTest::keyClick(&list, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(seen, Qt::ControlModifier);
    // Because the owner kept "k", it does not open the editor even though it is a start-typing
    // key. Return is passed on, so it does.
    QTest::keyClick(&list, 'k');
    EXPECT_FALSE(list.IsEditing());
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_TRUE(list.IsEditing());
    EXPECT_EQ(owner.keys, (QStringList{QString(QChar(8)), "k", QString(QChar(13))}));
}

TEST_F(ToDoListBoxTest, EscapeAfterEditingACompletedTitleRaisesNothing)
{
    load({{"open", "0"}, {"done", "1", std::nullopt, true}});
    const HTMLTag::Ptr done = owner.items[1];
    const QString completed = done->GetValue("completed", "");
    showFocused();
    // A double click edits only a row that is already selected, so the first click selects row 1.
    click(textPoint(1));
    ASSERT_EQ(list.ListIndex(), 1);
    doubleClick(textPoint(1));
    auto* editor = qobject_cast<QLineEdit*>(list.ActiveCell());
    ASSERT_NE(editor, nullptr);
    // The editor opens with the whole title selected, so typing replaces it.
    EXPECT_EQ(editor->selectedText(), "done");
    typeText("xyz");
    // Escape cancels: no callback runs, the completed value text stays unchanged and the selection
    // is cleared.
    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_TRUE(owner.titleChanges.empty());
    EXPECT_TRUE(owner.checkChanges.empty());
    EXPECT_EQ(done->GetValue("completed", ""), completed);
    EXPECT_EQ(done->GetValue("title", ""), "done");
    EXPECT_EQ(list.Cell(1), "done");
    EXPECT_TRUE(list.CellCheck(1));
    EXPECT_EQ(list.ListIndex(), -1);

    // The next tick is still a tick.
    click(checkPoint(0));
    ASSERT_EQ(owner.checkChanges.size(), 1u);
    EXPECT_EQ(owner.checkChanges[0].first, owner.items[0]);
    EXPECT_TRUE(owner.checkChanges[0].second);
}

TEST_F(ToDoListBoxTest, TitleEditsCommitAsTitlesEvenFromAnEmptyTitle)
{
    // The empty title sits on an existing completed row, so committing it must go to
    // ObjectChangedToValue, not to ObjectForNewValue as on the new-item row, and must not touch
    // the tick.
    load({{"", "0", std::nullopt, true}, {"b", "1"}});
    const HTMLTag::Ptr first = owner.items[0];
    const QString completed = first->GetValue("completed", "");
    showFocused();
    click(textPoint(0));
    doubleClick(textPoint(0));
    ASSERT_TRUE(list.IsEditing());
    typeText("milk");
    QTest::keyClick(focus(), Qt::Key_Return);
    ASSERT_EQ(owner.titleChanges.size(), 1u);
    EXPECT_EQ(owner.titleChanges[0].first, first);
    EXPECT_EQ(owner.titleChanges[0].second, "milk");
    EXPECT_TRUE(owner.checkChanges.empty());
    EXPECT_EQ(first->GetValue("completed", ""), completed);
    EXPECT_EQ(list.Cell(0), "milk");
    // Ended from the keyboard, the edit gives the list the keyboard back, on its row.
    EXPECT_EQ(QApplication::focusWidget(), &list);
    EXPECT_EQ(list.ListIndex(), 0);
}

TEST_F(ToDoListBoxTest, ClickOnACheckBoxTicksAndAClickOnTheTitleDoesNot)
{
    load({{"a", "0"}, {"b", "1", std::nullopt, true}});
    showFocused();
    click(textPoint(0));
    EXPECT_TRUE(owner.checkChanges.empty());
    // Each check box click flips the state the row had: row 0 goes from unticked to ticked, row 1
    // from ticked to unticked.
    click(checkPoint(0));
    click(checkPoint(1));
    ASSERT_EQ(owner.checkChanges.size(), 2u);
    EXPECT_EQ(owner.checkChanges[0], std::make_pair(owner.items[0], true));
    EXPECT_EQ(owner.checkChanges[1], std::make_pair(owner.items[1], false));
    EXPECT_TRUE(list.CellCheck(0));
    EXPECT_FALSE(list.CellCheck(1));
    EXPECT_TRUE(owner.titleChanges.empty());
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

TEST_F(ToDoListBoxTest, TabCommitsThenAsksForGetInfoOnTheMemo)
{
    FakeInfo info;
    // The window comes from ProvideInfoWindow, while notifyInfoWindowForChanges registers it so
    // that a change of selection sets it up with the selected record.
    list.ProvideInfoWindow = [&info] { return &info; };
    info.widget.show();
    load({{"a", "0"}, {"b", "1"}});
    list.notifyInfoWindowForChanges(&info);
    showFocused();
    click(textPoint(1));
    ASSERT_FALSE(info.shown.empty());
    EXPECT_EQ(info.shown.back(), owner.items[1]);
    doubleClick(textPoint(1));
    typeText("c");
    // Tab first commits the title as Return would, then sends the owner a "Get Info..." menu entry
    // and asks the info window once to put its memo field into editing.
    QTest::keyClick(focus(), Qt::Key_Tab);
    ASSERT_EQ(owner.titleChanges.size(), 1u);
    EXPECT_EQ(owner.titleChanges[0].second, "c");
    EXPECT_EQ(owner.menuActions, QStringList{"Get Info..."});
    EXPECT_EQ(info.memo, 1);
    // Selecting the new-item row shows no item; a closed info window is no longer driven.
    list.SetListIndex(2);
    EXPECT_EQ(info.shown.back(), nullptr);
    const size_t before = info.shown.size();
    // Once the window's widget is hidden, a change of selection no longer reaches setup.
    info.widget.hide();
    list.SetListIndex(0);
    EXPECT_EQ(info.shown.size(), before);
}

// With no row selected (at start, after a reload) the list still has a row that takes the
// keys, shown with a focus outline: Home and Down select the first row, End and Up the last
// item. With a row selected, Home and End do the same and the arrows step.
TEST_F(ToDoListBoxTest, SelectionKeysSelectTheRowTheyNameAlsoWithNoRowSelected)
{
    struct Case {
        const char* name;
        Qt::Key key;
        int from; // the selected row before the key; -1: none
        int row;
    };
    // Rows: a, b, c and the new-item row (3).
    const Case cases[] = {
        {"Home, none selected", Qt::Key_Home, -1, 0},
        {"End, none selected", Qt::Key_End, -1, 2},
        {"Down, none selected", Qt::Key_Down, -1, 0},
        {"Up, none selected", Qt::Key_Up, -1, 2},
        {"Home", Qt::Key_Home, 2, 0},
        {"End", Qt::Key_End, 0, 2},
        {"Down", Qt::Key_Down, 2, 3},
        {"Down at the end", Qt::Key_Down, 3, 3},
        {"Up", Qt::Key_Up, 1, 0},
        {"Up at the top", Qt::Key_Up, 0, 0},
    };
    load({{"a", "0"}, {"b", "1"}, {"c", "2"}});
    showFocused();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A reload leaves nothing selected; the focus coming back makes the first row the
        // current one, as in any list.
        list.reload();
        list.clearFocus();
        list.setFocus();
        ASSERT_EQ(list.ListIndex(), -1);
        EXPECT_EQ(list.KeyboardRow(), 0);
        if (c.from >= 0)
            list.SetListIndex(c.from);
        QTest::keyClick(&list, c.key);
        EXPECT_EQ(list.ListIndex(), c.row);
        // Once a key selects a row, no separate keyboard row is left (-1).
        EXPECT_EQ(list.KeyboardRow(), -1);
        EXPECT_FALSE(list.IsEditing());
    }
}

// The item menu opened from the keyboard (Shift+F10, or the Menu key, which the platform
// turns into a keyboard context-menu event) starts on its first entry that can be chosen, so
// that Return chooses it and a screen reader reads it; opened with the mouse it starts on none.
TEST_F(ToDoListBoxTest, TheItemMenuFromTheKeyboardStartsOnItsFirstEntryThatCanBeChosen)
{
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* active; // null: none
    };
    // Sends a context-menu event at row 0 with the given reason, as the platform would for the
    // Menu key or a right click.
    const auto menuEvent = [this](QContextMenuEvent::Reason reason) {
        const QPoint at = textPoint(0);
        QContextMenuEvent event(reason, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &event);
    };
    const Case cases[] = {
        {"Shift+F10", [this] { QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier); },
         "Edit Labels..."},
        {"the Menu key", [&] { menuEvent(QContextMenuEvent::Keyboard); }, "Edit Labels..."},
        {"a right click", [&] { menuEvent(QContextMenuEvent::Mouse); }, nullptr},
    };
    load({{"a", "0"}, {"b", "1"}});
    // One disabled entry and a separator come before the first entry that can be chosen, so a menu
    // opened from the keyboard must skip both and land on "Edit Labels...".
    list.ConstructContextualMenu = [](QMenu* base, int, int) {
        base->addAction(QStringLiteral("Delete Item..."))->setEnabled(false);
        base->addSeparator();
        base->addAction(QStringLiteral("Edit Labels..."));
        base->addAction(QStringLiteral("Shopping"));
        return false;
    };
    showFocused();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool shown = false;
        // Starts with text no menu entry has, so a menu that was never read fails the comparison
        // instead of passing as empty.
        QString active = QStringLiteral("(not read)");
        TestKit::WhenShown reader([&](QWidget* window) {
            auto* menu = qobject_cast<QMenu*>(window);
            if (!menu)
                return;
            shown = true;
            // Read once the menu has opened and taken the keys.
            QTimer::singleShot(0, menu, [&active, menu] {
                active = menu->activeAction() ? menu->activeAction()->text() : QString();
                menu->close();
            });
        });
        c.open();
        ASSERT_TRUE(shown);
        EXPECT_EQ(active, c.active ? QString::fromLatin1(c.active) : QString());
    }
}

TEST_F(ToDoListBoxTest, TheRowWithTheKeyboardShowsAFocusOutlineWhileNoneIsSelected)
{
    load({{"a", "0"}, {"b", "1"}});
    showFocused();
    // A point one pixel in from the left, on row 0's centre line; the outline is looked for within
    // 3 pixels above and below it.
    const QPoint edge(1, list.visualRect(list.model()->index(0, 0)).center().y());
    const auto outlined = [&] {
        const QImage image = list.viewport()->grab().toImage();
        // The dotted outline: some pixel on the row's left edge is not the white background.
        for (int y = edge.y() - 3; y <= edge.y() + 3; ++y)
            if (image.pixelColor(edge.x(), y) != QColor(Qt::white))
                return true;
        return false;
    };
    // With no row selected and the list focused, row 0 is the keyboard row and gets the outline.
    // Once row 1 is selected, row 0 has none, and without focus no row does.
    list.SetListIndex(-1);
    EXPECT_TRUE(outlined());
    list.SetListIndex(1);
    EXPECT_FALSE(outlined()) << "a selected row shows its own outline";
    list.SetListIndex(-1);
    list.clearFocus();
    EXPECT_FALSE(outlined()) << "without the keyboard";
}

// A reload (a search, a label given) leaves no row selected, but the info window goes on
// showing its item: the item is still there, and the user may be typing into it.
TEST_F(ToDoListBoxTest, AReloadLeavesTheInfoWindowOnItsItem)
{
    FakeInfo info;
    info.widget.show();
    load({{"a", "0"}, {"b", "1"}});
    list.notifyInfoWindowForChanges(&info);
    list.SetListIndex(1);
    ASSERT_EQ(info.shown.back(), owner.items[1]);
    // The reload clears the selection but makes no new setup call, so the window keeps its record.
    const size_t before = info.shown.size();
    list.reload();
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(info.shown.size(), before);
}

TEST_F(ToDoListBoxTest, DoubleClickAwayFromTheSelectedRowDoesNothing)
{
    load({{"a"}});
    showFocused();
    // The list has one row, so (100, 380) is far below it; neither with nothing selected nor with
    // row 0 selected does a double click there start an edit.
    doubleClick(QPoint(100, 380)); // below the rows, nothing selected
    EXPECT_FALSE(list.IsEditing());
    click(textPoint(0));
    doubleClick(QPoint(100, 380));
    EXPECT_FALSE(list.IsEditing());
    EXPECT_TRUE(owner.titleChanges.empty());
}

// --- drag reordering, selection and deletion --------------------------------------------------

struct DragCase {
    const char* name;
    int from, to;
    int32_t label;
    QStringList order;
};

// The places keep their numbers: the rows a drag moves take the numbers of the places they
// land on, in the view's attribute only.
TEST_F(ToDoListBoxTest, DraggingARowMovesItAndRenumbersTheViewsAttribute)
{
    // Each order is the result after the drop; the places keep their numbers. In "fourth to the
    // top", D takes 0 and A, B and C shift down to 10, 20 and 30, while E and F keep 40 and 50.
    const std::vector<DragCase> cases = {
        {"fourth to the top", 3, 0, 0, {"D", "A", "B", "C", "E", "F"}},
        {"first onto the third", 0, 2, 0, {"B", "C", "A", "D", "E", "F"}},
        {"fourth to the top under a label", 3, 0, 9, {"D", "A", "B", "C", "E", "F"}},
        {"last item to the second", 5, 1, 0, {"A", "F", "B", "C", "D", "E"}},
        {"onto its own place", 2, 2, 0, {"A", "B", "C", "D", "E", "F"}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Sparse numbers in both attributes, so renumbering shows.
        std::vector<ItemSpec> specs;
        for (int i = 0; i < 6; ++i)
            specs.push_back(
                {QString(QChar('A' + i)), QString::number(i * 10), QString::number(i * 10)});
        // Numbers of 0, 10, …, 50 in both attributes; the label picks which one a drag may
        // rewrite.
        load(specs, c.label);
        showFocused();
        // Onto its own place: leave the row and come back.
        drag(textPoint(c.from), textPoint(c.to), textPoint(c.from + 1));
        EXPECT_EQ(Titles(list), c.order);
        EXPECT_EQ(beeps, 0);
        const char* changed = c.label == 0 ? "priority" : "locpriority";
        const char* kept = c.label == 0 ? "locpriority" : "priority";
        for (int i = 0; i < 6; ++i) {
            const HTMLTag::Ptr item = list.getObjectAtIndex(i);
            // Row i always carries i × 10 in the view's attribute, since the places keep their
            // numbers and only the rows move.
            EXPECT_EQ(item->GetValue(changed, ""), QString::number(i * 10)) << i;
            // The other attribute still holds the number the record started with, recovered from
            // its title letter: D gives (3) × 10 = 30.
            EXPECT_EQ(item->GetValue(kept, ""),
                      QString::number((item->GetValue("title", "")[0].unicode() - 'A') * 10));
        }
        EXPECT_EQ(list.ListCount(), 7);
        EXPECT_EQ(list.getObjectAtIndex(6), nullptr);
        // The next reload shows the same order.
        list.reload();
        EXPECT_EQ(Titles(list), c.order);
    }
}

// Rows that share a number stand in the owner's order; a drag among them, or next to them,
// numbers the rows so that a reload shows what the drag left, drag after drag.
TEST_F(ToDoListBoxTest, DragsAmongRowsSharingANumberKeepTheirOrderThroughAReload)
{
    struct TieCase {
        const char* name;
        std::vector<std::optional<QString>> numbers;
        std::vector<std::pair<int, int>> drags;
    };
    const std::optional<QString> none;
    // The cases cover rows with no numbers, runs of equal numbers, consecutive numbers with no gap
    // between them, and values that are negative, the largest 32-bit value, not a number, or
    // written with a leading zero.
    const std::vector<TieCase> cases = {
        {"no numbers", {none, none, none, none, none, none}, {{4, 1}, {0, 5}, {2, 3}}},
        {"a run in the middle", {"0", "3", "3", "3", "4", "9"}, {{0, 2}, {5, 3}, {1, 4}}},
        {"no room between", {"0", "1", "2", "3", "4", "5"}, {{5, 0}, {2, 4}}},
        {"a run at the end", {"1", "2", "7", "7", "7", "7"}, {{0, 4}, {3, 2}, {5, 0}}},
        {"numbers out of range",
         {"-5", "2147483647", "2147483647", "x", "08", "08"},
         {{4, 0}, {1, 5}}},
    };
    for (const TieCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ItemSpec> specs;
        for (size_t i = 0; i < c.numbers.size(); ++i)
            specs.push_back({QString(QChar('A' + int(i))), c.numbers[i]});
        load(specs);
        showFocused();
        for (const auto& [from, to] : c.drags) {
            drag(textPoint(from), textPoint(to), textPoint(from + 1));
            // The order left by the drop is captured before the reload; the reload must rebuild
            // exactly that order from the numbers the drag wrote.
            const QStringList dropped = Titles(list);
            list.reload();
            EXPECT_EQ(Titles(list), dropped) << from << " to " << to;
        }
    }
}

TEST_F(ToDoListBoxTest, ADragShowsWhereTheRowWillLand)
{
    load({{"A", "0"}, {"B", "1"}, {"C", "2"}, {"D", "3"}});
    showFocused();
    // The drop line's grey; the viewport is sampled in a single column near its right edge.
    const QColor marker(125, 125, 125);
    auto markerRows = [&] {
        const QImage shot = list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = shot.devicePixelRatio();
        // The grab is in device pixels, so x is scaled up by the ratio and each y found is scaled
        // back to widget coordinates.
        const int x = int((list.viewport()->width() - 20) * ratio);
        QList<int> ys;
        for (int y = 0; y < shot.height(); ++y)
            if (shot.pixelColor(x, y) == marker)
                ys << int(y / ratio);
        return ys;
    };
    struct Case {
        const char* name;
        int from, to;
        int lineY; // -1: no line
    };
    const QRect r1 = list.visualRect(list.model()->index(1, 0));
    const QRect r2 = list.visualRect(list.model()->index(2, 0));
    // Moving up, the line is drawn one pixel below the target row's top; moving down, it is drawn
    // on the target row's bottom. Row 4 is the new-item row, where no line shows.
    const Case cases[] = {
        {"up: above the target", 3, 1, r1.top() + 1},
        {"down: below the target", 0, 2, r2.bottom()},
        {"onto the new-item row: none", 0, 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mouse(QEvent::MouseButtonPress, textPoint(c.from), Qt::LeftButton);
        moveTo(textPoint(c.from), textPoint(c.to));
        const QList<int> ys = markerRows();
        if (c.lineY < 0)
            EXPECT_TRUE(ys.isEmpty());
        else
            EXPECT_TRUE(ys.contains(c.lineY)) << ys.size();
        // The drag is never released on its target, so each case ends with a press and release at
        // (5, 5) and the order stays A, B, C, D.
        mouse(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton); // a press ends the drag
        mouse(QEvent::MouseButtonRelease, QPoint(5, 5), Qt::NoButton);
        EXPECT_TRUE(markerRows().isEmpty()) << "no line once the drag is over";
    }
    EXPECT_EQ(Titles(list), (QStringList{"A", "B", "C", "D"}));
}

TEST_F(ToDoListBoxTest, ADragHeldAtTheBottomEdgeScrollsToRowsOutOfSight)
{
    std::vector<ItemSpec> specs;
    for (int i = 0; i < 60; ++i)
        specs.push_back({QStringLiteral("Item %1").arg(i), QString::number(i)});
    load(specs);
    showFocused();
    // The last row visible at the bottom must leave most of the 60 rows out of sight, so that
    // scrolling is needed to reach them.
    const int visibleLast = list.indexAt(QPoint(5, list.viewport()->height() - 2)).row();
    ASSERT_GT(visibleLast, 0);
    ASSERT_LT(visibleLast, 40);
    const QPoint bottom(list.viewport()->width() / 2, list.viewport()->height() - 3);
    mouse(QEvent::MouseButtonPress, textPoint(0), Qt::LeftButton);
    moveTo(textPoint(0), bottom);
    // Holding the pointer 3 pixels above the bottom edge must keep scrolling until the row under
    // it is more than 5 rows past the first view.
    ASSERT_TRUE(TestKit::waitUntil([&] { return list.indexAt(bottom).row() > visibleLast + 5; }));
    const int target = list.indexAt(bottom).row();
    mouse(QEvent::MouseButtonRelease, bottom, Qt::NoButton);
    EXPECT_EQ(list.Cell(target), QStringLiteral("Item 0"));
    // Priorities run 0 to 59, matching the rows, and the places keep their numbers, so Item 0
    // takes the number of the row it lands on.
    EXPECT_EQ(owner.items[0]->GetValue("priority", ""), QString::number(target));
    // Released, it scrolls no further: no timer of the list is left running.
    for (const QTimer* timer : list.findChildren<QTimer*>())
        EXPECT_FALSE(timer->isActive()) << timer->interval();
}

TEST_F(ToDoListBoxTest, DragKeepsTheRowsCheckStateAndRecord)
{
    load({{"A", "0"}, {"B", "1"}, {"C", "2", std::nullopt, true}});
    const HTMLTag::Ptr c = owner.items[2];
    showFocused();
    // C, which is completed, moves to the top with its record and its tick; moving a row raises no
    // check change.
    drag(textPoint(2), textPoint(0));
    EXPECT_EQ(list.getObjectAtIndex(0), c);
    EXPECT_TRUE(list.CellCheck(0));
    EXPECT_FALSE(list.CellCheck(1));
    EXPECT_TRUE(owner.checkChanges.empty());
}

TEST_F(ToDoListBoxTest, DropOnOrBelowTheNewItemRowBeepsAndChangesNothing)
{
    load({{"A", "5"}, {"B", "6"}, {"C", "7"}});
    showFocused();
    const QStringList before = Titles(list);
    // Row 3 is the new-item row; a drop there beeps once and changes nothing.
    drag(textPoint(1), textPoint(3)); // the new-item row
    EXPECT_EQ(beeps, 1);
    drag(textPoint(0), QPoint(100, 390)); // below every row
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(Titles(list), before);
    EXPECT_EQ(list.ListCount(), 4);
    // A refused drop writes no numbers: the priorities are still 5, 6 and 7.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(owner.items[size_t(i)]->GetValue("priority", ""), QString::number(5 + i));

    // A drag that starts on no row or on the new-item row moves nothing and does not beep.
    drag(QPoint(100, 390), textPoint(0));
    EXPECT_EQ(Titles(list), before);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(owner.items[0]->GetValue("priority", ""), "5");
}

TEST_F(ToDoListBoxTest, MarkSelectedAsDeletedMarksOnlyTheSelectedItem)
{
    load({{"A", "0"}, {"B", "1"}, {"C", "2"}});
    // With nothing selected this marks nothing. With the new-item row (3) selected, the selection
    // count is 0, so this marks nothing either.
    list.markSelectedAsDeleted();
    list.SetListIndex(3);
    EXPECT_EQ(list.GetSelCount(), 0);
    list.markSelectedAsDeleted();
    for (const auto& item : owner.items)
        EXPECT_FALSE(item->MarkAsDeleted);
    list.SetListIndex(1);
    EXPECT_EQ(list.GetSelCount(), 1);
    list.markSelectedAsDeleted();
    EXPECT_FALSE(owner.items[0]->MarkAsDeleted);
    EXPECT_TRUE(owner.items[1]->MarkAsDeleted);
    EXPECT_FALSE(owner.items[2]->MarkAsDeleted);
}

TEST_F(ToDoListBoxTest, MouseOverIsRaisedOncePerItemRow)
{
    load({{"A", "0"}, {"B", "1"}});
    std::vector<HTMLTag::Ptr> over;
    list.MouseOver = [&](const HTMLTag::Ptr& item) { over.push_back(item); };
    showFocused();
    list.setToolTip("tip");
    // The second move stays inside row 0, so it raises nothing; moving onto row 1 raises that row
    // once.
    mouse(QEvent::MouseMove, textPoint(0), Qt::NoButton);
    mouse(QEvent::MouseMove, textPoint(0) + QPoint(5, 1), Qt::NoButton);
    mouse(QEvent::MouseMove, textPoint(1), Qt::NoButton);
    EXPECT_EQ(over, (std::vector<HTMLTag::Ptr>{owner.items[0], owner.items[1]}));
    // Row 2 is the new-item row: it raises no callback, and the help tag is empty there even
    // though a tooltip was set.
    mouse(QEvent::MouseMove, textPoint(2), Qt::NoButton);
    EXPECT_EQ(list.HelpTag(), QString());
    // After the pointer leaves the list, entering row 1 again raises it once more, bringing the
    // total to 3.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&list, &leave);
    mouse(QEvent::MouseMove, textPoint(1), Qt::NoButton);
    EXPECT_EQ(over.size(), 3u);
}

// --- painting ---------------------------------------------------------------------------------

// The list's own painting, with the text area of each row as the list box hands it over, in
// the viewport's coordinates.
class PaintedList : public ToDoListBox {
public:
    // The last text area painted for each row, keyed by row and cleared by the tests before each
    // grab.
    std::map<int, QRect> areas;

protected:
    bool Event_CellTextPaint(QPainter& g, int row, int column, const QRect& textArea) override
    {
        // Maps the area through the painter's current transform, so it is in viewport coordinates
        // even when the painter draws in row-local coordinates.
        areas[row] = g.transform().mapRect(textArea);
        return ToDoListBox::Event_CellTextPaint(g, row, column, textArea);
    }
};

TEST_F(ToDoListBoxTest, PaintsTheLabelBarAndThePrompt)
{
    const QColor white(255, 255, 255), red(255, 0, 0);
    const QColor selectedOutline(50, 50, 50), draggedOutline(125, 125, 125);
    const QColor prompt(150, 150, 150);
    owner.labelColor = red;
    // Rows 0 and 2 are labelled and row 1 is not, so the bar and its colour can be checked against
    // a plain row.
    owner.items = {MakeItem({"labelled", "0", std::nullopt, false, "1001"}),
                   MakeItem({"plain", "1"}),
                   MakeItem({"another", "2", std::nullopt, false, "1001"})};
    PaintedList painted;
    painted.resize(320, 400);
    owner.attach(painted);
    painted.reload();
    painted.show();
    ASSERT_EQ(painted.ListCount(), 4);

    // The default size, then the size of "Default Font Size".
    for (const int size : {ToDoListBox::kDefaultFontSize, ToDoListBox::kMenuDefaultFontSize}) {
        SCOPED_TRACE(size);
        if (size == ToDoListBox::kMenuDefaultFontSize)
            painted.makeFontSizeDefault();
        ASSERT_EQ(painted.TextSize(), size);
        // Row 1 is being dragged while row 0 is selected.
        const QPoint press = painted.visualRect(painted.model()->index(1, 0)).center();
        const auto send = [&](QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
            QMouseEvent ev(type, QPointF(pos), QPointF(painted.viewport()->mapToGlobal(pos)),
                           type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                           Qt::NoModifier);
            QApplication::sendEvent(painted.viewport(), &ev);
        };
        // A press and a move past the start-drag distance begin a drag on row 1 without releasing
        // it. Row 0 is then selected, so one grab shows a dragged row and a selected row together.
        send(QEvent::MouseButtonPress, press, Qt::LeftButton);
        send(QEvent::MouseMove, press + QPoint(QApplication::startDragDistance() + 2, 0),
             Qt::LeftButton);
        painted.SetListIndex(0);

        painted.areas.clear();
        const QImage img =
            painted.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The release comes only after the grab, so the picture shows the drag still in progress.
        send(QEvent::MouseButtonRelease, press, Qt::NoButton);
        ASSERT_EQ(painted.areas.size(), 4u);
        const auto at = [&img](int x, int y) { return img.pixelColor(x, y); };

        const QFontMetrics fm(painted.font());
        // For example, size 13 gives a radius of 7.5 and a corner square of 7 by 7 pixels.
        const double radius = (size + 2) / 2.0; // corners of (size + 2) by (size + 2)
        const auto barWidth = [&fm](const char* title) {
            return fm.horizontalAdvance(QString::fromLatin1(title)) + 20;
        };

        // Row 2: a bar alone, as wide as the title plus 20, 1 pixel in from the left and the
        // top, as high as the row less 2, with rounded corners.
        {
            const QRect a = painted.areas[2];
            const int w = barWidth("another");
            const int left = a.left() + 1, top = a.top() + 1;
            // The bar starts 1 pixel in from the area's left and top, ends 1 pixel above the
            // area's bottom, and is the title's width plus 20 wide.
            const int right = left + w - 1, bottom = a.top() + a.height() - 2;
            const int mid = (top + bottom) / 2;
            for (int x = left; x < left + 9; ++x)
                EXPECT_EQ(at(x, mid), red) << x;
            EXPECT_EQ(at(right, mid), red);
            EXPECT_EQ(at(left - 1, mid), white) << "no outline";
            EXPECT_EQ(at(right + 1, mid), white) << "the bar ends at the title's width + 20";
            // Each corner: just inside its circle the bar colour, outside it white (the title
            // keeps clear of the ring).
            const int r = int(radius);
            struct Corner {
                int x0, y0; // its square: r by r pixels from here
                double centreX, centreY;
            };
            const Corner corners[] = {
                {left, top, left + radius, top + radius},
                {right + 1 - r, top, right + 1 - radius, top + radius},
                {left, bottom + 1 - r, left + radius, bottom + 1 - radius},
                {right + 1 - r, bottom + 1 - r, right + 1 - radius, bottom + 1 - radius},
            };
            for (const Corner& c : corners) {
                for (int y = c.y0; y < c.y0 + r; ++y) {
                    for (int x = c.x0; x < c.x0 + r; ++x) {
                        const double d = std::hypot(x + 0.5 - c.centreX, y + 0.5 - c.centreY);
                        // Only pixels clearly inside the curve (between radius - 3 and radius - 1
                        // from the centre) must be the bar colour, and only those clearly outside
                        // it (beyond radius + 1) must be white. The anti-aliased band around the
                        // curve itself is left unchecked.
                        if (d < radius - 1 && d > radius - 3) {
                            EXPECT_EQ(at(x, y), red) << x << "," << y;
                        } else if (d > radius + 1) {
                            EXPECT_EQ(at(x, y), white) << x << "," << y;
                        }
                    }
                }
            }
        }

        // Row 0 (selected) and row 1 (dragged): an outline 2 pixels wide on the bar's edge,
        // dark for the selection, lighter for the drag; the title in black at x + 10.
        struct Outlined {
            int row;
            const char* title;
            QColor outline;
            QColor inside;
        };
        for (const Outlined& o : {Outlined{0, "labelled", selectedOutline, red},
                                  Outlined{1, "plain", draggedOutline, white}}) {
            SCOPED_TRACE(o.title);
            const QRect a = painted.areas[o.row];
            const int left = a.left() + 1, right = left + barWidth(o.title) - 1;
            const int mid = a.top() + a.height() / 2;
            // The 2-pixel outline straddles the bar's edge: one pixel just outside and one just
            // inside on each side, with white again from right + 2.
            EXPECT_EQ(at(left - 1, mid), o.outline);
            EXPECT_EQ(at(left, mid), o.outline);
            EXPECT_EQ(at(right, mid), o.outline);
            EXPECT_EQ(at(right + 1, mid), o.outline);
            EXPECT_EQ(at(right + 2, mid), white);
            EXPECT_EQ(at(left + 2, mid), o.inside);
            int ink = -1;
            // Finds the leftmost dark pixel (lightness below 100) on the three middle lines; the
            // first stroke of the title must start 10 to 13 pixels into the bar.
            for (int x = left + 2; x < right - 1 && ink < 0; ++x) {
                for (int y = mid - 1; y <= mid + 1 && ink < 0; ++y) {
                    if (at(x, y).lightness() < 100)
                        ink = x;
                }
            }
            EXPECT_GE(ink, left + 10);
            EXPECT_LE(ink, left + 10 + 3);
        }

        // The new-item row: the grey prompt at x, no bar and no outline.
        {
            const QRect a = painted.areas[3];
            int promptPixels = 0, firstPrompt = -1;
            // No pixel of the new-item row may take the bar colour or either outline colour. Its
            // grey prompt must cover more than 10 pixels and start 1 to 4 pixels in from the
            // area's left.
            for (int y = a.top(); y <= a.bottom(); ++y) {
                for (int x = a.left(); x <= a.right(); ++x) {
                    const QColor c = at(x, y);
                    EXPECT_NE(c, red);
                    EXPECT_NE(c, selectedOutline);
                    EXPECT_NE(c, draggedOutline);
                    if (c == prompt) {
                        ++promptPixels;
                        if (firstPrompt < 0 || x < firstPrompt)
                            firstPrompt = x;
                    }
                }
            }
            EXPECT_GT(promptPixels, 10);
            EXPECT_GE(firstPrompt, a.left() + 1);
            EXPECT_LE(firstPrompt, a.left() + 1 + 3);
        }
    }
}

// The pixel of area that stands out most from background: the ink of a text drawn there.
QColor InkIn(const QImage& img, const QRect& area, const QColor& background)
{
    // Starts at a contrast of 1.0, which matches the background itself, so an area with nothing
    // drawn gives back the background. The comparison is strict, so among equal contrasts the
    // first pixel found wins.
    QColor ink = background;
    double most = 1.0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const double contrast = ContrastKit::ContrastRatio(img.pixelColor(x, y), background);
            if (contrast > most) {
                most = contrast;
                ink = img.pixelColor(x, y);
            }
        }
    }
    return ink;
}

// The colour most pixels of area have.
QColor CommonestIn(const QImage& img, const QRect& area)
{
    // A std::map ordered by QRgb, so when two colours have the same count, max_element returns the
    // one with the smaller value. An empty area returns an invalid QColor.
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[img.pixel(x, y)];
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](auto& a, auto& b) { return a.second < b.second; });
    return most == counts.end() ? QColor() : QColor::fromRgb(most->first);
}

// A title reads on its label's colour, selected or not and while it is edited, whatever the
// colour: black on light ones, light on dark ones. The bar keeps the label's colour.
TEST_F(ToDoListBoxTest, ATitleReadsOnEveryLabelColour)
{
    struct ColourCase {
        const char* name;
        QColor colour;
        bool blackText;
    };
    // Light colours, white and mid grey all keep black text, because black still reads on them;
    // navy, black and dark red must switch to a light ink.
    const ColourCase cases[] = {
        {"Personal To-Do", QColor(190, 190, 250), true},
        {"Shopping", QColor(190, 250, 190), true},
        {"darkest new label", QColor(180, 180, 180), true},
        {"white", QColor(255, 255, 255), true},
        {"mid grey", QColor(128, 128, 128), true},
        {"navy", QColor(0, 0, 128), false},
        {"black", QColor(0, 0, 0), false},
        {"dark red", QColor(139, 0, 0), false},
    };
    owner.items = {MakeItem({"HIMH HIMH", "0", std::nullopt, false, "1001"}),
                   MakeItem({"HIMH HIMH", "1", std::nullopt, false, "1001"})};
    PaintedList painted;
    painted.resize(320, 200);
    owner.attach(painted);
    painted.reload();
    painted.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&painted));
    // Row 1 is selected and row 0 is not, so every colour is checked with and without the
    // selection outline.
    painted.SetListIndex(1);

    for (const int size : {ToDoListBox::kDefaultFontSize, ToDoListBox::kMenuDefaultFontSize}) {
        if (size == ToDoListBox::kMenuDefaultFontSize)
            painted.makeFontSizeDefault();
        for (const ColourCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << size);
            // The colour is changed between grabs with no reload; each grab repaints, so the list
            // must ask for the colour again at paint time.
            owner.labelColor = c.colour;
            painted.areas.clear();
            const QImage img =
                painted.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const int advance =
                QFontMetrics(painted.font()).horizontalAdvance(QStringLiteral("HIMH HIMH"));
            for (const int row : {0, 1}) {
                SCOPED_TRACE(row == 1 ? "selected" : "not selected");
                ASSERT_EQ(painted.areas.count(row), 1u);
                // The title, 10 into its bar, away from the bar's edge and its outline.
                const QRect a = painted.areas[row];
                // The title's box: 10 in from the bar's left, with 4 pixels of margin above and
                // below so that the bar's edge and its outline stay outside it.
                const QRect title(a.left() + 1 + 10, a.top() + 4, advance, a.height() - 8);
                // Five pixels in from the area's left, on the row's centre line, the bar itself
                // still shows the label's colour unchanged.
                EXPECT_EQ(img.pixelColor(a.left() + 5, a.center().y()), c.colour);
                const QColor ink = InkIn(img, title, c.colour);
                EXPECT_GE(ContrastKit::ContrastRatio(ink, c.colour), ContrastKit::kReadable);
                // Black stays where it reads.
                EXPECT_EQ(ink == QColor(Qt::black), c.blackText) << ink.name().toStdString();
            }
        }
    }

    // Being edited, the title reads on the editor's own background, not on the bar.
    owner.labelColor = QColor(0, 0, 128);
    painted.EditCell(0);
    QLineEdit* editor = painted.ActiveCell();
    ASSERT_NE(editor, nullptr);
    // Moves the cursor to the end without selecting, so the text is drawn as plain text rather
    // than as a selection highlight.
    editor->end(false);
    const QImage img = painted.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Insets the editor's rectangle so its frame is left out; the colour most of the field has is
    // taken as its background.
    const QRect field = editor->geometry().adjusted(2, 3, -2, -3);
    const QColor background = CommonestIn(img, field);
    EXPECT_GE(ContrastKit::ContrastRatio(InkIn(img, field, background), background),
              ContrastKit::kReadable);
}

}

// --- long titles --------------------------------------------------------------------------------

// A title of megabytes costs its row no more than a short one: painting hands the layout only
// what can show, the bar stays within the row, and the record keeps the whole title.
TEST_F(ToDoListBoxTest, AHugeTitleIsLaidOutOnlyAsFarAsItShows)
{
    const QString huge = QStringLiteral("A very long title ").repeated(250000); // 4.5 M chars
    PaintedList painted;
    // The style records the longest text it is asked to measure, and TextRecorder, as a paint
    // device, records the texts drawn and the shapes filled.
    ItemTextRecordingStyle style;
    painted.setStyle(&style);
    painted.resize(320, 200);
    owner.items = {MakeItem({huge, "0", std::nullopt, false, "1001"}), MakeItem({"short", "1"})};
    owner.attach(painted);
    painted.reload();
    painted.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&painted));
    painted.SetListIndex(0);

    TextRecorder recorder(painted.viewport()->size());
    painted.viewport()->render(&recorder);

    // Up to ten characters per pixel of width; anything longer means far more text was handed over
    // than a row can show.
    const qsizetype bound = 10 * painted.viewport()->width();
    EXPECT_GT(style.longest, 0);
    EXPECT_LT(style.longest, bound) << "the style measured the whole title";
    ASSERT_FALSE(recorder.texts.empty());
    EXPECT_LT(recorder.longestText(), bound) << "the whole title was laid out";
    // Every filled shape, the bars among them, must end within the viewport's width, allowing 1
    // pixel.
    for (const QRectF& shape : recorder.shapes)
        EXPECT_LE(shape.right(), painted.viewport()->width() + 1) << "a bar beyond the row";
    // (Compared whole, never printed.)
    EXPECT_TRUE(owner.items[0]->GetValue(QStringLiteral("title"), QString()) == huge);
    EXPECT_TRUE(painted.Cell(0) == huge);
}

// A list whose rows read their titles from the records, counting the times a whole title is
// read.
class WholeTitleCountingList : public ToDoListBox {
public:
    // Incremented from a const override, so it is mutable.
    mutable int wholeTitles = 0;

protected:
    QString Event_CellText(int row, int column) const override
    {
        ++wholeTitles;
        return ToDoListBox::Event_CellText(row, column);
    }
};

// Painting a title of megabytes, the text the style and a screen reader get of its row, read
// only its start: never the whole title, which the record keeps.
TEST_F(ToDoListBoxTest, AHugeTitleIsShownAndAnnouncedFromItsStartAlone)
{
    // Includes non-ASCII letters, quotes, angle brackets and a carriage return, so each text read
    // must still be a plain prefix of the title, with nothing escaped or cut in the middle of
    // these characters.
    const QString huge = QStringLiteral("Grüße \"quoted\" <b> title\r").repeated(150000);
    WholeTitleCountingList counted;
    counted.resize(320, 200);
    owner.items = {MakeItem({huge, "0"}), MakeItem({"short", "1"})};
    owner.attach(counted);
    // As the window's rows do: no title handed over, each row reads its record.
    counted.ObjectAtIndex = [this](int32_t i, QString&, bool& completed) {
        completed = false;
        return owner.items[size_t(i)];
    };
    counted.reload();
    counted.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&counted));
    counted.SetListIndex(0);
    // Forces a synchronous paint, so the count below includes one full paint.
    counted.viewport()->repaint();
    const QModelIndex first = counted.model()->index(0, 0);
    // The list's first accessible child stands for row 0, as a screen reader sees it.
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(&counted)->child(0);
    ASSERT_NE(row, nullptr);
    const QStringList texts = {first.data(Qt::DisplayRole).toString(),
                               first.data(Qt::AccessibleTextRole).toString(),
                               row->text(QAccessible::Name)};
    // Checked before any Cell() call below, which asks for whole titles on purpose.
    EXPECT_EQ(counted.wholeTitles, 0);
    for (const QString& text : texts) {
        // Each text is a start of the title longer than half of kRowChars and at most kRowChars
        // long.
        EXPECT_GT(text.size(), ShownText::kRowChars / 2);
        EXPECT_LE(text.size(), ShownText::kRowChars);
        EXPECT_TRUE(huge.startsWith(text));
    }
    EXPECT_EQ(counted.Cell(1), QStringLiteral("short"));
    // (Compared whole, never printed.)
    EXPECT_TRUE(counted.Cell(0) == huge);
    EXPECT_TRUE(owner.items[0]->GetValue(QStringLiteral("title"), QString()) == huge);
}

// A title wider than its row ends with "…" inside the row, clear of the bar's rounded end;
// one that fits shows whole.
TEST_F(ToDoListBoxTest, ATitleThatDoesNotFitEndsWithAnEllipsis)
{
    const QChar ellipsis(0x2026);
    // About 300 characters of text, far wider than a 320-pixel row, and a single repeated text so
    // that every prefix can be checked.
    const QString wide = QStringLiteral("Call the plumber about the kitchen tap ").repeated(8);
    PaintedList painted;
    painted.resize(320, 200);
    owner.items = {MakeItem({wide, "0", std::nullopt, false, "1001"}), MakeItem({"short", "1"})};
    owner.attach(painted);
    painted.reload();
    painted.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&painted));

    TextRecorder recorder(painted.viewport()->size());
    painted.viewport()->render(&recorder);
    // Three rows were painted: the wide one, "short" and the new-item row.
    ASSERT_EQ(painted.areas.size(), 3u);
    const QFontMetrics fm(painted.font());
    struct Row {
        int row;
        QString expected; // empty: cut with "…"
    };
    for (const Row& r : {Row{0, QString()}, Row{1, QStringLiteral("short")}}) {
        SCOPED_TRACE(r.row);
        const QRect area = painted.areas[r.row];
        // The text drawn within this row's vertical band; a row that fits shows its title whole.
        const QString shown = recorder.textBetween(area.top(), area.bottom() + 1);
        if (!r.expected.isEmpty()) {
            EXPECT_EQ(shown, r.expected);
            continue;
        }
        EXPECT_TRUE(shown.endsWith(ellipsis)) << qPrintable(shown);
        // Without its final "…", the text shown must be a prefix of the title.
        EXPECT_TRUE(wide.startsWith(shown.chopped(1)));
        // The text starts 11 in; the bar reaches 10 past its end and stays in the row.
        EXPECT_LE(area.left() + 11 + fm.horizontalAdvance(shown) + 10, area.right() + 1);
    }
    for (const QRectF& shape : recorder.shapes)
        EXPECT_LE(shape.right(), painted.viewport()->width() + 1) << "a bar beyond the row";
}

// The in-place editor holds at most 32,767 characters: a longer title opened and closed in it
// unchanged keeps every character.
TEST_F(ToDoListBoxTest, ALongTitleEditedUnchangedKeepsItsWholeText)
{
    // 40 characters repeated 2,500 times gives 100,000 characters, three times what the editor can
    // hold.
    const QString longTitle =
        QStringLiteral("Forty characters of an item title here. ").repeated(2500);
    load({{longTitle, "0"}, {"b", "1"}});
    showFocused();
    click(textPoint(0));
    doubleClick(textPoint(0));
    ASSERT_TRUE(list.IsEditing());
    // Return without changing anything; the row and the record must keep all 100,000 characters.
    QTest::keyClick(focus(), Qt::Key_Return);
    // (Compared whole, never printed.)
    EXPECT_EQ(list.Cell(0).size(), longTitle.size());
    EXPECT_TRUE(list.Cell(0) == longTitle);
    EXPECT_TRUE(owner.items[0]->GetValue(QStringLiteral("title"), QString()) == longTitle);
    // A commit may or may not reach the owner, but any title it sends must be the whole title.
    for (const auto& change : owner.titleChanges)
        EXPECT_TRUE(change.second == longTitle);
}
