// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/HTMLTag.h"

#include "TestKit.h"
#include "framework/FileKit.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Ptr = HTMLTag::Ptr;

// Tests for HTMLTag, an element with a name, escaped attribute values, child elements and text. It
// reads itself from tag text, whole documents, bytes, files or Base64, and writes itself back
// through GetStream, AppendStream and WriteDocument. The helpers build elements, list attribute
// names in order, and compare an element read inside a document with the same tag read alone.
// RecordingTag overrides the reader's event hooks to record when each event is raised and, on
// request, takes parsed tags for itself. AttributeRewrite reaches two protected attribute
// operations so the bulk-removal test can drive them on any element.
Ptr element(const QString& name)
{
    auto e = std::make_shared<HTMLTag>();
    e->SetTagName(name);
    return e;
}

// Lists names by index from 0 to AttributeCount() - 1, so duplicate and empty names show in stored
// order.
QStringList attributeNames(const HTMLTag& e)
{
    QStringList names;
    for (int i = 0; i < e.AttributeCount(); ++i)
        names << e.GetAttribute(i);
    return names;
}

// The tags one after another in one document.
QString documentOf(const QStringList& tags)
{
    // The reader takes the leading "<root>" as its own tag, so each following tag becomes a child
    // and tags[i] ends up as TagList(i).
    QString document = "<root>";
    for (const QString& tag : tags)
        document += tag;
    return document;
}

// An element read inside a document is the one read from its tag alone.
void expectSameAsAlone(const HTMLTag& inside, const HTMLTag& alone)
{
    // StoredValues holds the values as stored, still escaped, so a difference in stored text fails
    // here even when the written streams match.
    EXPECT_EQ(inside.GetStream(), alone.GetStream());
    EXPECT_EQ(attributeNames(inside), attributeNames(alone));
    EXPECT_EQ(inside.StoredValues(), alone.StoredValues());
}

// Records the reader's events in the order they arrive.
class RecordingTag : public HTMLTag {
public:
    QStringList events;
    // What Event_StoreParsedTagExternally returns: true makes the reader leave the offered tag out
    // of the children.
    bool takeExternally = false;
    // Every tag offered while takeExternally is true, in reading order; comments are offered too.
    QList<Ptr> taken;

protected:
    // Raised once the reader's own tag has been read into this element;
    // FinishParseIsRaisedForTagsNotForCommentsOrPlainData shows a comment does not raise it.
    void Event_FinishParse() override { events << "FinishParse"; }
    // Close tags are never offered (CloseTagsAreDroppedAndNotOffered), so each "Store:" entry
    // stands for an element, comment or plain tag the reader kept.
    bool Event_StoreParsedTagExternally(const Ptr& tag) override
    {
        events << "Store:" + tag->GetTagName();
        if (takeExternally)
            taken << tag;
        return takeExternally;
    }
    // Raised at the end of every parse, even of empty text or a text with no complete tag.
    void Event_FinishParseDocument() override { events << "FinishParseDocument"; }
};

// ---------------------------------------------------------------------------------------
// Names and the writer

TEST(HTMLTag, NewElementWritesMeta)
{
    // A default element has the name "META" and no attributes, so it writes just "<META>".
    HTMLTag e;
    EXPECT_EQ(e.GetTagName(), "META");
    EXPECT_EQ(e.GetStream(), "<META>");
}

TEST(HTMLTag, SetTagNameKeepsPaddingAndFallsBackToMeta)
{
    // Only an empty or all-blank name falls back to "META"; any other name is kept exactly, blanks
    // included.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", "META"}, {"   ", "META"}, {" list ", " list "}, {"list", "list"}};
    for (const auto& c : cases) {
        HTMLTag e;
        e.SetTagName(c.in);
        EXPECT_EQ(e.GetTagName(), c.out) << c.in;
    }
}

TEST(HTMLTag, EscapesTheFourCharactersAndWritesThemEscaped)
{
    // Only CR, the double quote, "<" and ">" become "%" plus their decimal code; "%", newline,
    // apostrophe and "=" are stored as given.
    const struct {
        QString value;
        QString stored;
    } cases[] = {
        {"a<b", "a%60b"},
        {"a>b", "a%62b"},
        {"line1\rline2", "line1%13line2"},
        {"say \"hi\"", "say %34hi%34"},
        {"50% off = 'fine'\n", "50% off = 'fine'\n"},
    };
    for (const auto& c : cases) {
        HTMLTag e;
        e.SetTagName("listitem");
        e.SetValue("title", c.value);
        // The stored, escaped form is what gets written between double quotes.
        EXPECT_EQ(e.GetStream(), "<listitem title=\"" + c.stored + "\">") << c.value;
        // GetValue decodes the stored form, so the caller gets back exactly what was set.
        EXPECT_EQ(e.GetValue("title", ""), c.value);
        // And the written form reads back to the same value.
        EXPECT_EQ(HTMLTag::fromText(e.GetStream())->GetValue("title", ""), c.value);
    }
}

TEST(HTMLTag, LiteralEscapeTextDoesNotRoundTrip)
{
    // Old files rely on this: the percent sign itself is not escaped, so a literal escape in a
    // value comes back as its character.
    const struct {
        const char* value;
        const char* readBack;
    } cases[] = {{"%13", "\r"}, {"%34", "\""}, {"%60", "<"}, {"%62", ">"}, {"100%", "100%"}};
    // "%60" has no character to escape and is stored as given, yet decoding turns it into "<";
    // "100%" holds no full code and stays.
    for (const auto& c : cases) {
        HTMLTag e;
        e.SetValue("memo", c.value);
        EXPECT_EQ(e.GetValue("memo", ""), QString::fromUtf8(c.readBack)) << c.value;
    }
}

// Files written over the years hold what replacing each code in turn over the whole value made
// of their values: both ways give exactly that, whatever a value holds (codes cut short, codes
// side by side, a "%" before a code, surrogate pairs).
TEST(HTMLTag, EscapingGivesWhatReplacingEachCodeInTurnGives)
{
    // The expected stored form, built with QString::replace over the whole text, one character
    // after another. Each output holds only "%" and digits, so no later replace can match inside
    // an earlier one's result.
    const auto encodedInTurn = [](QString text) {
        text.replace(QChar(13), QStringLiteral("%13"));
        text.replace(QChar(34), QStringLiteral("%34"));
        text.replace(QChar(60), QStringLiteral("%60"));
        text.replace(QChar(62), QStringLiteral("%62"));
        return text;
    };
    // The expected read form: each code replaced in turn over the whole text, non-overlapping from
    // the left. For "%%13" only the last three characters match, giving "%" followed by CR.
    const auto decodedInTurn = [](QString text) {
        text.replace(QStringLiteral("%13"), QChar(13), Qt::CaseInsensitive);
        text.replace(QStringLiteral("%34"), QChar(34), Qt::CaseInsensitive);
        text.replace(QStringLiteral("%60"), QChar(60), Qt::CaseInsensitive);
        text.replace(QStringLiteral("%62"), QChar(62), Qt::CaseInsensitive);
        return text;
    };
    // Hand-picked fragments: lone "%", codes cut short, a "%" right before a code, codes side by
    // side, and non-BMP characters whose UTF-16 units sit next to a code.
    QStringList texts = {
        QString(),
        QStringLiteral("%"),
        QStringLiteral("%1"),
        QStringLiteral("%13"),
        QStringLiteral("%%13"),
        QStringLiteral("%1%34"),
        QStringLiteral("%6%62"),
        QStringLiteral("%603"),
        QStringLiteral("a%13%34%60%62b"),
        QStringLiteral("%613%62%"),
        QStringLiteral("\r\"<>\r"),
        QString::fromUtf8("\xF0\x9F\x98\x80%34\xC4\xB1%13"),
    };
    // Short texts of the characters that take part, in many orders.
    const QString pieces[] = {
        QStringLiteral("%"),      QStringLiteral("1"),         QStringLiteral("3"),
        QStringLiteral("4"),      QStringLiteral("6"),         QStringLiteral("0"),
        QStringLiteral("2"),      QStringLiteral("\r"),        QStringLiteral("\""),
        QStringLiteral("<"),      QStringLiteral(">"),         QStringLiteral("x"),
        QStringLiteral("\u0131"), QStringLiteral("\U0001F600")};
    // A fixed-seed linear congruential generator, so every run builds the same 3000 texts of 12
    // pieces. It takes bits from 16 upward because the low bits of such a generator repeat with
    // short periods.
    quint32 state = 12345;
    for (int t = 0; t < 3000; ++t) {
        QString text;
        for (int k = 0; k < 12; ++k) {
            state = state * 1103515245u + 12345u;
            text += pieces[(state >> 16) % std::size(pieces)];
        }
        texts.append(text);
    }
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(HTMLTag::encodeValue(text), encodedInTurn(text));
        EXPECT_EQ(HTMLTag::decodeValue(text), decodedInTurn(text));
        // The round trip must equal the reference round trip, not the original text: a literal
        // "%34" in the input comes back as a quote.
        EXPECT_EQ(HTMLTag::decodeValue(HTMLTag::encodeValue(text)),
                  decodedInTurn(encodedInTurn(text)));
    }
}

TEST(HTMLTag, ValueWithDoubleQuoteReadFromTextIsWrittenBetweenSingleQuotes)
{
    // A value read from single quotes keeps its raw double quote, and the writer picks single
    // quotes whenever the stored value holds one.
    const Ptr e = HTMLTag::fromText("<x a='it\"s'>");
    EXPECT_EQ(e->GetValue("a", ""), "it\"s");
    EXPECT_EQ(e->GetStream(), "<x a='it\"s'>");
}

TEST(HTMLTag, NamelessAttributeIsWrittenWithoutEqualsOrQuotes)
{
    // An attribute with an empty name is written as a blank and its bare value, so the "=" and
    // quotes read in are lost.
    const Ptr e = HTMLTag::fromText("<x =\"v\">");
    ASSERT_EQ(e->AttributeCount(), 1);
    EXPECT_EQ(e->GetAttribute(0), "");
    EXPECT_EQ(e->GetStream(), "<x v>");
}

TEST(HTMLTag, ContainerWritesCloseTagOnlyWithChildrenOrText)
{
    // With no children and no Text, no close tag is written.
    HTMLTag labels;
    labels.SetTagName("labels");
    labels.SetValue("lastrefnum", "1002");
    EXPECT_EQ(labels.GetStream(), "<labels lastrefnum=\"1002\">");

    HTMLTag list;
    list.SetTagName("list");
    list.SetValue("lastrefnum", "1003");
    const Ptr a = element("listitem");
    a->SetValue("refnum", "1001");
    const Ptr b = element("listitem");
    b->SetValue("refnum", "1002");
    list.AddTag(a);
    list.AddTag(b);
    // Children are written straight after the parent's open tag, in list order, and are followed
    // by "</list>".
    EXPECT_EQ(list.GetStream(),
              "<list lastrefnum=\"1003\"><listitem refnum=\"1001\">"
              "<listitem refnum=\"1002\"></list>");

    // Marked children are skipped when writing, but the close tag stays because the child list
    // itself is not empty.
    a->MarkAsDeleted = true;
    b->MarkAsDeleted = true;
    EXPECT_EQ(list.GetStream(), "<list lastrefnum=\"1003\"></list>");
    // Marked children are still counted and listed.
    EXPECT_EQ(list.TagCount(""), 2);
    EXPECT_EQ(list.TagList(1), b);

    HTMLTag withText;
    withText.SetTagName("p");
    // Text alone is enough to bring the close tag; it is written between the open and close tags.
    withText.Text = "body";
    EXPECT_EQ(withText.GetStream(), "<p>body</p>");
}

// ---------------------------------------------------------------------------------------
// Attribute store

TEST(HTMLTag, SetValueWithPaddedNameRenamesAndMatchesIgnoringCase)
{
    // The name is trimmed, matched against the existing "title" ignoring case, and the attribute
    // takes the new spelling along with the new value.
    HTMLTag e;
    e.SetValue("title", "old");
    e.SetValue("  Title  ", "new");
    EXPECT_EQ(attributeNames(e), QStringList{"Title"});
    EXPECT_EQ(e.GetValue("TITLE", "d"), "new");
    EXPECT_EQ(e.GetValue(" title ", "d"), "new");
}

TEST(HTMLTag, DuplicateNamesFirstReadAllSetFirstRemoved)
{
    // With duplicate names, GetValue reads the first match, SetValue writes every match, and
    // RemoveAttribute (ignoring case) removes only the first.
    const Ptr e = HTMLTag::fromText("<x a=\"1\" b=\"2\" a=\"3\">");
    EXPECT_EQ(e->GetValue("a", ""), "1");
    e->SetValue("a", "9");
    EXPECT_EQ(e->GetStream(), "<x a=\"9\" b=\"2\" a=\"9\">");
    e->RemoveAttribute("A");
    EXPECT_EQ(e->GetStream(), "<x b=\"2\" a=\"9\">");
}

TEST(HTMLTag, EmptyNamesAndChangeAttribute)
{
    HTMLTag e;
    // Empty and all-blank names are ignored, so nothing is added.
    e.SetValue("", "x");
    e.SetValue("   ", "x");
    EXPECT_EQ(e.AttributeCount(), 0);

    e.SetValue("title", "a");
    // An empty new name keeps the old name and changes only the value; a non-empty one renames and
    // sets the value.
    e.ChangeAttribute("title", "", "b");
    EXPECT_EQ(e.GetStream(), "<META title=\"b\">");
    e.ChangeAttribute("title", "name", "c");
    EXPECT_EQ(e.GetStream(), "<META name=\"c\">");
    e.ChangeAttribute("", "other", "d"); // old name empty: acts on the new name
    EXPECT_EQ(e.GetStream(), "<META name=\"c\" other=\"d\">");
    e.AddAttribute("other", "e"); // never adds a second attribute of a name that exists
    EXPECT_EQ(e.GetStream(), "<META name=\"c\" other=\"e\">");
}

TEST(HTMLTag, GetValueReturnsDefaultExactlyAsPassed)
{
    HTMLTag e;
    // The default comes back as passed, not decoded: "a%60b" does not become "a<b".
    EXPECT_EQ(e.GetValue("missing", "a%60b"), "a%60b");
    EXPECT_EQ(e.GetValue("missing", ""), "");
    e.RemoveAttribute("missing"); // nothing happens
    EXPECT_EQ(e.AttributeCount(), 0);
}

TEST(HTMLTag, GetAttributeAndAttributeFound)
{
    HTMLTag e;
    e.SetValue("refnum", "1");
    e.SetValue("title", "t");
    // An index outside 0..AttributeCount()-1, negative included, gives an empty name rather than
    // failing.
    const struct {
        int index;
        const char* name;
    } cases[] = {{0, "refnum"}, {1, "title"}, {2, ""}, {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(e.GetAttribute(c.index), c.name) << c.index;

    // AttributeFound ignores case but, unlike SetValue and GetValue, does not trim the name it is
    // given.
    EXPECT_TRUE(e.AttributeFound("TITLE"));
    EXPECT_FALSE(e.AttributeFound(" title")); // not trimmed
    EXPECT_FALSE(e.AttributeFound("memo"));
}

// ---------------------------------------------------------------------------------------
// Children

TEST(HTMLTag, TagListAndTagCountByNameIgnoreCase)
{
    HTMLTag list;
    list.AddTag(element("listitem"));
    list.AddTag(element("labelitem"));
    list.AddTag(element("ListItem"));
    // Name matching ignores case, and an empty name counts or lists every child.
    EXPECT_EQ(list.TagCount("LISTITEM"), 2);
    EXPECT_EQ(list.TagCount(""), 3);
    EXPECT_EQ(list.TagList("listitem").size(), 2);
    EXPECT_EQ(list.TagList("").size(), 3);
    // TagList(int) gives nullptr for any index outside the child list.
    EXPECT_EQ(list.TagList(3), nullptr);
    EXPECT_EQ(list.TagList(-1), nullptr);
    list.Children().removeAt(0); // the live child list
    EXPECT_EQ(list.TagCount(""), 2);
}

TEST(HTMLTag, AddingManyChildrenKeepsOrderAndIdentity)
{
    HTMLTag list;
    QList<Ptr> added;
    // 1000 children with alternating names, each tagged with its number. Both the order and the
    // pointer identity must hold at every index.
    for (int i = 0; i < 1000; ++i) {
        const Ptr child = element(i % 2 ? "listitem" : "labelitem");
        child->SetValue("n", QString::number(i));
        added << child;
        list.AddTag(child);
    }
    ASSERT_EQ(list.TagCount(""), 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(list.TagList(i), added[i]) << i;
}

TEST(HTMLTag, CloseTagTextReNestsTheChildren)
{
    HTMLTag root;
    // AddTag with text parses it into a new child and appends it.
    root.AddTag("<list lastrefnum=\"1002\">");
    root.AddTag("<listitem refnum=\"1001\">");
    root.AddTag("<listitem refnum=\"1002\">");
    root.AddTag("<other>");
    ASSERT_EQ(root.TagCount(""), 4);
    // The close tag finds the earlier "list" child, moves every child after it into that element
    // in order, and is not kept as a child itself: four children become one.
    root.AddTag("</list>");

    // list now holds everything that stood before its close tag.
    ASSERT_EQ(root.TagCount(""), 1);
    const Ptr list = root.TagList(0);
    EXPECT_EQ(list->GetTagName(), "list");
    EXPECT_EQ(list->GetValue("lastrefnum", ""), "1002");
    EXPECT_EQ(list->TagCount("listitem"), 2);
    EXPECT_EQ(list->TagCount(""), 3);
    // Having children, the root writes its default name "META" together with a close tag.
    EXPECT_EQ(root.GetStream(),
              "<META><list lastrefnum=\"1002\"><listitem refnum=\"1001\">"
              "<listitem refnum=\"1002\"><other></list></META>");
    // After re-nesting, new tags are added to the root again, not inside "list".
    root.AddTag("<after>");
    EXPECT_EQ(root.TagCount(""), 2);
}

TEST(HTMLTag, CloseTagWithoutOpeningStaysAndLaterAppendsStillWork)
{
    HTMLTag root;
    // A close tag that matches nothing stays in the list as a child, so the count is 2 and the
    // element added next sits at index 1.
    root.AddTag("</stray>");
    const Ptr a = element("a");
    root.AddTag(a);
    ASSERT_EQ(root.TagCount(""), 2);
    EXPECT_EQ(root.TagList(1), a);
}

TEST(HTMLTag, GetCopyIsDeepAndPlain)
{
    // The source has two attributes whose names match ignoring case, a deleted-marked child and
    // Text, to show what the copy keeps and what it drops.
    const Ptr list = HTMLTag::fromText("<list a=\"x%60\" A=\"second\"><i n=\"1\"><i n=\"2\">");
    list->TagList(0)->MarkAsDeleted = true;
    list->Text = "t";
    for (const bool flag : {false, true}) {
        const Ptr copy = list->getCopy(flag);
        EXPECT_EQ(copy->GetTagName(), "list");
        // The copy holds one attribute, taking the first value ("x%60", decoded to "x<").
        EXPECT_EQ(copy->AttributeCount(), 1); // names that match collapse into one
        EXPECT_EQ(copy->GetValue("a", ""), "x<");
        ASSERT_EQ(copy->TagCount(""), 2);
        // Children are new objects, and the deleted mark is not carried over.
        EXPECT_NE(copy->TagList(0), list->TagList(0));
        EXPECT_FALSE(copy->TagList(0)->MarkAsDeleted);
        EXPECT_EQ(copy->Text, "t");
        // Changing a copied child leaves the original untouched, so the copy is deep.
        copy->TagList(1)->SetValue("n", "changed");
        EXPECT_EQ(list->TagList(1)->GetValue("n", ""), "2");
    }
}

// ---------------------------------------------------------------------------------------
// Reading one tag

struct TagCase {
    // Text to read, the expected tag name, and the expected name/value pairs in stored order.
    const char* text;
    const char* name;
    QList<QPair<QString, QString>> attributes;
};

TEST(HTMLTag, ReadsAttributesLeniently)
{
    // Rules these cases pin down: a word without "=" is dropped, or becomes part of the next name
    // ("flag a"). A blank before "=" leaves an empty value. Text glued to a closing quote is
    // dropped. An unclosed quote drops its attribute. A tab does not separate the name. A nameless
    // attribute after a named one takes that name. In an unquoted value, a quote starts a quoted
    // value and the text before it is dropped.
    const TagCase cases[] = {
        {"<list lastrefnum=\"1002\">", "list", {{"lastrefnum", "1002"}}},
        {"<listitem refnum=\"1001\" title=\"Buy milk\" label=\"0\" memo=\"\" "
         "created=\"2008-5-1\" completed=\"\">",
         "listitem",
         {{"refnum", "1001"},
          {"title", "Buy milk"},
          {"label", "0"},
          {"memo", ""},
          {"created", "2008-5-1"},
          {"completed", ""}}},
        {"<x a=1 b=2>", "x", {{"a", "1"}, {"b", "2"}}},
        {"<x a='it\"s'>", "x", {{"a", "it\"s"}}},
        {"<x a = \"1\">", "x", {{"a", ""}}},
        {"<x flag a=\"1\">", "x", {{"flag a", "1"}}},
        {"<x flag>", "x", {}},
        {"<x a=\"1\"b=\"2\">", "x", {{"a", "1"}}},
        {"<x a=\"p=q\" b=\"r\">", "x", {{"a", "p=q"}, {"b", "r"}}},
        {"<x title=\"a%60b\">", "x", {{"title", "a%60b"}}},
        {"<x a=\"unclosed>", "x", {}},
        {"<x a=\"1\" b=\"unclosed>", "x", {{"a", "1"}}},
        {"<>", "", {}},
        {"<x\ta=\"1\">", "x\ta=\"1\"", {}},
        {"< spaced  a=\"1\" >", "", {{"spaced  a", "1"}}},
        {"<x =\"1\" =\"2\">", "x", {{"", "1"}, {"", "2"}}},
        {"<x a=\"1\" =\"2\">", "x", {{"a", "1"}, {"a", "2"}}},
        {"<x a='1' b=\"2\" c=3 d='4'>", "x", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}},
        {"<x a=1 b='2' c=\"3\">", "x", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"<x a=p'q b=\"r's\">", "x", {{"a", "q b=\"r"}}},
        {"<x a=\"p q\" b=r c='s\"t' d=u>",
         "x",
         {{"a", "p q"}, {"b", "r"}, {"c", "s\"t"}, {"d", "u"}}},
    };
    for (const auto& c : cases) {
        const Ptr e = HTMLTag::fromText(QString::fromUtf8(c.text));
        EXPECT_EQ(e->GetTagName(), QString::fromUtf8(c.name)) << c.text;
        ASSERT_EQ(e->AttributeCount(), c.attributes.size()) << c.text;
        // Values are stored exactly as they stand, so the written stream shows them unchanged.
        QString expected = "<" + QString::fromUtf8(c.name);
        for (qsizetype i = 0; i < c.attributes.size(); ++i) {
            const auto& [name, value] = c.attributes[i];
            EXPECT_EQ(e->GetAttribute(int(i)), name) << c.text;
            // The expected stream follows the writer's rule: double quotes unless the value holds
            // one, and nameless attributes written bare.
            const QString quote = value.contains('"') ? "'" : "\"";
            expected += " " + name + (name.isEmpty() ? value : "=" + quote + value + quote);
        }
        EXPECT_EQ(e->GetStream(), expected + ">") << c.text;
    }
}

// Reading is linear in the length of the tag, so a tag with very many attributes reads all of
// them in one pass (each pass used to search to the end of the tag again).
TEST(HTMLTag, ReadsATagWithVeryManyAttributes)
{
    // 300000 attributes, with odd indexes quoted and even ones unquoted, so both value forms are
    // read many times in one tag.
    constexpr int count = 300000;
    QString text = QStringLiteral("<x");
    text.reserve(count * 12);
    for (int i = 0; i < count; ++i)
        text += (i % 2 ? QStringLiteral(" a%1=\"%1\"") : QStringLiteral(" a%1=%1")).arg(i);
    text += u'>';
    const Ptr e = HTMLTag::fromText(text);
    ASSERT_EQ(e->AttributeCount(), count);
    // Spot checks at both ends and in the middle; StoredValues is indexed the same way as the
    // attributes.
    for (int i : {0, 1, 2, count / 2, count - 2, count - 1}) {
        EXPECT_EQ(e->GetAttribute(i), QStringLiteral("a%1").arg(i));
        EXPECT_EQ(e->StoredValues()[i], QString::number(i));
    }
}

// Tags read inside a document (where bytes follow them) and tags read alone (where they end the
// text) give the same elements, however their characters fall across the reader's blocks.
TEST(HTMLTag, ReadsTagsTheSameInsideADocumentAndAlone)
{
    // The trickier single tags from ReadsAttributesLeniently, plus a few with empty values and
    // names without "=".
    QStringList tags = {
        "<x a=1 b=2>",
        "<x a='it\"s'>",
        "<x a = \"1\">",
        "<x a=\"1\"b=\"2\">",
        "<x a=\"unclosed>",
        "<x a=p'q b=\"r's\">",
        "<x a=\"p q\" b=r c='s\"t' d=u>",
        "<x a=>",
        "<x a=\">",
        "<x =\"1\" =\"2\">",
        "<x a=\"1\" b=\"\" c=\"3\">",
        "<x flag a=\"1\">",
    };
    // Quotes, blanks, "=" and ">" on both sides of every 64-byte boundary.
    for (int pad = 40; pad < 140; pad += 7) {
        const QString fill(pad, u'f');
        tags << "<item a=\"" + fill + "\" b=\"2\">"
             << "<item " + fill + "=\"v w\" c='q'>"
             << "<item a=" + fill + " b=\"x\">"
             << "<item a=\"" + fill + "\">"
             << "<item a=\"x\" b=\"" + fill + "\">";
    }
    // Every tag, plus "<root>", is read in one pass; each child must match its tag read alone.
    HTMLTag root;
    root.ParseDocument(documentOf(tags));
    ASSERT_EQ(root.TagCount(""), tags.size());
    for (qsizetype i = 0; i < tags.size(); ++i) {
        SCOPED_TRACE(tags[i].toStdString());
        const Ptr alone = HTMLTag::fromText(tags[i]);
        const Ptr inside = root.TagList(int(i));
        expectSameAsAlone(*inside, *alone);
        // The last tag of a document ends its bytes.
        HTMLTag last;
        // Reading "<root>" and then one tag puts that tag at the very end of the bytes, the case
        // where nothing follows it.
        last.ParseDocument("<root>" + tags[i]);
        ASSERT_EQ(last.TagCount(""), 1);
        EXPECT_EQ(last.TagList(0)->GetStream(), alone->GetStream());
    }
}

// A very long name, and a value far from its name, are kept whole.
TEST(HTMLTag, ReadsLongNamesAndFarValues)
{
    // A 3000-character name, and 1.1 million characters between "a=" and the quote; by the
    // unquoted-value rule those characters are dropped and "a" gets "w".
    const QString longName(3000, u'n');
    const QString far(1100000, u'p');
    const QString text = "<x " + longName + "=\"v\" a=" + far + "'w' b=\"2\">";
    HTMLTag root;
    root.ParseDocument("<root>" + text);
    ASSERT_EQ(root.TagCount(""), 1);
    const Ptr e = root.TagList(0);
    EXPECT_EQ(attributeNames(*e), (QStringList{longName, "a", "b"}));
    EXPECT_EQ(e->GetValue(longName, ""), "v");
    EXPECT_EQ(e->GetValue("a", ""), "w");
    EXPECT_EQ(e->GetStream(), HTMLTag::fromText(text)->GetStream());
    e->SetValue("a", "changed");
    e->SetValue(longName, "too");
    // Changed values are written in place, so the attribute order stays as read.
    EXPECT_EQ(e->GetStream(), "<x " + longName + "=\"too\" a=\"changed\" b=\"2\">");
}

// Records kept compactly (attributes in the written form, in a short tag) and records too long
// for that read, change and write the same as a record read alone.
TEST(HTMLTag, RecordsOfEverySizeReadAndChangeAsAlone)
{
    // Value lengths just below, at and above 65536 characters, two values of 40000 that together
    // pass it, and three short tags not in the written form (double blank, blanks around "=",
    // single quotes).
    const auto fill = [](int n) { return QString(n, u'v'); };
    const QStringList tags = {
        "<item a=\"1\" b=\"\" c=\"3\">",
        "<item a=\"" + fill(65531) + "\" b=\"2\">",
        "<item a=\"" + fill(65532) + "\">",
        "<item a=\"" + fill(65533) + "\" b=\"2\">",
        "<item a=\"" + fill(65536) + "\" b=\"2\">",
        "<item a=\"1\" b=\"" + fill(65528) + "\" c=\"3\">",
        "<item a=\"" + fill(40000) + "\" b=\"" + fill(40000) + "\" c=\"3\">",
        "<item a=\"1\"  b=\"2\" c=\"3\">",
        "<item a=\"1\" b = \"2\" c=\"3\">",
        "<item a=\"1\" b='2' c=\"3\">",
    };
    HTMLTag root;
    root.ParseDocument(documentOf(tags));
    ASSERT_EQ(root.TagCount(""), tags.size());
    for (qsizetype i = 0; i < tags.size(); ++i) {
        SCOPED_TRACE(i);
        const Ptr alone = HTMLTag::fromText(tags[i]);
        const Ptr inside = root.TagList(int(i));
        expectSameAsAlone(*inside, *alone);
        // The lookup uses "C" in capitals, so both elements must match names ignoring case in the
        // same way.
        EXPECT_EQ(inside->GetValue("C", "none"), alone->GetValue("C", "none"));
        // The same set, remove and add are applied to both elements; their streams and name lists
        // must still agree afterwards.
        for (const Ptr& e : {inside, alone}) {
            e->SetValue("c", "changed");
            e->RemoveAttribute("a");
            e->AddAttribute("d", "4");
        }
        EXPECT_EQ(inside->GetStream(), alone->GetStream());
        EXPECT_EQ(attributeNames(*inside), attributeNames(*alone));
    }
}

// Names are shared among records: renaming one leaves the others; documents with very many
// or very long names keep each.
TEST(HTMLTag, TagNamesOfEveryNumberAndLength)
{
    // 700 distinct names, a 100-character name, and "item" twice, so two records share a name.
    QString document = "<root>";
    QStringList names;
    for (int i = 0; i < 700; ++i)
        names << QStringLiteral("name%1").arg(i);
    names << QString(100, u'n') << "item"
          << "item";
    for (const QString& name : names)
        document += "<" + name + " a=\"1\">";
    HTMLTag root;
    root.ParseDocument(document);
    ASSERT_EQ(root.TagCount(""), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        EXPECT_EQ(root.TagList(int(i))->GetTagName(), names[i]);
        EXPECT_EQ(root.TagList(int(i))->GetStream(), "<" + names[i] + " a=\"1\">");
    }
    const Ptr renamed = root.TagList(int(names.size() - 1));
    // Renaming the last "item" must leave the other "item" record's name as it was.
    renamed->SetTagName("other");
    EXPECT_EQ(renamed->GetStream(), "<other a=\"1\">");
    EXPECT_EQ(root.TagList(int(names.size() - 2))->GetTagName(), "item");
    // A 90-character close-tag name is read whole, without the slash.
    EXPECT_EQ(HTMLTag::fromText("</" + QString(90, u'x') + ">")->GetTagName(), QString(90, u'x'));
}

// A record taken from a document stays whole after the document is gone.
TEST(HTMLTag, RecordsOutliveTheirDocument)
{
    // The children are held through shared pointers; the root is destroyed before they are read.
    auto root = std::make_unique<HTMLTag>();
    root->ParseDocumentBytes(QStringLiteral("<list n=\"1\"><item title=\"Grüße %60b%62\" k='v'>"
                                            "<item title=\"second\">")
                                 .toUtf8());
    const Ptr first = root->TagList(0);
    const Ptr second = root->TagList(1);
    root.reset();
    EXPECT_EQ(first->GetValue("title", ""), "Grüße <b>");
    // The value stays stored in its escaped form, and k='v' is written back with double quotes.
    EXPECT_EQ(first->GetStream(), "<item title=\"Grüße %60b%62\" k=\"v\">");
    EXPECT_EQ(second->GetValue("TITLE", ""), "second");
}

// Records read from a document take every change: their attribute lists grow, shrink and
// take texts of their own, without touching the records read with them.
TEST(HTMLTag, RecordsReadFromADocumentTakeChanges)
{
    HTMLTag root;
    root.ParseDocumentBytes("<list><item a=\"1\" b=\"2\"><item a=\"3\" b=\"4\">");
    const Ptr item = root.TagList(0);
    // The new value is escaped on storage, so "<changed>" is written as "%60changed%62".
    item->SetValue("b", "<changed>");
    item->AddAttribute("c", "new");
    item->AddAttribute("d", "newer");
    item->RemoveAttribute("a");
    EXPECT_EQ(item->GetStream(), "<item b=\"%60changed%62\" c=\"new\" d=\"newer\">");
    // AddStream reads another tag's text into this element and appends the attributes it has not
    // seen before.
    item->AddStream("<item e=\"5\">");
    EXPECT_EQ(item->GetStream(), "<item b=\"%60changed%62\" c=\"new\" d=\"newer\" e=\"5\">");
    item->RemoveAttribute("b");
    EXPECT_EQ(item->GetValue("c", ""), "new");
    EXPECT_EQ(item->GetValue("e", ""), "5");
    EXPECT_EQ(root.TagList(1)->GetStream(), "<item a=\"3\" b=\"4\">");
    // SetStream replaces the whole element, name and attributes alike, without touching its
    // siblings.
    root.TagList(1)->SetStream("<other z=\"9\">");
    EXPECT_EQ(root.TagList(1)->GetStream(), "<other z=\"9\">");
    EXPECT_EQ(root.GetStream(), "<list><item c=\"new\" d=\"newer\" e=\"5\"><other z=\"9\"></list>");
}

// Reaches the attribute changes that only subclasses make, on any element.
struct AttributeRewrite : HTMLTag {
    // The callback gets each attribute's index and returns true to remove that attribute.
    static void removeIf(HTMLTag& e, const std::function<bool(qsizetype)>& removed)
    {
        (e.*&AttributeRewrite::RemoveAttributesIf)(removed);
    }
    // Sets the stored (still escaped) text of the attribute at index directly, without going
    // through SetValue.
    static void setStored(HTMLTag& e, qsizetype index, const QString& stored)
    {
        (e.*&AttributeRewrite::SetStoredValueAt)(index, stored);
    }
};

// Removing many attributes at once keeps the others in order with their texts, whether they
// lie in the bytes read or are texts of their own, in a record of a document or alone.
TEST(HTMLTag, RemovingSelectedAttributesAtOnce)
{
    const QString tag = "<item a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\">";
    // One character for each attribute: 'x' marks it removed, or given a text of its own
    // (its name in capitals).
    struct Case {
        const char* removed;
        const char* owned;
        QString written;
    } cases[] = {
        {"------", "------", tag},
        {"xxxxxx", "------", "<item>"},
        {"x-x-x-", "------", "<item b=\"2\" d=\"4\" f=\"6\">"},
        {"-x-x-x", "------", "<item a=\"1\" c=\"3\" e=\"5\">"},
        {"------", "x-x-x-", "<item a=\"A\" b=\"2\" c=\"C\" d=\"4\" e=\"E\" f=\"6\">"},
        {"xxxxxx", "x-x-x-", "<item>"},
        {"x-x-x-", "xx--xx", "<item b=\"B\" d=\"4\" f=\"F\">"},
        {"-xx-x-", "x-x-xx", "<item a=\"A\" d=\"4\" f=\"F\">"},
        {"x----x", "xxxxxx", "<item b=\"B\" c=\"C\" d=\"D\" e=\"E\">"},
    };
    // Each case runs on the first record of a two-record document and on the same tag read alone;
    // the second record checks that siblings stay unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.removed) + " " + c.owned);
        HTMLTag root;
        root.ParseDocumentBytes((documentOf({tag, "<item z=\"9\">"})).toUtf8());
        for (const Ptr& e : {root.TagList(0), HTMLTag::fromText(tag)}) {
            // Texts of their own are made back to front: their order is not the attributes'.
            for (qsizetype i = 5; i >= 0; --i) {
                if (c.owned[i] == 'x')
                    AttributeRewrite::setStored(*e, i, e->GetAttribute(int(i)).toUpper());
            }
            QList<qsizetype> asked;
            // The callback must be asked about every index exactly once, in order 0 to 5.
            AttributeRewrite::removeIf(*e, [&](qsizetype i) {
                asked << i;
                return c.removed[i] == 'x';
            });
            EXPECT_EQ(asked, QList<qsizetype>({0, 1, 2, 3, 4, 5}));
            EXPECT_EQ(e->GetStream(), c.written);
            // The texts left still take changes.
            e->AddAttribute("g", "7");
            for (const QString& name : attributeNames(*e))
                e->SetValue(name, e->GetValue(name, "") + "+");
            // Every value gains "+": each closing quote before ">" or a blank gets "+" in front,
            // then ` g="7+"` goes before the last ">". For "<item>" nothing matches the replaces,
            // so the result is `<item g="7+">`.
            QString changed = c.written;
            changed.replace("\">", "+\">").replace("\" ", "+\" ");
            changed.insert(changed.size() - 1, " g=\"7+\"");
            EXPECT_EQ(e->GetStream(), changed);
        }
        EXPECT_EQ(root.TagList(1)->GetStream(), "<item z=\"9\">");
    }
}

TEST(HTMLTag, CloseTagsComments)
{
    const Ptr close = HTMLTag::fromText("</list>");
    EXPECT_TRUE(close->isClose());
    EXPECT_EQ(close->GetTagName(), "list");

    // A comment is stored as "!--" with one nameless attribute holding its body, with runs of
    // blanks collapsed. It is written as "<!-- " + body + ">", so "<!-->" with an empty body
    // becomes "<!-- >".
    const struct {
        const char* text;
        const char* body;
        const char* written;
    } comments[] = {
        {"<!-- note  here -->", "note here --", "<!-- note here -->"},
        {"<!-->", "", "<!-- >"},
        {"<!--   spaced     out   >", " spaced out ", "<!--  spaced out >"},
    };
    for (const auto& c : comments) {
        const Ptr e = HTMLTag::fromText(c.text);
        EXPECT_EQ(e->GetTagName(), "!--") << c.text;
        ASSERT_EQ(e->AttributeCount(), 1);
        EXPECT_EQ(e->GetAttribute(0), "");
        EXPECT_EQ(e->GetValue("", "?"), c.body); // the empty name finds the body
        EXPECT_EQ(e->GetStream(), c.written) << c.text;
        // Reading the written form again writes the same text, so the form is stable.
        EXPECT_EQ(HTMLTag::fromText(e->GetStream())->GetStream(), c.written);
    }
    // Without a blank after "<!--", the whole word becomes the tag name and the element is not a
    // comment.
    EXPECT_EQ(HTMLTag::fromText("<!--x -->")->GetTagName(), "!--x");
}

TEST(HTMLTag, FinishParseIsRaisedForTagsNotForCommentsOrPlainData)
{
    RecordingTag tag;
    // A single tag raises FinishParse for the reader's own tag, then the end-of-document event.
    tag.ParseDocument("<list lastrefnum=\"1002\">");
    EXPECT_EQ(tag.events, (QStringList{"FinishParse", "FinishParseDocument"}));

    RecordingTag comment;
    comment.ParseDocument("<!-- c -->");
    EXPECT_EQ(comment.events, QStringList{"FinishParseDocument"});

    RecordingTag plain;
    // Setting plain text runs no document parse, so no event is raised at all.
    plain.SetStream("hello");
    EXPECT_TRUE(plain.events.isEmpty());
}

TEST(HTMLTag, SetStreamAndAddStream)
{
    HTMLTag plain;
    // Text that does not begin with "<" is kept as plain data with an empty name and is written
    // back unchanged.
    plain.SetStream("hello");
    EXPECT_TRUE(plain.isPlainData());
    EXPECT_EQ(plain.GetTagName(), "");
    EXPECT_EQ(plain.GetStream(), "hello");
    EXPECT_EQ(plain.debugString(), "hello");

    HTMLTag e;
    e.SetStream("<x a=\"1\">");
    e.AddStream("<y b=\"2\">");
    // AddStream takes the name of the text it is given ("y") and keeps the attributes already
    // there.
    EXPECT_EQ(e.GetStream(), "<y a=\"1\" b=\"2\">");

    // Reading a tag after plain data starts afresh.
    plain.SetStream("<z>");
    EXPECT_FALSE(plain.isPlainData());
    EXPECT_EQ(plain.GetStream(), "<z>");
}

TEST(HTMLTag, TagTextWithoutBlankOrCloseIsHarmless)
{
    // Texts cut off before ">" or before any blank; setting, adding and writing them must not
    // fail, and they are never taken as plain data.
    const char* texts[] = {"<", "<abc", "</", "<a=b", "<!--", "</x=\"1"};
    for (const char* t : texts) {
        HTMLTag e;
        e.SetStream(t);
        e.AddStream(t);
        (void)e.GetStream();
        EXPECT_FALSE(e.isPlainData()) << t;
    }
    HTMLTag e;
    e.SetStream("<abc");
    EXPECT_EQ(e.GetTagName(), "abc");
}

// ---------------------------------------------------------------------------------------
// Reading a text

TEST(HTMLTag, ReadsAFlatDocumentAndRaisesEventsInOrder)
{
    RecordingTag root;
    // The first tag becomes the reader's own, and later tags become children; the text around them
    // is not read as tags.
    root.ParseDocument("abc<a>def<b x=\"1\">ghi");
    EXPECT_EQ(root.GetTagName(), "a");
    ASSERT_EQ(root.TagCount(""), 1);
    EXPECT_EQ(root.TagList(0)->GetStream(), "<b x=\"1\">");
    EXPECT_EQ(root.events, (QStringList{"FinishParse", "Store:b", "FinishParseDocument"}));
}

TEST(HTMLTag, CloseTagsAreDroppedAndNotOffered)
{
    RecordingTag root;
    // The close tag is dropped and raises no Store event, so one child remains.
    root.ParseDocument("<list lastrefnum=\"1002\"><listitem refnum=\"1001\"></list>");
    EXPECT_EQ(root.GetTagName(), "list");
    ASSERT_EQ(root.TagCount(""), 1);
    EXPECT_EQ(root.TagList(0)->GetTagName(), "listitem");
    EXPECT_EQ(root.events, (QStringList{"FinishParse", "Store:listitem", "FinishParseDocument"}));
}

TEST(HTMLTag, TakenElementsAreNotAddedAsChildren)
{
    RecordingTag root;
    root.takeExternally = true;
    // All three tags, the comment included, are taken, so none become children.
    root.ParseDocument("<doc><a k=\"v\"><!-- c --><b>");
    EXPECT_EQ(root.TagCount(""), 0);
    ASSERT_EQ(root.taken.size(), 3);
    EXPECT_EQ(root.taken[0]->GetValue("k", ""), "v"); // complete when offered
    EXPECT_EQ(root.taken[1]->GetTagName(), "!--");
}

TEST(HTMLTag, FirstTagCloseAndTextsWithoutTags)
{
    // The constructor with text parses it, and a close tag can become the element itself.
    HTMLTag close("</list>");
    EXPECT_TRUE(close.isClose());
    EXPECT_EQ(close.GetTagName(), "list");

    // Texts with no complete tag, empty text included, raise only the end-of-document event and
    // leave the default "<META>".
    for (const char* text : {"", "no tags here", "a < b but never closed", ">only"}) {
        RecordingTag root;
        root.ParseDocument(text);
        EXPECT_EQ(root.events, QStringList{"FinishParseDocument"}) << text;
        EXPECT_EQ(root.GetStream(), "<META>");
    }
}

TEST(HTMLTag, GreaterThanInsideQuotedValueEndsTheToken)
{
    // The ">" inside the quotes ends the tag, leaving the quote unclosed, so "x" loses "a"; the
    // text up to the next "<" yields no element, and "y" follows.
    HTMLTag root("<doc><x a=\"1>2\"><y>");
    ASSERT_EQ(root.TagCount(""), 2);
    EXPECT_EQ(root.TagList(0)->GetStream(), "<x>");
    EXPECT_EQ(root.TagList(1)->GetTagName(), "y");
}

TEST(HTMLTag, WrittenDocumentsReadBackByteForByte)
{
    HTMLTag list;
    list.SetTagName("list");
    list.SetValue("lastrefnum", "1003");
    // Titles needing escapes, an empty one, non-ASCII text and a leading U+FEFF, all of which must
    // survive writing and reading.
    const QStringList titles = {"Buy milk",        "Call \"Åsa\" <today>",
                                "line\rbreak",     "",
                                "it's = 'quoted'", "日本語",
                                "100% & more",     QStringLiteral("\uFEFFbegins with U+FEFF")};
    for (int i = 0; i < titles.size(); ++i) {
        const Ptr item = element("listitem");
        item->SetValue("refnum", QString::number(1001 + i));
        item->SetValue("title", titles[i]);
        item->SetValue("memo", "");
        list.AddTag(item);
    }
    // Writing what was read back must give exactly the same text.
    const QString once = list.GetStream();
    const Ptr back = HTMLTag::fromText(once);
    EXPECT_EQ(back->GetStream(), once);
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(back->TagList(i)->GetValue("title", "?"), titles[i]);
}

// What was read is written in one form, whether the bytes read were already in it (copied as
// they are) or not (written anew), also beside changes made since.
TEST(HTMLTag, DocumentsAreWrittenInOneForm)
{
    // Each case reads one record after "<doc>" and compares its written bytes with the expected
    // bytes.
    struct Case {
        const char* name;
        QByteArray read;
        QByteArray written;
    };
    const Case cases[] = {
        {"written form", R"(<list n="1"><item a="1" b="it's">)",
         R"(<list n="1"><item a="1" b="it's">)"},
        {"single quotes", R"(<item a='1' b="2">)", R"(<item a="1" b="2">)"},
        {"single quotes around a quote", R"(<item a='say "hi"' b="2">)",
         R"(<item a='say "hi"' b="2">)"},
        {"more blanks", R"(<item  a="1"  b="2">)", R"(<item a="1" b="2">)"},
        {"blank before the end", R"(<item a="1" b="2" >)", R"(<item a="1" b="2">)"},
        {"unquoted value", R"(<item a=1 b="2">)", R"(<item a="1" b="2">)"},
        {"name without value", R"(<item a b="2">)", R"(<item a b="2">)"},
        {"upper-case tag name", R"(<ITEM a="1">)", R"(<ITEM a="1">)"},
        {"non-ASCII name and value", "<item \xc3\xa9=\"\xc3\xa9\">",
         "<item \xc3\xa9=\"\xc3\xa9\">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HTMLTag root;
        root.ParseDocumentBytes("<doc>" + c.read);
        QByteArray out;
        // AppendStream adds each child's written bytes to out, one after another.
        for (const Ptr& child : root.Children())
            child->AppendStream(out);
        EXPECT_EQ(out, c.written);
    }

    // Changed, added and removed attributes of records read in the written form.
    HTMLTag root;
    root.ParseDocumentBytes(R"(<doc><item a="1" b="2" c="3" d="4"><item a="1" b="2">)");
    const Ptr first = root.TagList(0);
    // The new value holds double quotes and is stored escaped as "%34", so double quotes are still
    // used around it.
    first->SetValue("b", "two \"2\"");
    first->RemoveAttribute("d");
    root.TagList(1)->AddAttribute("e", "5");
    QByteArray out;
    for (const Ptr& child : root.Children())
        child->AppendStream(out);
    EXPECT_EQ(out, R"(<item a="1" b="two %342%34" c="3"><item a="1" b="2" e="5">)");
}

// ---------------------------------------------------------------------------------------
// Files and Base64

TEST(HTMLTag, WriteDocumentReplacesLongerFileAndSetsTypeOnNewFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    // The file starts out longer than what is written, so any old bytes left behind would show
    // after the new ones.
    ASSERT_TRUE(TestKit::writeBytes(path, QByteArray(500, 'x')));

    HTMLTag e;
    e.SetTagName("labels");
    e.SetValue("lastrefnum", "1002");
    ASSERT_TRUE(e.WriteDocument(path, "TEXT"));
    EXPECT_EQ(TestKit::readBytes(path), "<labels lastrefnum=\"1002\">");

    // The type check needs extended attributes, so it runs only where the temporary folder keeps
    // them.
    if (!TestKit::keepsExtendedAttributes(dir.path()))
        GTEST_SKIP() << "this file system keeps no extended attributes";
    const QString fresh = dir.filePath("fresh.txt");
    ASSERT_TRUE(e.WriteDocument(fresh, "TvPD"));
    EXPECT_EQ(FileKit::MacType(fresh), "TvPD");
}

TEST(HTMLTag, WriteDocumentIntoMissingFolderFails)
{
    QTemporaryDir dir;
    HTMLTag e;
    // A path whose folder does not exist makes WriteDocument return false.
    EXPECT_FALSE(e.WriteDocument(dir.filePath("missing/out.txt"), "TEXT"));
}

TEST(HTMLTag, Base64WritesLinesOf76AndReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("b64.txt");
    HTMLTag e;
    e.SetTagName("list");
    e.SetValue("lastrefnum", "1002");
    e.SetValue("title", QString(100, 'w'));
    // With Base64 on, every line but the last is 76 characters, and the whole file decodes to the
    // UTF-8 of GetStream.
    e.UseBase64Encoding = true;
    ASSERT_TRUE(e.WriteDocument(path, "TEXT"));
    const QByteArray written = TestKit::readBytes(path);
    const QList<QByteArray> lines = written.split('\n');
    ASSERT_GT(lines.size(), 1);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 76);
    EXPECT_EQ(QByteArray::fromBase64(written), e.GetStream().toUtf8());

    HTMLTag reader;
    reader.UseBase64Encoding = true;
    // Reading with Base64 on decodes the file before parsing, so the element comes back as
    // written.
    ASSERT_TRUE(reader.ParseDocument(path, false, "TEXT"));
    EXPECT_EQ(reader.GetStream(), e.GetStream());

    HTMLTag direct;
    direct.UseBase64Encoding = true;
    // ParseDocument on a string also decodes it from Base64 when the flag is set.
    direct.ParseDocument(QString::fromLatin1(QByteArray("<list lastrefnum=\"1002\">").toBase64()));
    EXPECT_EQ(direct.GetStream(), "<list lastrefnum=\"1002\">");
}

TEST(HTMLTag, ParseDocumentOfMissingFileCreatesItEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new.txt");
    RecordingTag e;
    // With the second argument true, a missing file is created empty and reading succeeds with
    // only the end-of-document event.
    ASSERT_TRUE(e.ParseDocument(path, true, "pref"));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_EQ(e.events, QStringList{"FinishParseDocument"});
}

TEST(HTMLTag, ParseDocumentReadsUtf8AndFallsBackToMacRoman)
{
    QTemporaryDir dir;
    const QString utf8 = dir.filePath("u.txt");
    // Valid UTF-8 bytes are read as UTF-8.
    ASSERT_TRUE(TestKit::writeBytes(utf8, "<x t=\"Gr\xC3\xBC\xC3\x9F\x65\">"));
    HTMLTag a;
    ASSERT_TRUE(a.ParseDocument(utf8, false, "TEXT"));
    EXPECT_EQ(a.GetValue("t", ""), QString::fromUtf8("Grüße"));

    const QString roman = dir.filePath("r.txt");
    // These bytes are not valid UTF-8, so reading falls back to Mac Roman, and the test expects
    // the characters below.
    ASSERT_TRUE(TestKit::writeBytes(roman, "<x t=\"caf\x8E \xD2ok\xD3 \xA5\">"));
    HTMLTag b;
    ASSERT_TRUE(b.ParseDocument(roman, false, "TEXT"));
    EXPECT_EQ(b.GetValue("t", ""), QString::fromUtf8("café “ok” •"));
}

TEST(HTMLTag, ParseDocumentOfUnreadablePathFails)
{
    QTemporaryDir dir;
    HTMLTag e;
    // A folder, or a path whose folders do not exist, makes ParseDocument return false.
    EXPECT_FALSE(e.ParseDocument(dir.path(), false, "TEXT")); // a folder is not a file
    EXPECT_FALSE(e.ParseDocument(dir.filePath("no/such/file"), false, "TEXT"));
}

// The start of a value reads as the whole value begins, however the cut falls: within an
// escape, a character of several bytes or a surrogate pair (left out whole), whether the
// value was read from a file's bytes or set since.
TEST(HTMLTag, AValuesStartReadsAsTheWholeValueBegins)
{
    // Values as stored in the bytes: plain text, codes cut short or side by side, multi-byte and
    // non-BMP characters, and leading U+FEFF characters.
    const QString values[] = {
        QStringLiteral("plain ascii text"),
        QStringLiteral("%13%34%60%62x%13y%6%1"),
        QStringLiteral("%%131%3434%60%6262"),
        QString::fromUtf8("Grüße € 日本語 \xF0\x9F\x98\x80 𝄞 end"),
        QStringLiteral("\uFEFF\uFEFFmarks first"),
        QString::fromUtf8("😀😀😀%13😀"),
    };
    for (const QString& stored : values) {
        HTMLTag root;
        root.ParseDocumentBytes("<doc><item v=\"" + stored.toUtf8() + "\">");
        const Ptr fromBytes = root.TagList(0);
        ASSERT_NE(fromBytes, nullptr);
        const Ptr set = element("item");
        // The same value is set through SetValue, which escapes it again, so both elements must
        // hold the same whole value.
        set->SetValue("v", HTMLTag::decodeValue(stored));
        const QString whole = fromBytes->GetValue("v", "");
        ASSERT_EQ(set->GetValue("v", ""), whole);
        // n goes two past the end to cover lengths beyond the value. If the cut would split a
        // surrogate pair, one unit fewer is expected: for the value that starts with a non-BMP
        // character, n = 1 gives k = 0 and an empty start.
        for (qsizetype n = 0; n <= whole.size() + 2; ++n) {
            qsizetype k = std::min(n, whole.size());
            if (k < whole.size() && k > 0 && whole.at(k - 1).isHighSurrogate())
                --k;
            SCOPED_TRACE(qPrintable(stored + QStringLiteral(" / ") + QString::number(n)));
            // The name is asked in capitals; prefix lookup ignores case like GetValue.
            EXPECT_EQ(fromBytes->GetValuePrefix("V", n), whole.left(k));
            EXPECT_EQ(set->GetValuePrefix("v", n), whole.left(k));
        }
        // A missing name gives a null QString.
        EXPECT_EQ(set->GetValuePrefix("missing", 5), QString());
    }
    // Of a long value only the start: the same as the whole value's.
    const QString longValue = QString::fromUtf8("x\r <\"é😀").repeated(100000);
    HTMLTag root;
    root.ParseDocumentBytes("<doc><item v=\"" + HTMLTag::encodeValue(longValue).toUtf8() + "\">");
    const QString start = root.TagList(0)->GetValuePrefix("v", 4096);
    EXPECT_EQ(start.size(), 4096);
    EXPECT_TRUE(start == longValue.left(4096));
}

}
