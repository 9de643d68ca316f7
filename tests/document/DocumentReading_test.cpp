// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeDocumentOwner.h"
#include "common/TestKit.h"
#include "document/TavlinPortableFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Damaged and hostile files: records the program never looks at, files cut off partway, and
// files too large for the memory at hand.
namespace {

using Doc = TavlinPortableFormat;

QByteArray fileWith(const QByteArray& body)
{
    const QByteArray signature = "<tavlinportableformat version=\"1.0\">";
    return signature + QByteArray(128 - signature.size(), ' ') + body;
}

class DocumentReading : public ::testing::Test {
protected:
    std::shared_ptr<Doc> load(const QByteArray& bytes, bool* loaded = nullptr)
    {
        EXPECT_TRUE(TestKit::writeBytes(file(), bytes));
        auto doc = std::make_shared<Doc>();
        doc->Owner = &owner;
        const bool ok = doc->initWithFile(file());
        if (loaded)
            *loaded = ok;
        return doc;
    }
    QString file() const { return dir.filePath(QStringLiteral("list.tavlin")); }

    QTemporaryDir dir;
    FakeDocumentOwner owner;
};

const QByteArray kContainers = "<list lastrefnum=\"1001\"><listitem refnum=\"1001\" title=\"A\">"
                               "</list><labels lastrefnum=\"1000\">";

}

// Foreign records of every form are written back as they were before anybody asked for them,
// and as they are once they have been asked for (made into elements).
TEST_F(DocumentReading, ForeignRecordsAreWrittenTheSameAskedForOrNot)
{
    const QByteArray foreign[] = {
        "<x><x><x>",
        "<x></x><x a=\"1\"></x> between <y b='q\"uote'>",
        "<x  a=b   c = \"d\">< >\t<>",
        "<!-- a  comment  --><\xC3\xA9t\xC3\xA9 v=\"\xE2\x98\x95\">",
        "<x a=\"%34\" b=\"\"><p\nq=\"1\"><r s=\"t\" u>",
    };
    for (const QByteArray& records : foreign) {
        SCOPED_TRACE(records.toStdString());
        const QByteArray body = "<document_properties label=\"0\">" + records + kContainers;
        bool loaded = false;
        auto unread = load(fileWith(body), &loaded);
        ASSERT_TRUE(loaded);
        const QByteArray asRead = unread->documentBytes();

        auto asked = load(fileWith(body));
        const int count = asked->TagCount(QString());
        EXPECT_GT(count, 0);
        EXPECT_EQ(asked->documentBytes(), asRead);
        EXPECT_EQ(asked->getTavlinList()->TagCount(QString()), 1);
    }
}

TEST_F(DocumentReading, ForeignRecordsAreChildrenOfTheRootWhenAskedFor)
{
    auto doc = load(fileWith("<document_properties label=\"0\"><note a=\"1\"></note>"
                             "<list lastrefnum=\"1000\"><x><x b=\"2\"></list><y>"
                             "<labels lastrefnum=\"1000\">"));
    ASSERT_EQ(doc->TagCount(QString()), 4);
    EXPECT_EQ(doc->TagList(0)->GetValue(QStringLiteral("a"), QString()), "1");
    EXPECT_EQ(doc->TagList(2)->GetValue(QStringLiteral("b"), QString()), "2");
    EXPECT_EQ(doc->TagList(3)->GetTagName(), "y");
    // The very records: a change made through one is written.
    doc->TagList(1)->SetValue(QStringLiteral("c"), QStringLiteral("3"));
    doc->TagList(3)->MarkAsDeleted = true;
    EXPECT_TRUE(doc->documentBytes().contains(
        "<note a=\"1\"><x c=\"3\"><x b=\"2\"></document_properties>"));
}

struct CutCase {
    const char* name;
    QByteArray body;
    bool cut;
    QString unfinished; // the start of the record left out
    int items;
    int labels;
};

// A file that ends partway through a record loads what comes before it and says so.
TEST_F(DocumentReading, AFileCutInsideARecordSaysSoAndKeepsWhatCameBefore)
{
    const QByteArray whole = "<document_properties label=\"0\" title=\"T\">"
                             "<list lastrefnum=\"1002\">"
                             "<listitem refnum=\"1001\" title=\"One\" label=\"1001\">"
                             "<listitem refnum=\"1002\" title=\"Two\" label=\"0\">"
                             "</list><labels lastrefnum=\"1001\">"
                             "<labelitem title=\"L\" refnum=\"1001\" color=\"&h00BEBEFA\">"
                             "</labels>";
    const qsizetype second = whole.indexOf("<listitem refnum=\"1002\"");
    const qsizetype label = whole.indexOf("<labelitem");
    const CutCase cases[] = {
        {"whole", whole, false, QString(), 2, 1},
        {"cut after a record", whole.left(second), false, QString(), 1, 0},
        {"cut inside an item", whole.left(second + 30), true,
         QStringLiteral("<listitem refnum=\"1002\" title="), 1, 0},
        {"cut inside a label", whole.left(label + 20), true,
         QStringLiteral("<labelitem title=\"L\""), 2, 0},
        {"cut right after a \"<\"", whole.left(second + 1), true, QStringLiteral("<"), 1, 0},
        {"a long record cut", whole.left(second) + "<listitem title=\"" + QByteArray(5000, 'a'),
         true, QStringLiteral("<listitem title=\"") + QString(43, u'a') + QChar(0x2026), 1, 0},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool loaded = false;
        auto doc = load(fileWith(c.body), &loaded);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(doc->EndedInsideARecord(), c.cut);
        EXPECT_EQ(doc->UnfinishedRecord(), c.unfinished);
        EXPECT_EQ(doc->getTavlinItemCount(), c.items);
        EXPECT_EQ(doc->getLabelList().size(), c.labels);
        // Nothing is written until the window closes; then without the unfinished record.
        EXPECT_EQ(TestKit::readBytes(file()), fileWith(c.body));
        ASSERT_TRUE(doc->saveToFile());
        if (c.unfinished.size() > 1) {
            EXPECT_FALSE(TestKit::readBytes(file()).contains(c.unfinished.toUtf8()));
        }
    }
}

// Reading with little address space to spare, in a helper process: an allocation that fails
// there ends the helper unless the program deals with it.
namespace {

class ReadingUnderAMemoryLimit : public DocumentReading {
protected:
    // The helper's output; its exit status 0 expected.
    QString probe(const QStringList& arguments)
    {
        QProcess p;
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tavlin_load_probe"),
                arguments);
        EXPECT_TRUE(p.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const std::string said = out.toStdString() + p.readAllStandardError().toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << said;
        EXPECT_EQ(p.exitCode(), 0) << said;
        return out;
    }
};

}

// Records the program never looks at take a few bytes each, not an element each: five
// million of them (15 MB) load and save in far less than the 800 MB they used to need.
TEST_F(ReadingUnderAMemoryLimit, TinyForeignRecordsFitInLittleMemory)
{
    QByteArray body = "<document_properties label=\"0\"><list lastrefnum=\"1000\">";
    body += QByteArray("<x>").repeated(5000000);
    body += "</list><labels lastrefnum=\"1000\">";
    const QByteArray bytes = fileWith(body);
    ASSERT_TRUE(TestKit::writeBytes(file(), bytes));
    const QString out = probe({QStringLiteral("load"), file(), QStringLiteral("200")});
    EXPECT_EQ(out, "loaded\nsaved\n");
    // Foreign records are written inside the root, as always.
    const QByteArray saved =
        fileWith("<document_properties label=\"0\">" + QByteArray("<x>").repeated(5000000)
                 + "</document_properties><list lastrefnum=\"1000\">"
                   "<labels lastrefnum=\"1000\">");
    EXPECT_TRUE(TestKit::readBytes(file() + QStringLiteral(".saved")) == saved);
}

// A file that cannot fit is refused, and what was read of it is given back at once.
TEST_F(ReadingUnderAMemoryLimit, AFileTooLargeIsRefusedAndItsMemoryGivenBack)
{
    QByteArray body = "<document_properties label=\"0\"><list lastrefnum=\"1000\">";
    const int items = 400000;
    body.reserve(items * 120);
    for (int i = 0; i < items; ++i)
        body += "<listitem refnum=\"" + QByteArray::number(1001 + i)
            + "\" title=\"An item among many\" label=\"0\" memo=\"\" created=\"2010-3-7\" "
              "completed=\"\">";
    body += "</list><labels lastrefnum=\"1000\">";
    ASSERT_TRUE(TestKit::writeBytes(file(), fileWith(body)));
    const QString small = dir.filePath(QStringLiteral("small.tavlin"));
    ASSERT_TRUE(
        TestKit::writeBytes(small, fileWith("<document_properties label=\"0\">" + kContainers)));
    const QString out = probe({QStringLiteral("load"), file(), QStringLiteral("64"), small});
    EXPECT_EQ(out, "refused, out of memory\nsmall file loaded\n");
}

// An allocation that fails in any event handler reaches the application's handler instead of
// ending the program on the spot.
TEST_F(ReadingUnderAMemoryLimit, AnAllocationFailureInAnEventHandlerIsHandedOver)
{
    EXPECT_EQ(probe({QStringLiteral("event"), QStringLiteral("64")}), "handled\n");
}
