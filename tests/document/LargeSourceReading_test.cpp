// SPDX-License-Identifier: GPL-3.0-or-later
// Sources of 2 GiB or more cannot be kept as 32-bit spans: the reader keeps their names and
// values as texts of their own, without an element store. The limit is lowered here so that
// small sources take that way.
#include "FakeDocumentOwner.h"
#include "document/HTMLTag.h"
#include "document/TavlinPortableFormat.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Ptr = HTMLTag::Ptr;

// Children named "foreign" are kept unread when they can be; "taken" ones are taken away.
class RoutingTag : public HTMLTag {
public:
    QList<Ptr> taken;

protected:
    bool Event_StoreParsedTagExternally(const Ptr& tag) override
    {
        if (tag->GetTagName() != u"taken")
            return false;
        taken << tag;
        return true;
    }
    bool Event_ChildIsUnused(const QString& tagName) const override
    {
        return tagName == u"foreign";
    }
};

struct Reading {
    QString name;
    QString utf8;
};

const Reading kSources[] = {
    {"plain", "<root a=\"1\"><item title=\"one\" memo=\"\"><item title=\"two\">"},
    {"escapes and non-ASCII",
     "<root><item title=\"Grüße %60b%62\" memo=\"line%13next\"><item t=\"\xEF\xBB\xBFmark\">"},
    {"lenient forms", "<root><item a=1 b='it\"s' c = \"3\" flag d=\"4\"><item a=\"p q\"b=r>"},
    {"foreign and taken children",
     "<root n=\"1\"><foreign x=\"1\"><item a=\"1\"><taken t=\"2\"><foreign y='q\"'></foreign>"},
    {"close tags and comments", "<root><list><item a=\"1\"></list><!-- a  comment --><x>"},
    {"unfinished", "<root><item a=\"1\"><item b=\"2\""},
};

struct Read {
    QString stream;
    QStringList children;
    QStringList names;
    QStringList values;
    QStringList taken;
    bool valuesAreTexts = false;
};

Read readWith(const QByteArray& source, qsizetype limit)
{
    RoutingTag root;
    root.ParseDocumentBytes(source, limit);
    Read r;
    r.stream = root.GetStream();
    // The first value read tells which way the reading went (a comment's text is always one
    // of its own).
    bool sawValue = false;
    for (const Ptr& child : root.Children()) {
        r.children << child->GetStream();
        r.names << child->AttributeNames();
        r.values << child->StoredValues();
        if (child->AttributeCount() > 0 && !sawValue) {
            sawValue = true;
            r.valuesAreTexts = child->StoredValueText(0).text != nullptr;
        }
    }
    for (const Ptr& t : root.taken)
        r.taken << t->GetStream();
    return r;
}

TEST(LargeSourceReading, ReadsLikeASmallSourceAtEveryLimit)
{
    for (const Reading& source : kSources) {
        SCOPED_TRACE(source.name.toStdString());
        const QByteArray bytes = source.utf8.toUtf8();
        const qsizetype n = bytes.size();
        const Read small = readWith(bytes, HTMLTag::kSpanSourceLimit);
        EXPECT_FALSE(small.valuesAreTexts);
        struct Limit {
            qsizetype limit;
            bool large;
        };
        for (const Limit l :
             {Limit{0, true}, Limit{n - 1, true}, Limit{n, true}, Limit{n + 1, false}}) {
            SCOPED_TRACE(l.limit);
            const Read r = readWith(bytes, l.limit);
            EXPECT_EQ(r.valuesAreTexts, l.large);
            EXPECT_EQ(r.stream, small.stream);
            EXPECT_EQ(r.children, small.children);
            EXPECT_EQ(r.names, small.names);
            EXPECT_EQ(r.values, small.values);
            EXPECT_EQ(r.taken, small.taken);
        }
    }
}

// Tags in the writer's own form are read at once; tags near that form take the full reading.
// Either way each reads as it does without spans, however its parts fall in the bytes.
TEST(LargeSourceReading, WritersFormReadsLikeEveryOtherForm)
{
    const QByteArray longName(3000, 'n');
    const QByteArray longValue(1000, 'v');
    const QByteArray tags[] = {
        "<item a=\"1\" b=\"x y=z 'q' \" c=\"\">",
        "<item a=\"1\"b=\"2\">",
        "<item a=\"1\"  b=\"2\">",
        "<item a=\"1\" b=\"2\" >",
        "<item a=\"1\" b=\"2\"/>",
        "<item a=\"1\" b=\"2\"x>",
        "<item a b=\"1\" c\"d=\"2\">",
        "<item a==\"1\">",
        "<item a=\"1\" =\"2\">",
        "<item \ta=\"1\">",
        "<item a =\"1\">",
        "<item a=\"1\" b=\"unclosed>",
        "<item a=\"1\" b='2'>",
        "<item a=\"\xC3\x84\" \xC3\x84=\"1\" b\xC3\x84=\"2\" \xC3\x84"
        "b=\"3\">",
        "<\xC3\x84 a=\"1\">",
        "<!-- a=\"1\">",
        "< item a=\"1\">",
        "<item>",
        "<item >",
        "<item a=\"" + longValue + "\" " + longName + "=\"2\" b=\"3\">",
        "<item " + longName + "=\"" + longValue + "\">",
    };
    for (const QByteArray& tag : tags) {
        SCOPED_TRACE(tag.left(80).toStdString());
        // At every offset from a 64-byte boundary.
        for (int pad = 0; pad < 64; pad += 7) {
            const QByteArray bytes = "<root" + QByteArray(pad, ' ') + ">" + tag + tag + "<x>";
            const Read small = readWith(bytes, HTMLTag::kSpanSourceLimit);
            const Read large = readWith(bytes, 0);
            EXPECT_EQ(small.children, large.children);
            EXPECT_EQ(small.names, large.names);
            EXPECT_EQ(small.values, large.values);
            ASSERT_EQ(small.children.size(), 3);
        }
    }
}

// Records of a large source are whole without it and take changes like any other.
TEST(LargeSourceReading, RecordsOutliveTheSourceAndTakeChanges)
{
    auto root = std::make_unique<HTMLTag>();
    root->ParseDocumentBytes("<list n=\"1\"><item a=\"1\" b=\"Gr\xC3\xBC\xC3\x9F"
                             "e\"><item c='x\"'>",
                             0);
    const Ptr first = root->TagList(0);
    const Ptr second = root->TagList(1);
    root.reset();
    EXPECT_EQ(first->GetValue("B", ""), QStringLiteral("Grüße"));
    first->SetValue("a", "<changed>");
    first->RemoveAttribute("b");
    first->AddAttribute("d", "new");
    EXPECT_EQ(first->GetStream(), "<item a=\"%60changed%62\" d=\"new\">");
    EXPECT_EQ(second->GetStream(), "<item c='x\"'>");
}

// A document read from a large source routes its records and writes the same bytes.
TEST(LargeSourceReading, DocumentReadsAndWritesTheSame)
{
    const QByteArray body =
        "<document_properties label=\"0\" title=\"Big\"><printsettings font=\"Helvetica\">"
        "</document_properties><list lastrefnum=\"1002\">"
        "<listitem refnum=\"1001\" title=\"Grüße\" memo=\"a%13b\" created=\"2024-1-2\" "
        "completed=\"\" label=\"1001\" priority=\"1\" locpriority=\"1\">"
        "<listitem refnum=\"1002\" title=\"two\" memo=\"\" created=\"2024-1-3\" completed=\"\" "
        "label=\"0\" priority=\"2\" locpriority=\"2\"></list>"
        "<labels lastrefnum=\"1001\"><labelitem title=\"Home\" refnum=\"1001\" "
        "color=\"&h00BEBEFA\"></labels>";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeDocumentOwner owner;
    const auto read = [&](qsizetype limit) {
        auto doc = std::make_shared<TavlinPortableFormat>();
        doc->Owner = &owner;
        doc->setFile(dir.filePath("big.tavlin"));
        doc->ParseDocumentBytes(body, limit);
        return doc;
    };
    const auto small = read(HTMLTag::kSpanSourceLimit);
    const auto large = read(0);
    ASSERT_FALSE(small->documentBytes().isEmpty());
    EXPECT_TRUE(small->documentBytes().endsWith(body));
    EXPECT_EQ(large->documentBytes(), small->documentBytes());
    EXPECT_EQ(large->getTavlinItemCount(), 2);
    ASSERT_EQ(large->getLabelList().size(), 1);
    EXPECT_EQ(large->getTavlinList()->TagList(0)->GetValue("title", ""), QStringLiteral("Grüße"));
    EXPECT_EQ(large->TagCount(""), 1);
}

}
