// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeDocumentOwner.h"
#include "document/ItemRecord.h"
#include "document/TavlinPortableFormat.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Doc = TavlinPortableFormat;

// Labels 1001 and 1002; items A (1001, open), B (1001, completed), C (1002, open), D (1002,
// marked deleted after loading), an item without attributes, F (no label) and H (a title with
// escaped quotes).
const QString kBody = QStringLiteral(
    "<document_properties label=\"0\">"
    "<list lastrefnum=\"1007\">"
    "<listitem refnum=\"1001\" title=\"Buy Milk\" label=\"1001\" memo=\"\" created=\"2009-12-25\" "
    "completed=\"\">"
    "<listitem refnum=\"1002\" title=\"Pay rent\" label=\"1001\" memo=\"monthly\" "
    "created=\"2009-11-2\" completed=\"2010-1-5\">"
    "<listitem refnum=\"1003\" title=\"Call mum\" label=\"1002\" memo=\"\" created=\"2008-1-1\" "
    "completed=\"\">"
    "<listitem refnum=\"1004\" title=\"Deleted thing\" label=\"1002\" memo=\"\" "
    "created=\"2010-2-2\" completed=\"\">"
    "<listitem>"
    "<listitem refnum=\"1006\" title=\"Unlabelled\" label=\"\" memo=\"\" created=\"2010-5-5\" "
    "completed=\"\">"
    "<listitem refnum=\"1007\" title=\"He said %34hi%34\" label=\"0\" memo=\"\" "
    "created=\"2011-1-1\" completed=\"\">"
    "</list>"
    "<labels lastrefnum=\"1002\">"
    "<labelitem title=\"Personal To-Do\" refnum=\"1001\" color=\"&h00BEBEFA\">"
    "<labelitem title=\"Shopping\" refnum=\"1002\" color=\"&h00BEFABE\">"
    "</labels>");

class DocumentQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc->Owner = &owner;
        doc->ParseDocument(kBody);
        // Index 3 is "Deleted thing" (refnum 1004). It is marked after parsing, so the queries
        // must skip it themselves.
        item(3)->MarkAsDeleted = true;
        // Parsing and marking may already have reached the owner, so the log is emptied and each
        // test sees only the calls its own steps cause.
        owner.calls.clear();
    }

    // Indices follow document order: 0 is 1001, 1 is 1002, 2 is 1003, 3 is 1004, 4 is the item
    // without attributes, 5 is 1006 and 6 is 1007.
    HTMLTag::Ptr item(int index) const { return doc->getTavlinList()->TagList(index); }

    // An item without a refnum attribute gives an empty string, which is why "" appears in the
    // expected lists.
    static QStringList refNums(const Doc::ItemSet& items)
    {
        QStringList out;
        for (const HTMLTag::Ptr& i : items)
            out.append(i->GetValue(QStringLiteral("refnum"), QString()));
        return out;
    }

    // Held through a pointer so a test can put a fresh document in its place and run SetUp again.
    std::shared_ptr<Doc> doc = std::make_shared<Doc>();
    FakeDocumentOwner owner;
};

struct LabelQueryCase {
    int32_t label;
    bool withCompleted;
    QStringList expected;
};

TEST_F(DocumentQueries, ItemsForLabel)
{
    // 1002 has a completed date, so it shows only with completed items. Label 0 stands for every
    // label: it takes the unlabelled item and the item without attributes, but never the deleted
    // 1004. Label 1002 yields only 1003, because 1004 is deleted.
    const LabelQueryCase cases[] = {
        {1001, false, {"1001"}},
        {1001, true, {"1001", "1002"}},
        {0, false, {"1001", "1003", "", "1006", "1007"}},
        {0, true, {"1001", "1002", "1003", "", "1006", "1007"}},
        {1002, true, {"1003"}},
        {9999, true, {}},
    };
    for (const LabelQueryCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.label << " " << c.withCompleted);
        // The lists are compared in order, so results must keep document order.
        EXPECT_EQ(refNums(doc->getTavlinItemsForLabel(c.label, c.withCompleted)), c.expected);
    }
    // The records are the document's own.
    EXPECT_EQ(doc->getTavlinItemsForLabel(1001, false).value(0), item(0));
}

// However an item writes its label number, the label's list holds it exactly when
// ItemRecord::label reads that number.
TEST(DocumentLabelQuery, AgreesWithTheItemsLabelNumber)
{
    // Each text becomes one item's label attribute. Which of them count as 1002 is left to
    // ItemRecord::label, not spelled out here.
    const char* written[] = {"1002",  "01002", "000001002", "0000001002", " 1002",   "1002 ",
                             "+1002", "-1002", "1002.9",    "1002x",      "1002%13", "%341002%34",
                             "",      "0",     "1001",      "10020",      "2"};
    // One item per written text, one item with no label attribute at all, and an empty labels
    // container.
    QString body = QStringLiteral("<document_properties label=\"0\"><list>");
    for (const char* label : written)
        body += QStringLiteral("<listitem title=\"t\" label=\"%1\">").arg(QLatin1String(label));
    body += QStringLiteral("<listitem title=\"none\"></list><labels>");
    Doc doc;
    doc.ParseDocument(body);
    // Labels also set since reading, kept as texts rather than as the bytes read.
    const QList<HTMLTag::Ptr>& items = doc.getTavlinList()->Children();
    // These items are reset through ItemRecord after parsing. The second gets "01002 " with a
    // trailing space, to check that a label set later is compared by the same rule as one read
    // from the file.
    ItemRecord(*items[0]).setLabelText(QStringLiteral("1002"));
    ItemRecord(*items[1]).setLabelText(QStringLiteral("01002 "));
    // 1001, 2 and 10020 look like parts or extensions of 1002 and must not match loosely. Label 0
    // must return every item.
    for (const int32_t label : {1002, 1001, 2, 10020, 0}) {
        SCOPED_TRACE(label);
        Doc::ItemSet expected;
        for (const HTMLTag::Ptr& item : items) {
            // The expected set is worked out by ItemRecord itself, so the query has to agree with
            // it whatever its parsing rules are.
            if (label == 0 || ItemRecord(*item).label() == label)
                expected.append(item);
        }
        EXPECT_EQ(doc.getTavlinItemsForLabel(label, true), expected);
    }
    // This keeps the agreement from being empty: 10 of the 18 items read as label 1002.
    EXPECT_EQ(doc.getTavlinItemsForLabel(1002, true).size(), 10);
}

struct SearchCase {
    const char* text;
    bool withCompleted;
    QStringList expected;
};

TEST_F(DocumentQueries, ItemsForSearch)
{
    // An empty text matches every undeleted item that has at least one attribute, so the item
    // without attributes is left out. "2010" finds 1002 through its completed date and 1006
    // through its created date; 1004 is deleted. "monthly" only appears on the completed 1002.
    // "Shopping" is a label title, and items hold only the label number. "1002" matches the refnum
    // of 1002 and the label of 1003. Escaped quotes are matched in their decoded form, so "%34"
    // finds nothing.
    const SearchCase cases[] = {
        {"", false, {"1001", "1003", "1006", "1007"}},
        {"", true, {"1001", "1002", "1003", "1006", "1007"}},
        {"2010", true, {"1002", "1006"}},
        {"2010", false, {"1006"}},
        {"milk", false, {"1001"}},
        {"MONTHLY", true, {"1002"}},
        {"monthly", false, {}},
        {"Shopping", true, {}},
        {"1002", true, {"1002", "1003"}},
        {"\"hi\"", true, {"1007"}},
        {"%34", true, {}},
        {"Deleted", true, {}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " " << c.withCompleted);
        EXPECT_EQ(refNums(doc->getTavlinItemsForSearch(QString::fromUtf8(c.text), c.withCompleted)),
                  c.expected);
    }
}

// The search as written out: every attribute, through GetValue of its name, ignoring case.
Doc::ItemSet plainSearch(const HTMLTag& list, const QString& text, bool withCompleted)
{
    Doc::ItemSet out;
    for (const HTMLTag::Ptr& item : list.Children()) {
        // Deleted items are never returned, even for an empty text.
        if (item->MarkAsDeleted)
            continue;
        bool hit = false;
        // The loop stops at the first attribute that matches. With zero attributes, hit stays
        // false even for an empty text.
        for (int i = 0; i < item->AttributeCount() && !hit; ++i) {
            hit = text.isEmpty()
                || item->GetValue(item->GetAttribute(i), QString())
                       .contains(text, Qt::CaseInsensitive);
        }
        // An item counts as open when its completed value is empty or missing, since the default
        // given is empty.
        const bool open = item->GetValue(QStringLiteral("completed"), QString()).isEmpty();
        if (hit && (withCompleted || open))
            out.append(item);
    }
    return out;
}

TEST(DocumentSearch, AgreesWithThePlainLookup)
{
    Doc doc;
    // Items with escapes, non-ASCII text, a repeated attribute, a nameless attribute, a
    // single-quoted value, stray percent signs and one item with no attributes.
    doc.ParseDocument(QString::fromUtf8(
        "<document_properties><list>"
        "<listitem refnum=\"1\" title=\"Call %34\xC3\x85sa%34 about %60Friday%62\" memo=\"a%13b\">"
        "<listitem refnum=\"2\" title=\"STRASSE und Stra\xC3\x9F"
        "e\" completed=\"2010-1-1\">"
        "<listitem refnum=\"3\" title=\"\xCE\xA3\xCE\xAF\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x82\">"
        "<listitem refnum=\"4\" title=\"\xF0\x90\x90\x80 deseret \xF0\x90\x90\xA8\">"
        "<listitem refnum=\"5\" title=\"first\" title=\"second\">"
        "<listitem refnum=\"6\" =\"nameless\" memo=\"100%\">"
        "<listitem refnum=\"7\" title='it\"s %3413'>"
        "<listitem refnum=\"8\" title=\"%%3434\" memo=\"%13%13\">"
        "<listitem>"
        "</list><labels>"));
    // Each text is run with and without completed items. The expected answer comes from
    // plainSearch, not from a written list.
    const char* texts[] = {
        "",
        "a",
        "A",
        "\xC3\xA5sa",
        "\xC3\x85SA",
        "\"\xC3\x85sa\"",
        "%34",
        "34",
        "<friday>",
        "%60",
        "\r",
        "a\rb",
        "13",
        "stra\xC3\x9F"
        "e",
        "STRA\xC3\x9F"
        "E",
        "strasse",
        "\xCF\x83\xCE\xAF",
        "\xCE\xA3\xCE\x99",
        "\xF0\x90\x90\xA8",
        "\xF0\x90\x90\x80",
        "deseret \xF0\x90\x90\xA8",
        "second",
        "first",
        "nameless",
        "100%",
        "%",
        "it\"s",
        "\"13",
        "%3434",
        "%\"",
        "\r\r",
        "2010",
        "x",
        "1",
    };
    for (const char* t : texts) {
        const QString text = QString::fromUtf8(t);
        for (bool withCompleted : {false, true}) {
            SCOPED_TRACE(testing::Message() << t << " " << withCompleted);
            // ItemSets are compared element by element, so both the same records and the same
            // order are required.
            EXPECT_EQ(doc.getTavlinItemsForSearch(text, withCompleted),
                      plainSearch(*doc.getTavlinList(), text, withCompleted));
        }
    }
    // Some of them find something.
    EXPECT_EQ(doc.getTavlinItemsForSearch(QStringLiteral("\"\u00C5SA\""), true).size(), 1);
    // GetValue by name returns the first of the two title values, so "second" is never searched.
    EXPECT_EQ(doc.getTavlinItemsForSearch(QStringLiteral("second"), true).size(), 0);
    // The value after "=" with no name is read under the name before it, refnum, whose
    // first value is "6".
    EXPECT_EQ(doc.getTavlinItemsForSearch(QStringLiteral("nameless"), true).size(), 0);
    // withCompleted is true here, so completed items count too.
    EXPECT_EQ(doc.getTavlinItemsForSearch(QStringLiteral("\u00DF"), true).size(), 1);
}

TEST_F(DocumentQueries, ItemCountSkipsDeletedItems)
{
    // Seven items minus the deleted one. The item without attributes is counted here, unlike in
    // the empty search.
    EXPECT_EQ(doc->getTavlinItemCount(), 6);
    item(0)->MarkAsDeleted = true;
    EXPECT_EQ(doc->getTavlinItemCount(), 5);
    // A document never parsed gives zero and empty results rather than failing.
    Doc empty;
    EXPECT_EQ(empty.getTavlinItemCount(), 0);
    EXPECT_TRUE(empty.getTavlinItemsForLabel(0, true).isEmpty());
    EXPECT_TRUE(empty.getTavlinItemsForSearch(QString(), true).isEmpty());
}

TEST_F(DocumentQueries, LabelLookups)
{
    const auto& labels = doc->getLabelList();
    ASSERT_EQ(labels.size(), 2);
    // The lowercase name finds "Shopping", so name lookup ignores case.
    EXPECT_EQ(doc->getLabelItemByName(QStringLiteral("shopping")), labels[1]);
    EXPECT_EQ(doc->getLabelItemByName(QStringLiteral("Work")), nullptr);
    EXPECT_EQ(doc->findLabelByRefNum(1002), labels[1]);
    EXPECT_EQ(doc->findLabelByRefNum(5), nullptr);

    // Two labels of one name: the first in the label list answers.
    const LabelListItem::Ptr twin = doc->getNewLabelItem();
    // A new label is appended at the end, so the older "Shopping" still comes first.
    twin->setText(QStringLiteral("Shopping"));
    EXPECT_EQ(doc->getLabelItemByName(QStringLiteral("Shopping")), labels[1]);
    // Moving the twin to the front makes it the first match.
    doc->arrangeLabel(twin, 0);
    EXPECT_EQ(doc->getLabelItemByName(QStringLiteral("Shopping")), twin);
}

TEST_F(DocumentQueries, NewLabel)
{
    // The label counter starts at lastrefnum 1002, so the i-th new label gets 1003 + i.
    for (int i = 0; i < 40; ++i) {
        const LabelListItem::Ptr label = doc->getNewLabelItem();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getRefNum(), 1003 + i);
        EXPECT_EQ(label->getText(), "Untitled label");
        // New labels point at the document's Owner.
        EXPECT_EQ(label->Target, &owner);
        const QColor c = label->getColor();
        // Each colour channel falls between 180 and 229.
        for (int channel : {c.red(), c.green(), c.blue()}) {
            EXPECT_GE(channel, 180);
            EXPECT_LE(channel, 229);
        }
        // The label is added both to the label list and to the children of the labels tag.
        EXPECT_EQ(doc->getLabelList().last(), label);
        EXPECT_EQ(doc->mLabelList->Children().last(), label->getTag());
        // Attributes are written in the order title, refnum, color, and the colour starts with
        // "&h00".
        EXPECT_TRUE(label->getTag()->GetStream().startsWith(
            "<labelitem title=\"Untitled label\" refnum=\"" + QString::number(1003 + i)
            + "\" color=\"&h00"));
    }
    // Creating labels never calls the window.
    EXPECT_TRUE(owner.calls.isEmpty());
}

TEST_F(DocumentQueries, ArrangeMovesOnlyTheLabelList)
{
    QTemporaryDir dir;
    doc->setFile(dir.filePath(QStringLiteral("a.tavlin")));
    const auto labels = doc->getLabelList();
    doc->arrangeLabel(labels[1], 0);
    EXPECT_EQ(doc->getLabelList(), (QList<LabelListItem::Ptr>{labels[1], labels[0]}));
    // A position past the end moves the label to the last place.
    doc->arrangeLabel(labels[1], 99);
    EXPECT_EQ(doc->getLabelList(), (QList<LabelListItem::Ptr>{labels[0], labels[1]}));
    doc->arrangeLabel(labels[1], 0);
    // Only the label list is reordered. The tags under mLabelList keep their read order, and that
    // order is what saveToFile writes.
    EXPECT_EQ(doc->mLabelList->TagList(0), labels[0]->getTag());

    // The file keeps the old order, so the next load brings it back.
    ASSERT_TRUE(doc->saveToFile());
    Doc reloaded;
    ASSERT_TRUE(reloaded.initWithFile(dir.filePath(QStringLiteral("a.tavlin"))));
    EXPECT_EQ(reloaded.getLabelList()[0]->getText(), "Personal To-Do");
}

TEST_F(DocumentQueries, DeletingAnUnusedLabelAsksNothing)
{
    QTemporaryDir dir;
    doc->setFile(dir.filePath(QStringLiteral("a.tavlin")));
    const LabelListItem::Ptr unused = doc->getNewLabelItem();
    // The owner would cancel if asked, but no item carries refnum 1003, so the question never
    // comes.
    owner.answer = DocumentOwner::RemoveLabelCancel;
    EXPECT_TRUE(doc->deleteLabelItem(unused));
    // The window still reloads its list and rebuilds its filter.
    EXPECT_EQ(owner.calls, (QStringList{"reload", "buildFilter"}));
    EXPECT_EQ(doc->getLabelList().size(), 2);
    // The label leaves the list, but its tag is only marked deleted.
    EXPECT_TRUE(unused->getTag()->MarkAsDeleted);
    EXPECT_EQ(doc->getTavlinItemCount(), 6);

    ASSERT_TRUE(doc->saveToFile());
    Doc reloaded;
    ASSERT_TRUE(reloaded.initWithFile(dir.filePath(QStringLiteral("a.tavlin"))));
    EXPECT_EQ(reloaded.getLabelList().size(), 2);
    // The counter keeps the number handed to the deleted label.
    EXPECT_EQ(reloaded.mLabelList->GetValue(QStringLiteral("lastrefnum"), QString()), "1003");
}

struct DeleteCase {
    DocumentOwner::RemoveLabelAnswer answer;
    bool deleted;
    QStringList calls;
    QStringList labelsAfter;
    QStringList itemLabelsAfter; // label text of A and B
    bool itemsMarked;
};

TEST_F(DocumentQueries, DeletingAUsedLabelAsksTheWindow)
{
    // Label 1001 is on A and the completed B; D carries 1002. So the question counts 2, completed
    // items included. Removing marks both items deleted. Keeping them sets their label text to
    // "0". Cancelling changes nothing after the question.
    const DeleteCase cases[] = {
        {DocumentOwner::RemoveLabelRemoveItems,
         true,
         {"ask 2", "reload", "buildFilter"},
         {"Shopping"},
         {"1001", "1001"},
         true},
        {DocumentOwner::RemoveLabelKeepUnlabeled,
         true,
         {"ask 2", "reload", "buildFilter"},
         {"Shopping"},
         {"0", "0"},
         false},
        {DocumentOwner::RemoveLabelCancel,
         false,
         {"ask 2"},
         {"Personal To-Do", "Shopping"},
         {"1001", "1001"},
         false},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(int(c.answer));
        // A fresh document and SetUp per case. SetUp also empties the reused owner's log.
        doc = std::make_shared<Doc>();
        SetUp();
        owner.answer = c.answer;
        const LabelListItem::Ptr label = doc->getLabelList()[0];
        // The filter is rebuilt while the label is still listed.
        bool listedAtRebuild = false;
        // This records whether the label is still listed when the window rebuilds its filter.
        owner.onBuildFilter = [&] { listedAtRebuild = doc->getLabelList().contains(label); };

        EXPECT_EQ(doc->deleteLabelItem(label), c.deleted);
        EXPECT_EQ(owner.calls, c.calls);
        QStringList names;
        for (const auto& l : doc->getLabelList())
            names.append(l->getText());
        EXPECT_EQ(names, c.labelsAfter);
        EXPECT_EQ(label->getTag()->MarkAsDeleted, c.deleted);
        // On a cancel there is no rebuild, so the flag stays false.
        EXPECT_EQ(listedAtRebuild, c.deleted);
        EXPECT_EQ((QStringList{item(0)->GetValue(QStringLiteral("label"), QString()),
                               item(1)->GetValue(QStringLiteral("label"), QString())}),
                  c.itemLabelsAfter);
        EXPECT_EQ(item(0)->MarkAsDeleted, c.itemsMarked);
        EXPECT_EQ(item(1)->MarkAsDeleted, c.itemsMarked);
        // C belongs to the other label and is never touched.
        EXPECT_FALSE(item(2)->MarkAsDeleted);
    }
}

TEST_F(DocumentQueries, DeletingTheFilteredLabelResetsTheFilter)
{
    const LabelListItem::Ptr shown = doc->getLabelList()[0];
    const LabelListItem::Ptr other = doc->getLabelList()[1];
    const QString shownRef = QString::number(shown->getRefNum());
    owner.answer = DocumentOwner::RemoveLabelKeepUnlabeled;

    // The document's own label attribute holds the refnum of the label the window filters by.
    doc->SetValue(QStringLiteral("label"), shownRef);
    // Deleting a different label leaves the filter as it was.
    EXPECT_TRUE(doc->deleteLabelItem(other));
    EXPECT_EQ(doc->GetValue(QStringLiteral("label"), QString()), shownRef);

    // The window rebuilds its filter after the reset, so it shows all labels.
    QString filterAtRebuild;
    owner.onBuildFilter = [&] {
        filterAtRebuild = doc->GetValue(QStringLiteral("label"), QString());
    };
    // Deleting the filtered label sets the filter to "0" before BuildSelectLabelMenu runs.
    EXPECT_TRUE(doc->deleteLabelItem(shown));
    EXPECT_EQ(filterAtRebuild, "0");
    EXPECT_EQ(doc->GetValue(QStringLiteral("label"), QString()), "0");
}

TEST_F(DocumentQueries, DeletingAUsedLabelWithoutAWindowChangesNothing)
{
    // With no owner there is no one to ask, so a used label stays and the call returns false.
    doc->Owner = nullptr;
    EXPECT_FALSE(doc->deleteLabelItem(doc->getLabelList()[0]));
    EXPECT_EQ(doc->getLabelList().size(), 2);
    EXPECT_FALSE(item(0)->MarkAsDeleted);
    // An unused one goes all the same.
    EXPECT_TRUE(doc->deleteLabelItem(doc->getNewLabelItem()));
    EXPECT_EQ(doc->getLabelList().size(), 2);
}

TEST_F(DocumentQueries, LabelWithoutNumberCarriesNoItems)
{
    const LabelListItem::Ptr label = doc->getNewLabelItem();
    // Without a refnum the label matches no item, so there is no question and no item is marked,
    // despite the RemoveItems answer.
    label->getTag()->RemoveAttribute(QStringLiteral("refnum"));
    owner.answer = DocumentOwner::RemoveLabelRemoveItems;
    EXPECT_TRUE(doc->deleteLabelItem(label));
    EXPECT_EQ(owner.calls, (QStringList{"reload", "buildFilter"}));
    EXPECT_EQ(doc->getTavlinItemCount(), 6);
}

TEST_F(DocumentQueries, LabelActionSelectsTheFilterRow)
{
    const LabelListItem::Ptr label = doc->getLabelList()[1];
    // With no Target, DoAction does nothing.
    label->Target = nullptr;
    label->DoAction();
    EXPECT_TRUE(owner.calls.isEmpty());
    label->Target = &owner;
    label->DoAction();
    // With a Target, DoAction selects the filter row by the label's text.
    EXPECT_EQ(owner.calls, QStringList{QStringLiteral("select Shopping")});
    // DoEnableMenu makes no call on the owner.
    label->DoEnableMenu();
    EXPECT_EQ(owner.calls.size(), 1);
}

TEST_F(DocumentQueries, DetachingTheWindowClearsEveryReference)
{
    FakeDocumentOwner other;
    doc->getLabelList()[1]->Target = &other;
    // Only references to the detached owner are cleared. A label pointing at another owner keeps
    // it.
    doc->detachOwner(&owner);
    EXPECT_EQ(doc->Owner, nullptr);
    EXPECT_EQ(doc->getLabelList()[0]->Target, nullptr);
    EXPECT_EQ(doc->getLabelList()[1]->Target, &other);
}

}

// The label editor passes elements of the live label list itself.
TEST_F(DocumentQueries, ArrangeTakesAnElementOfTheLiveList)
{
    // Two new labels bring the list to four.
    doc->getNewLabelItem();
    doc->getNewLabelItem();
    const QList<LabelListItem::Ptr> start = doc->getLabelList();
    struct Case {
        int from;
        int to;
        QList<int> order;
    };
    const Case cases[] = {
        {0, 3, {1, 2, 3, 0}}, {3, 0, {3, 0, 1, 2}}, {1, 2, {0, 2, 1, 3}},
        {2, 2, {0, 1, 2, 3}}, {3, 3, {0, 1, 2, 3}}, {0, -5, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        // getLabelList returns the live list, which is reset to the starting order for each case.
        doc->getLabelList() = start;
        // The label passed in is taken straight from the list being rearranged. Moving to its own
        // place changes nothing, and so does a negative target.
        doc->arrangeLabel(doc->getLabelList()[c.from], c.to);
        QList<LabelListItem::Ptr> expected;
        for (int i : c.order)
            expected.append(start[i]);
        EXPECT_EQ(doc->getLabelList(), expected) << c.from << " to " << c.to;
    }
}
