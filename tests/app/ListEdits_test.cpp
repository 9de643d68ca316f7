// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestKit.h"
#include "DocumentBuilder.h"
#include "framework/ShownText.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QSet>
#include <functional>

using namespace AppTestKit;

namespace {

// Twelve items under two labels; items 3 and 8 are done, the numbers are out of document order
// and item 5's number is written as a drag would not write it.
QByteArray EditsDocument(const QByteArray& filter = "0", const QByteArray& completed = "false")
{
    // Twelve items, indexes 0 to 11, all written to the same builder; the two labels are added
    // after the loop.
    DocumentBuilder doc;
    doc.filter(QString::fromUtf8(filter))
        .rootValue(QStringLiteral("completed"), QString::fromUtf8(completed))
        .title(QStringLiteral("Edits"));
    // The priorities are 0 to 11 each once ("07" counts as 7), in an order unlike the document's,
    // so a view sorted by priority differs from document order.
    const char* priorities[] = {"4", "2", "9", "0", "07", "1", "3", "11", "5", "8", "6", "10"};
    // Index 0, 4 and 8 get " milk" in their titles; indexes 0, 3, 6 and 9 get label 1002 and the
    // rest 1001; only 3 and 8 get a completed date; the locpriority (i*5)%7 gives
    // 0,5,3,1,6,4,2,0,5,3,1,6, so several items share one.
    for (int i = 0; i < 12; ++i) {
        doc.item(
            DocumentItem(1001 + i, QStringLiteral("Item %1").arg(i) + (i % 4 == 0 ? " milk" : ""))
                .label(i % 3 ? 1001 : 1002)
                .completed(i == 3 || i == 8 ? QStringLiteral("2010-3-9") : QString())
                .value(QStringLiteral("priority"), QString::fromLatin1(priorities[i]))
                .locpriority((i * 5) % 7));
    }
    // Label ids 1001 and 1002 match the ids given to the items above, so every item has a named
    // label.
    return doc.label(QStringLiteral("Home"), 1001, QStringLiteral("&h00BEBEFA"))
        .label(QStringLiteral("Work"), 1002, QStringLiteral("&h00BEFABE"))
        .body();
}

// What a row shows and holds.
struct RowState {
    // With the defaulted operator== two rows are equal only if text, tick and the record pointer
    // all match, so a row pointing at a different record with the same title still counts as a
    // difference.
    QString text;
    bool checked = false;
    HTMLTag* record = nullptr;
    bool operator==(const RowState&) const = default;
};

// Walks every row up to ListCount, the empty new-item row included.
std::vector<RowState> RowsOf(ToDoListBox* list)
{
    std::vector<RowState> rows;
    for (int i = 0; i < list->ListCount(); ++i)
        rows.push_back({list->Cell(i), list->CellCheck(i), list->getObjectAtIndex(i).get()});
    return rows;
}

// Lets gtest print rows in failure messages; the record pointer is left out.
std::ostream& operator<<(std::ostream& out, const RowState& r)
{
    return out << '"' << r.text.toStdString() << "\" " << (r.checked ? "[x]" : "[ ]");
}

class ListEditsTest : public AppTest {
protected:
    // Every call opens the same file name, so each case replaces what the last one wrote.
    BasicListWindow* open(const QByteArray& body)
    {
        BasicListWindow* w = openDocument(QStringLiteral("edits.tavlin"), body);
        if (w) {
            // The fixed size and the repaint give the rows on-screen rectangles, which textPoint
            // and dragRow read through visualRect.
            w->resize(400, 700);
            w->show();
            w->MainList->viewport()->repaint();
        }
        return w;
    }

    static void deleteRow(BasicListWindow* w, int row)
    {
        // Selecting the row first makes Ctrl+Delete act on it.
        w->MainList->SetListIndex(row);
        QTest::keyClick(w->MainList, Qt::Key_Delete, Qt::ControlModifier);
    }

    // Builds the event by hand and sends it straight to the viewport; the event's own button is
    // LeftButton for a press or release and NoButton for a move, while buttons says what is held.
    static void mouse(ToDoListBox* list, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
    {
        QWidget* vp = list->viewport();
        QMouseEvent ev(type, QPointF(pos), QPointF(vp->mapToGlobal(pos)),
                       type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                       Qt::NoModifier);
        QApplication::sendEvent(vp, &ev);
    }

    static QPoint textPoint(ToDoListBox* list, int row)
    {
        // Aims at the middle of the row's first column, half its width in from the left and at its
        // vertical centre.
        const QRect r = list->visualRect(list->model()->index(row, 0));
        return QPoint(r.left() + r.width() / 2, r.center().y());
    }

    // A press on the source row, six moves along the straight line and a release on the target;
    // with a at y=10 and b at y=70 the moves land at y=20, 30, 40, 50, 60 and 70.
    static void dragRow(BasicListWindow* w, int from, int to)
    {
        ToDoListBox* list = w->MainList;
        const QPoint a = textPoint(list, from);
        const QPoint b = textPoint(list, to);
        mouse(list, QEvent::MouseButtonPress, a, Qt::LeftButton);
        for (int i = 1; i <= 6; ++i)
            mouse(list, QEvent::MouseMove, a + (b - a) * i / 6, Qt::LeftButton);
        // NoButton as the held buttons because the release leaves none down.
        mouse(list, QEvent::MouseButtonRelease, b, Qt::NoButton);
    }

    static void tickRow(BasicListWindow* w, int row)
    {
        w->MainList->SetListIndex(row);
        // Space toggles the tick of the row just selected.
        QTest::keyClick(w->MainList, Qt::Key_Space);
    }

    static void addItem(BasicListWindow* w, const QString& title)
    {
        // The last row is the new-item row, so editing it adds an item; Return commits the text
        // typed.
        w->MainList->EditCell(w->MainList->ListCount() - 1);
        QLineEdit* line = w->MainList->ActiveCell();
        // In this void helper a failed ASSERT only returns from addItem, so the case goes on with
        // no item added.
        ASSERT_NE(line, nullptr);
        line->setText(title);
        QTest::keyClick(line, Qt::Key_Return);
    }

    static void search(BasicListWindow* w, const QString& text)
    {
        w->Filter().SelectLabel->setEditText(text);
        // Runs the reload at once instead of waiting for the timer, then stops the timer so a
        // queued reload cannot rebuild the rows later in the case.
        w->Filter().ReloadTimer_Action();
        w->Filter().ReloadTimer->stop();
    }
};

// filter and completed go to EditsDocument unchanged; edit is run on the freshly opened window.
struct EditCase {
    const char* name;
    QByteArray filter;
    QByteArray completed;
    std::function<void(BasicListWindow*)> edit;
};

}

// Each edit changes only the rows it touches; what the list shows afterwards (texts, ticks,
// records, order, no selection) is what a full reload of the same view shows.
TEST_F(ListEditsTest, RowsAfterAnEditEqualAFullReload)
{
    using W = BasicListWindow;
    const std::vector<EditCase> cases = {
        {"delete the top row", "0", "false", [](W* w) { deleteRow(w, 0); }},
        {"delete a middle row", "0", "false", [](W* w) { deleteRow(w, 4); }},
        {"delete the last item row", "0", "false",
         [](W* w) { deleteRow(w, w->MainList->ListCount() - 2); }},
        {"delete twice", "0", "false",
         [](W* w) {
             // Deleting row 2 twice removes two neighbouring items, the second having moved up
             // into row 2.
             deleteRow(w, 2);
             deleteRow(w, 2);
         }},
        {"delete with completed items shown", "0", "true", [](W* w) { deleteRow(w, 3); }},
        {"delete in a label's view", "1001", "false", [](W* w) { deleteRow(w, 1); }},
        {"delete in a search", "0", "false",
         [](W* w) {
             search(w, QStringLiteral("milk"));
             deleteRow(w, 1);
         }},
        {"tick then delete another row", "0", "false",
         [](W* w) {
             tickRow(w, 1);
             deleteRow(w, 4);
         }},
        {"untick a shown done item then delete", "0", "true",
         [](W* w) {
             // With completed items shown, ticking can untick a done item as well as tick an open
             // one.
             tickRow(w, 0);
             tickRow(w, 5);
             deleteRow(w, 2);
         }},
        {"add an item then delete another", "0", "false",
         [](W* w) {
             // The new item's title holds "milk" so it is comparable with the search cases.
             addItem(w, QStringLiteral("Fresh milk"));
             deleteRow(w, 0);
         }},
        {"add in a search then delete", "0", "false",
         [](W* w) {
             search(w, QStringLiteral("milk"));
             addItem(w, QStringLiteral("Bread"));
             deleteRow(w, 0);
         }},
        {"drag down", "0", "false", [](W* w) { dragRow(w, 1, 5); }},
        {"drag up", "0", "false", [](W* w) { dragRow(w, 6, 2); }},
        {"drag then delete then drag", "0", "false",
         [](W* w) {
             dragRow(w, 0, 3);
             deleteRow(w, 1);
             dragRow(w, 5, 4);
         }},
        {"drag in a label's view", "1002", "false", [](W* w) { dragRow(w, 0, 2); }},
        {"choose a label then delete", "0", "false",
         [](W* w) {
             // Index 2 of the label box is chosen before the delete; the delete then acts on that
             // view's top row.
             w->Filter().SelectLabel->setCurrentIndex(2);
             deleteRow(w, 0);
         }},
    };
    // Each case opens a fresh document, so no edit carries into the next case.
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        BasicListWindow* w = open(EditsDocument(c.filter, c.completed));
        ASSERT_NE(w, nullptr);
        c.edit(w);
        const std::vector<RowState> edited = RowsOf(w->MainList);
        const int selectedAfterEdit = w->MainList->ListIndex();
        // ViewRefresh_Action rebuilds the rows from the document; comparing record pointers too
        // means the edit must have kept the very same records in each row.
        w->Commands().ViewRefresh_Action();
        EXPECT_EQ(edited, RowsOf(w->MainList));
        // A delete leaves no row selected, as a reload does.
        if (std::string(c.name).rfind("delete", 0) == 0
            && std::string(c.name).find("add") == std::string::npos) {
            EXPECT_EQ(selectedAfterEdit, -1);
        }
        // Answers any question the close raises, so the loop does not wait on a modal.
        ModalAnswerer answerer;
        w->close();
        Settle();
    }
}

// A drag renumbers only the rows it moves, also the first one after opening with completed
// items hidden (whose numbers never match the rows' places): the other rows and the items
// outside the view keep their numbers, and the file saved opens in the same order, with each
// hidden item in its place among the rows.
TEST_F(ListEditsTest, ADragRenumbersOnlyTheRowsItMovesAndTheFileKeepsTheOrder)
{
    // deleteBetween removes row 2 after the first drag only.
    struct DragCase {
        const char* name;
        QByteArray filter;
        std::vector<std::pair<int, int>> drags;
        bool deleteBetween;
    };
    const std::vector<DragCase> cases = {
        {"one drag down", "0", {{1, 4}}, false},
        {"one drag up", "0", {{7, 0}}, false},
        {"drags back and forth", "0", {{1, 3}, {3, 1}, {0, 8}}, false},
        {"drags around a delete", "0", {{2, 5}, {6, 1}}, true},
        {"drags in a label's view", "1001", {{0, 3}, {4, 2}}, false},
    };
    const auto titleOf = [](const HTMLTag::Ptr& item) {
        return item->GetValue(QStringLiteral("title"), QString());
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        BasicListWindow* w = open(EditsDocument(c.filter));
        ASSERT_NE(w, nullptr);
        const QString file = path(QStringLiteral("edits.tavlin"));
        ToDoListBox* list = w->MainList;
        // other is whichever of priority and locpriority the list does not order by; a drag must
        // leave it untouched.
        const QString attribute = list->OrderingAttribute();
        const QString other = attribute == QLatin1String("priority") ? QStringLiteral("locpriority")
                                                                     : QStringLiteral("priority");
        // Keyed by record pointer, so values are found again whatever row the record ends on.
        QMap<HTMLTag*, QString> numbers;
        QMap<HTMLTag*, QString> others;
        QStringList hidden;
        for (const HTMLTag::Ptr& item : w->Document->getTavlinList()->Children()) {
            numbers.insert(item.get(), item->GetValue(attribute, QString()));
            others.insert(item.get(), item->GetValue(other, QString()));
            if (!item->GetValue(QStringLiteral("completed"), QString()).isEmpty())
                hidden << titleOf(item);
        }
        // Every row of the view with completed items shown, before the drags.
        w->Commands().ViewShowCompleted_Action();
        QStringList wholeBefore = Rows(list);
        w->Commands().ViewShowCompleted_Action();

        QSet<HTMLTag*> moved;
        for (size_t k = 0; k < c.drags.size(); ++k) {
            const auto [from, to] = c.drags[k];
            // Every row from the lower to the higher index shifts in a drag, so all are noted as
            // moved, before the drag changes which record is in which row; a drag from 1 to 4
            // notes rows 1, 2, 3 and 4.
            for (int row = std::min(from, to); row <= std::max(from, to); ++row)
                moved.insert(list->getObjectAtIndex(row).get());
            dragRow(w, from, to);
            if (c.deleteBetween && k == 0) {
                // The title leaves wholeBefore before the delete, since the row it was read from
                // is gone afterwards.
                wholeBefore.removeOne(Rows(list).at(2));
                deleteRow(w, 2);
            }
        }
        const QStringList rows = Rows(list);
        for (const HTMLTag::Ptr& item : w->Document->getTavlinList()->Children()) {
            // Checked for every item, moved or not, and for those outside the view too.
            EXPECT_EQ(item->GetValue(other, QString()), others.value(item.get()));
            if (!moved.contains(item.get())) {
                EXPECT_EQ(item->GetValue(attribute, QString()), numbers.value(item.get()))
                    << qPrintable(titleOf(item));
            }
        }

        {
            ModalAnswerer answerer;
            w->close();
            Settle();
        }
        // The save may take a while; reopening before the window is gone would find the old one.
        ASSERT_TRUE(TestKit::waitUntil([&] { return App::WindowForFile(file) == nullptr; }, 60000));
        App()->Event_OpenDocument(file);
        w = App::WindowForFile(file);
        ASSERT_NE(w, nullptr);
        list = w->MainList;
        EXPECT_EQ(Rows(list), rows);
        // Where every item has a number of its own, the hidden items keep their places.
        w->Commands().ViewShowCompleted_Action();
        const QStringList wholeAfter = Rows(list);
        QStringList shownAfter = wholeAfter;
        for (const QString& title : hidden) {
            shownAfter.removeOne(title);
            // Places among all rows are compared only in the unfiltered view, where every item is
            // a row.
            if (c.filter == "0") {
                EXPECT_EQ(wholeAfter.indexOf(title), wholeBefore.indexOf(title))
                    << qPrintable(title);
            }
        }
        // With the done items taken out, the reopened rows match the rows seen before saving.
        EXPECT_EQ(shownAfter, rows);
        w->Commands().ViewShowCompleted_Action();
        ModalAnswerer answerer;
        w->close();
        Settle();
    }
}

// The rows read their titles from the records when shown: a title changed in the record shows
// at the next paint, and the list keeps no text of its own for an unedited row.
TEST_F(ListEditsTest, RowsShowTheRecordsTitleAsItIsNow)
{
    BasicListWindow* w = open(EditsDocument());
    ASSERT_NE(w, nullptr);
    ToDoListBox* list = w->MainList;
    // The record itself, not a copy of its title, so the change below reaches what the row reads.
    const HTMLTag::Ptr record = list->getObjectAtIndex(2);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(list->Cell(2), record->GetValue(QStringLiteral("title"), QString()));
    // Set on the record alone, with no call to the list.
    record->SetValue(QStringLiteral("title"), QStringLiteral("Renamed <now>"));
    EXPECT_EQ(list->Cell(2), QStringLiteral("Renamed <now>"));
    EXPECT_EQ(list->model()->index(2, 0).data(Qt::DisplayRole).toString(),
              QStringLiteral("Renamed <now>"));
}

// A document holding a title of megabytes is shown, announced and opened in Get Info from the
// title's start; the document written at the close holds the whole title byte for byte.
TEST_F(ListEditsTest, AHugeTitleShownAndInfoOpenedIsSavedByteForByte)
{
    // Each repeat is 25 UTF-16 units (the emoji takes two), so the title is 2,000,000 units long,
    // with quotes, angle brackets, non-ASCII text and a carriage return that the save must encode.
    const QString title = QString::fromUtf8("Grüße \"quoted\" <b> 日本 😀\r").repeated(80000);
    const QByteArray body = DocumentBuilder()
                                .title(QStringLiteral("Huge"))
                                .item(DocumentItem(1001, title).priority(0))
                                .item(DocumentItem(1002, QStringLiteral("Short")).priority(1))
                                .body();
    BasicListWindow* w = open(body);
    ASSERT_NE(w, nullptr);
    activate(w);
    w->MainList->SetListIndex(0);
    w->MainList->viewport()->repaint();
    const QString shown = w->MainList->model()->index(0, 0).data(Qt::DisplayRole).toString();
    // The row shows at most kRowChars characters, and only the start of the title.
    EXPECT_LE(shown.size(), ShownText::kRowChars);
    EXPECT_TRUE(title.startsWith(shown));
    // Get Info opens on the huge title before the close, so the close writes what it leaves.
    w->Commands().DoGetInfo();
    Settle();
    {
        ModalAnswerer answerer;
        w->close();
        Settle();
    }
    ASSERT_TRUE(TestKit::waitUntil(
        [&] { return App::WindowForFile(path(QStringLiteral("edits.tavlin"))) == nullptr; },
        60000));
    const QByteArray saved = TestKit::readBytes(path(QStringLiteral("edits.tavlin")));
    // The title encoded once, whole and in quotes; a count of exactly one means it was written
    // neither cut short nor twice.
    const QByteArray stored = "title=\"" + HTMLTag::encodeValue(title).toUtf8() + "\"";
    EXPECT_EQ(saved.count(stored), 1);
}
