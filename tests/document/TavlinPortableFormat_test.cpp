// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeDocumentOwner.h"
#include "common/TestKit.h"
#include "document/TavlinPortableFormat.h"
#include "document/TavlinPortableFormatKeys.h"
#include "framework/FileKit.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Doc = TavlinPortableFormat;

// The exact opening a saved file starts with; a fresh document reports it as its signature. A file
// with another version number in its place is refused. The string is 36 bytes long.
const QByteArray kSignature = "<tavlinportableformat version=\"1.0\">";

// Builds the 128-byte header every saved file begins with. Reading of the body always starts at
// byte 128, so padding the signature with spaces up to that size puts the body exactly where the
// reader looks.
QByteArray header()
{
    // 36 signature bytes plus 92 spaces give 128. The signature cases further down lean on this:
    // 92 leading spaces make it end at byte 127, and 93 push it one byte too far.
    return kSignature + QByteArray(128 - kSignature.size(), ' ');
}

// The whole file as the document writes it: the padded header, then the body, with nothing in
// between and nothing after. Saved files are compared against this byte for byte.
QByteArray fileWith(const QByteArray& body)
{
    return header() + body;
}

// The body initWithDefaults produces once a title is set. An empty list gets no closing tag, while
// the labels container does. Each colour is four hex pairs after "&h", the last three read as red,
// green, blue: BE is 190 and FA is 250, so the first label reads back as QColor(190, 190, 250).
const QByteArray kDefaultBody =
    "<document_properties label=\"0\" title=\"My Tavlin List\">"
    "<list lastrefnum=\"1000\">"
    "<labels lastrefnum=\"1002\">"
    "<labelitem title=\"Personal To-Do\" refnum=\"1001\" color=\"&h00BEBEFA\">"
    "<labelitem title=\"Shopping\" refnum=\"1002\" color=\"&h00BEFABE\">"
    "</labels>";

// Every test gets its own temporary folder, removed when the test ends, and a fake owner that
// records the calls the document makes to its window.
class DocumentFile : public ::testing::Test {
protected:
    // Every file a test makes lives in the temporary folder; "list.tavlin" is the name load() and
    // saveToFile() use unless a test asks for another.
    QString path(const QString& name = QStringLiteral("list.tavlin")) const
    {
        return dir.filePath(name);
    }

    // A document loaded from the given bytes, written to a file first.
    std::shared_ptr<Doc> load(const QByteArray& bytes, bool* loaded = nullptr,
                              const QString& name = QStringLiteral("list.tavlin"))
    {
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A failed write is still reported, and loading goes on.
        EXPECT_TRUE(TestKit::writeBytes(path(name), bytes));
        auto doc = std::make_shared<Doc>();
        // The owner must be set before loading. The labels made while reading take it as their
        // Target, and the "reload" call the tests look for goes to it.
        doc->Owner = &owner;
        // The document is returned even when loading fails, so tests can check what a refused file
        // leaves behind.
        const bool ok = doc->initWithFile(path(name));
        if (loaded)
            *loaded = ok;
        return doc;
    }

    // Removed with everything in it when the fixture is destroyed.
    QTemporaryDir dir;
    // Its calls list and its answer are read and set directly by the tests.
    FakeDocumentOwner owner;
};

// Before any init call, the root already carries its tag name, but the list and label containers
// do not exist yet.
TEST_F(DocumentFile, FreshDocumentIsEmpty)
{
    Doc doc;
    EXPECT_EQ(doc.GetTagName(), "document_properties");
    EXPECT_EQ(doc.AttributeCount(), 0);
    EXPECT_EQ(doc.TagCount(QString()), 0);
    EXPECT_EQ(doc.getTavlinList(), nullptr);
    EXPECT_EQ(doc.mLabelList, nullptr);
    EXPECT_TRUE(doc.getLabelList().isEmpty());
    EXPECT_TRUE(doc.isNewDocument());
    EXPECT_FALSE(doc.isChanged());
    EXPECT_EQ(doc.getDisplayName(), "Untitled");
    EXPECT_EQ(doc.documentSignature(), QString::fromLatin1(kSignature));
    // whitespace(n) gives n spaces; zero and negative counts both give an empty string.
    EXPECT_EQ(doc.whitespace(3), "   ");
    EXPECT_EQ(doc.whitespace(0), "");
    EXPECT_EQ(doc.whitespace(-2), "");
}

// A document filled with defaults and given a path can be saved. Only after that save does it stop
// counting as new and take its name from its title.
TEST_F(DocumentFile, DefaultDocumentIsWrittenByteForByte)
{
    Doc doc;
    doc.setFile(path(QStringLiteral("Tavlin Data.tavlin")));
    EXPECT_TRUE(doc.isNewDocument());
    doc.initWithDefaults();
    // The defaults carry no title (StartingContent finds none), so one is set here to match
    // kDefaultBody.
    doc.SetValue(QStringLiteral("title"), QStringLiteral("My Tavlin List"));
    ASSERT_TRUE(doc.saveToFile());
    EXPECT_EQ(TestKit::readBytes(path(QStringLiteral("Tavlin Data.tavlin"))),
              fileWith(kDefaultBody));
    EXPECT_FALSE(doc.isNewDocument());
    EXPECT_EQ(doc.getDisplayName(), "My Tavlin List");
}

TEST_F(DocumentFile, StartingContent)
{
    Doc doc;
    doc.Owner = &owner;
    // Filling runs with an owner set, so every label is tied to that owner.
    doc.initWithDefaults();
    // The root's label attribute starts at "0"; the fallback argument comes back only when the
    // attribute is missing, as with the title below.
    EXPECT_EQ(doc.GetValue(QStringLiteral("label"), QStringLiteral("x")), "0");
    EXPECT_EQ(doc.GetValue(QStringLiteral("title"), QStringLiteral("none")), "none");
    // The list holds no items yet, so its stream is the open tag alone.
    EXPECT_EQ(doc.getTavlinList()->GetStream(), "<list lastrefnum=\"1000\">");
    const auto& labels = doc.getLabelList();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->getText(), "Personal To-Do");
    EXPECT_EQ(labels[0]->getRefNum(), 1001);
    EXPECT_EQ(labels[0]->getColor(), QColor(190, 190, 250));
    EXPECT_EQ(labels[0]->Target, &owner);
    EXPECT_EQ(labels[1]->getText(), "Shopping");
    EXPECT_EQ(labels[1]->getRefNum(), 1002);
    EXPECT_EQ(labels[1]->getColor(), QColor(190, 250, 190));
    // A label item wraps the very tag held in the label container at the same index, not a copy of
    // it.
    EXPECT_EQ(labels[1]->getTag(), doc.mLabelList->TagList(1));
    // Filling a document asks nothing of its window.
    EXPECT_TRUE(owner.calls.isEmpty());
}

// One document body that must come out of a load and a save exactly as it went in.
struct RoundTripCase {
    const char* name;
    QByteArray body;
};

TEST_F(DocumentFile, LoadAndSaveGiveTheSameBytes)
{
    // The second case checks that %-codes and entities are kept as written. The third keeps
    // unknown records, a stray root close tag and a single-quoted value holding a double quote
    // inside the root. The fourth checks that multi-byte UTF-8 survives unchanged.
    const RoundTripCase cases[] = {
        {"default document", kDefaultBody},
        {"settings, items and escapes",
         "<document_properties label=\"1001\" title=\"Home\" completed=\"true\" "
         "BasicListWindow=\"44 12 420 560\" printfont=\"Helvetica\" printsizeoffset=\"2\" "
         "folded=\"false\" fillerlines=\"true\">"
         "<list lastrefnum=\"1003\">"
         "<listitem refnum=\"1001\" title=\"Buy milk\" label=\"1001\" memo=\"one%13two\" "
         "created=\"2010-3-7\" completed=\"\" priority=\"0\" locpriority=\"0\">"
         "<listitem refnum=\"1003\" title=\"Say %34hi%34 &amp; %60b%62\" label=\"0\" memo=\"\" "
         "created=\"2009-12-25\" completed=\"2010-1-2\" priority=\"1\">"
         "</list>"
         "<labels lastrefnum=\"1001\">"
         "<labelitem title=\"Home\" refnum=\"1001\" color=\"&h00BEBEFA\">"
         "</labels>"},
        {"foreign records stay inside the root",
         "<document_properties label=\"0\"><printer name='a\"b'><note text=\"x\">"
         "</document_properties><list lastrefnum=\"1000\"><labels lastrefnum=\"1000\">"},
        {"text beyond ASCII",
         "<document_properties label=\"0\" title=\"\xC4\x8C"
         "aj \xE2\x98\x95 f\xC3\xBCr\">"
         "<list lastrefnum=\"1001\"><listitem refnum=\"1001\" title=\"\xE6\x97\xA5\xE6\x9C\xAC\" "
         "label=\"0\" memo=\"\" created=\"2011-1-1\" completed=\"\"></list>"
         "<labels lastrefnum=\"1000\">"},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool loaded = false;
        // The same file name is reused each round, so every save overwrites the previous case's
        // file.
        auto doc = load(fileWith(c.body), &loaded);
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(doc->saveToFile());
        // Equal bytes show that nothing was reordered, re-escaped or reformatted.
        EXPECT_EQ(TestKit::readBytes(path()), fileWith(c.body));
    }
}

TEST_F(DocumentFile, LoadRoutesRecordsAndReloadsTheList)
{
    bool loaded = false;
    // The list, with its two items, and the labels container are taken out of the root's children.
    // Only the unknown "other" record stays among them.
    auto doc = load(fileWith("<document_properties label=\"1001\" title=\"T\">"
                             "<list lastrefnum=\"1002\"><listitem refnum=\"1001\" title=\"A\">"
                             "<listitem refnum=\"1002\" title=\"B\"></list><other a=\"1\">"
                             "<labels lastrefnum=\"1001\"><labelitem title=\"L\" refnum=\"1001\" "
                             "color=\"&h00BEBEFA\"></labels>"),
                    &loaded);
    ASSERT_TRUE(loaded);
    // A completed load calls the owner exactly once, with "reload".
    EXPECT_EQ(owner.calls, QStringList{QStringLiteral("reload")});
    EXPECT_EQ(doc->GetTagName(), "document_properties");
    EXPECT_EQ(doc->GetValue(QStringLiteral("title"), QString()), "T");
    // TagCount with an empty name counts every child of the root; here that is just "other".
    ASSERT_EQ(doc->TagCount(QString()), 1);
    EXPECT_EQ(doc->TagList(0)->GetTagName(), "other");
    EXPECT_EQ(doc->getTavlinList()->TagCount(QStringLiteral("listitem")), 2);
    EXPECT_EQ(doc->getTavlinList()->TagList(1)->GetValue(QStringLiteral("title"), QString()), "B");
    ASSERT_EQ(doc->getLabelList().size(), 1);
    // As with the defaults, each label item wraps the matching tag in the container.
    EXPECT_EQ(doc->getLabelList()[0]->getTag(), doc->mLabelList->TagList(0));
    EXPECT_EQ(doc->getLabelList()[0]->Target, &owner);
    EXPECT_EQ(doc->getDisplayName(), "T");
}

// The name shown follows a fixed order: a non-empty title, then the file name, then "Untitled".
TEST_F(DocumentFile, DisplayName)
{
    Doc doc;
    EXPECT_EQ(doc.getDisplayName(), "Untitled");
    doc.setFile(path(QStringLiteral("Groceries.tavlin")));
    EXPECT_EQ(doc.getDisplayName(), "Groceries.tavlin");
    // An empty title counts as none, so the file name is still shown.
    doc.SetValue(QStringLiteral("title"), QString());
    EXPECT_EQ(doc.getDisplayName(), "Groceries.tavlin");
    doc.SetValue(QStringLiteral("title"), QStringLiteral("Errands"));
    EXPECT_EQ(doc.getDisplayName(), "Errands");
}

// Whole file bytes, and whether a document must load from them.
struct SignatureCase {
    const char* name;
    QByteArray bytes;
    bool loads;
};

// The signature may stand anywhere in the first 128 bytes and in either case, as long as it ends
// by byte 127. A tag written into the header is ignored, since the body's title "Body" wins over
// the header's "Header".
TEST_F(DocumentFile, SignatureIsLookedForInTheFirst128Bytes)
{
    const QByteArray body = "<document_properties title=\"Body\"><list lastrefnum=\"1000\">"
                            "<labels lastrefnum=\"1000\">";
    // qMax keeps the padding count from going negative when the head is already longer than 128
    // bytes.
    const auto padded = [](const QByteArray& head) {
        return head + QByteArray(qMax<qsizetype>(0, 128 - head.size()), ' ');
    };
    const SignatureCase cases[] = {
        {"at offset 0", header() + body, true},
        {"at offset 5", padded("     " + kSignature) + body, true},
        {"in capitals", padded(kSignature.toUpper()) + body, true},
        {"ending at byte 127", padded(QByteArray(92, ' ') + kSignature) + body, true},
        {"after a tag in the header",
         padded(kSignature + "<document_properties title=\"Header\">") + body, true},
        {"ending past byte 127", QByteArray(93, ' ') + kSignature + body, false},
        {"other version", padded("<tavlinportableformat version=\"2.0\">") + body, false},
        {"no signature", padded("<document_properties>") + body, false},
        {"empty file", QByteArray(), false},
    };
    for (const SignatureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The owner's record is cleared so that each case checks only its own calls.
        owner.calls.clear();
        bool loaded = false;
        auto doc = load(c.bytes, &loaded);
        EXPECT_EQ(loaded, c.loads);
        // The path is remembered even when the file is refused.
        EXPECT_EQ(doc->getFile(), path());
        if (c.loads) {
            // Reading starts at byte 128, wherever the signature stood.
            EXPECT_EQ(doc->GetValue(QStringLiteral("title"), QString()), "Body");
            EXPECT_EQ(owner.calls, QStringList{QStringLiteral("reload")});
        } else {
            // A refused file leaves the root without attributes and the list missing, and the
            // owner is never told to reload.
            EXPECT_EQ(doc->AttributeCount(), 0);
            EXPECT_EQ(doc->getTavlinList(), nullptr);
            EXPECT_TRUE(owner.calls.isEmpty());
        }
    }
}

TEST_F(DocumentFile, MissingFileDoesNotLoad)
{
    Doc doc;
    // A missing file is refused, but its path is still kept.
    EXPECT_FALSE(doc.initWithFile(path(QStringLiteral("missing.tavlin"))));
    EXPECT_EQ(doc.getFile(), path(QStringLiteral("missing.tavlin")));
    // A save after a failed load does nothing: the missing file is not created.
    EXPECT_FALSE(doc.saveToFile());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing.tavlin"))));
    // A folder is refused as well.
    EXPECT_FALSE(doc.initWithFile(dir.path()));
}

// What is not a regular file is refused before anything is read from it: a named pipe would
// block the program, and a huge file of another kind would be read whole before its first
// bytes were looked at.
TEST_F(DocumentFile, OnlyRegularFilesWithTheSignatureAreRead)
{
    // The pipe is fed a valid document. A reader that opened it would find the signature, so a
    // refusal here comes from the file's type alone.
    const QString pipe = path(QStringLiteral("pipe.tavlin"));
    TestKit::FifoFeeder feeder(pipe, fileWith(kDefaultBody));
    ASSERT_TRUE(feeder.isValid());
    const QString folder = path(QStringLiteral("folder.tavlin"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString huge = path(QStringLiteral("huge.tavlin"));
    // Its first bytes are not the signature. The resize below makes it 2^41 bytes, 2 TiB.
    ASSERT_TRUE(TestKit::writeBytes(huge, "GIF89a"));
    // Sparse: takes no room on the disk, yet cannot be held in memory.
    const bool hugeMade = QFile::resize(huge, qint64(1) << 41);

    for (const QString& file : {pipe, folder, huge}) {
        // Skipped when the file system could not make the sparse file.
        if (file == huge && !hugeMade)
            continue;
        SCOPED_TRACE(file.toStdString());
        Doc doc;
        doc.Owner = &owner;
        EXPECT_FALSE(doc.initWithFile(file));
        // Nothing refused on loading may be saved over either.
        EXPECT_FALSE(doc.saveToFile());
    }
    // None of the three files reached the owner.
    EXPECT_TRUE(owner.calls.isEmpty());
    // The pipe was not replaced by a regular file, and the folder still stands.
    EXPECT_FALSE(QFileInfo(pipe).isFile());
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// A body that needs repair, the bytes a save must then write, and how many items and labels it
// ends up with.
struct RepairCase {
    const char* name;
    QByteArray body;
    QByteArray saved;
    int items;
    int labels;
};

TEST_F(DocumentFile, MissingOrLateContainersAreRepaired)
{
    // The rules the cases show: a missing list is put before the labels with counter 1000, and
    // missing labels go at the end with counter 1000. Stray items and labelitems move into their
    // containers, ahead of the ones already there and in file order. "</list>" appears only when
    // the list has items. A counter is not raised to cover the records moved in.
    const RepairCase cases[] = {
        {"no list",
         "<document_properties label=\"0\"><labels lastrefnum=\"1001\">"
         "<labelitem title=\"A\" refnum=\"1001\" color=\"&h00BEBEFA\"></labels>",
         "<document_properties label=\"0\"><list lastrefnum=\"1000\"><labels lastrefnum=\"1001\">"
         "<labelitem title=\"A\" refnum=\"1001\" color=\"&h00BEBEFA\"></labels>",
         0, 1},
        {"no labels",
         "<document_properties label=\"0\"><list lastrefnum=\"1001\">"
         "<listitem refnum=\"1001\" title=\"A\"></list>",
         "<document_properties label=\"0\"><list lastrefnum=\"1001\">"
         "<listitem refnum=\"1001\" title=\"A\"></list><labels lastrefnum=\"1000\">",
         1, 0},
        {"no container", "<document_properties label=\"0\">",
         "<document_properties label=\"0\"><list lastrefnum=\"1000\"><labels lastrefnum=\"1000\">",
         0, 0},
        {"nothing after the header", "",
         "<document_properties><list lastrefnum=\"1000\"><labels lastrefnum=\"1000\">", 0, 0},
        {"item before its list",
         "<document_properties label=\"0\"><listitem refnum=\"1001\" title=\"Early\">"
         "<list lastrefnum=\"1002\"><listitem refnum=\"1002\" title=\"Late\"></list>"
         "<labels lastrefnum=\"1000\">",
         "<document_properties label=\"0\"><list lastrefnum=\"1002\">"
         "<listitem refnum=\"1001\" title=\"Early\"><listitem refnum=\"1002\" title=\"Late\">"
         "</list><labels lastrefnum=\"1000\">",
         2, 0},
        {"items without a list",
         "<document_properties label=\"0\"><listitem refnum=\"1005\" title=\"Orphan\">"
         "<labels lastrefnum=\"1000\">",
         "<document_properties label=\"0\"><list lastrefnum=\"1000\">"
         "<listitem refnum=\"1005\" title=\"Orphan\"></list><labels lastrefnum=\"1000\">",
         1, 0},
        {"label before its container",
         "<document_properties label=\"0\"><list lastrefnum=\"1000\">"
         "<labelitem title=\"Early\" refnum=\"1001\" color=\"&h00BEBEFA\">"
         "<labels lastrefnum=\"1002\"><labelitem title=\"Late\" refnum=\"1002\" "
         "color=\"&h00BEFABE\"></labels>",
         "<document_properties label=\"0\"><list lastrefnum=\"1000\"><labels lastrefnum=\"1002\">"
         "<labelitem title=\"Early\" refnum=\"1001\" color=\"&h00BEBEFA\">"
         "<labelitem title=\"Late\" refnum=\"1002\" color=\"&h00BEFABE\"></labels>",
         0, 2},
        {"labels without a container",
         "<document_properties label=\"0\"><labelitem title=\"Lone\" refnum=\"1001\" "
         "color=\"&h00BEBEFA\"><list lastrefnum=\"1000\">",
         "<document_properties label=\"0\"><list lastrefnum=\"1000\"><labels lastrefnum=\"1000\">"
         "<labelitem title=\"Lone\" refnum=\"1001\" color=\"&h00BEBEFA\"></labels>",
         0, 1},
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.name);
        owner.calls.clear();
        bool loaded = false;
        // Each case is written to the same file, so every load starts from that case's bytes.
        auto doc = load(fileWith(c.body), &loaded);
        ASSERT_TRUE(loaded);
        ASSERT_NE(doc->getTavlinList(), nullptr);
        ASSERT_NE(doc->mLabelList, nullptr);
        EXPECT_EQ(doc->getTavlinItemCount(), c.items);
        EXPECT_EQ(doc->getLabelList().size(), c.labels);
        EXPECT_EQ(doc->mLabelList->TagCount(QString()), c.labels);
        // Repairing happens within the one load, with a single reload call.
        EXPECT_EQ(owner.calls, QStringList{QStringLiteral("reload")});
        ASSERT_TRUE(doc->saveToFile());
        EXPECT_EQ(TestKit::readBytes(path()), fileWith(c.saved));
        // The repaired file reads back to the same document.
        auto again = load(TestKit::readBytes(path()), &loaded);
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(again->saveToFile());
        EXPECT_EQ(TestKit::readBytes(path()), fileWith(c.saved));
    }
}

TEST_F(DocumentFile, OrphanItemsGetNumbersAboveTheirOwn)
{
    // The counter is 1000, but the moved item holds 1005. A new number is one above the higher of
    // the two, so 1006.
    auto doc = load(fileWith("<document_properties label=\"0\">"
                             "<listitem refnum=\"1005\" title=\"Orphan\">"));
    EXPECT_EQ(doc->createNewListItem(QStringLiteral("New"))
                  ->GetValue(QStringLiteral("refnum"), QString()),
              "1006");
}

TEST_F(DocumentFile, SecondContainerTakesTheFirstOnesPlace)
{
    bool loaded = false;
    // A second list and a second labels container each replace the first. The old list's item is
    // dropped along with its container.
    auto doc = load(fileWith("<document_properties label=\"0\">"
                             "<list lastrefnum=\"1001\"><listitem refnum=\"1001\" title=\"Old\">"
                             "</list><list lastrefnum=\"1002\">"
                             "<listitem refnum=\"1002\" title=\"New\"></list>"
                             "<labels lastrefnum=\"1001\"><labelitem title=\"A\" refnum=\"1001\">"
                             "</labels><labels lastrefnum=\"1002\">"
                             "<labelitem title=\"B\" refnum=\"1002\"></labels>"),
                    &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(doc->getTavlinItemCount(), 1);
    // The label list still holds two entries here, yet only the second container's labelitem is
    // saved below.
    EXPECT_EQ(doc->getLabelList().size(), 2);
    ASSERT_TRUE(doc->saveToFile());
    EXPECT_EQ(TestKit::readBytes(path()),
              fileWith("<document_properties label=\"0\"><list lastrefnum=\"1002\">"
                       "<listitem refnum=\"1002\" title=\"New\"></list>"
                       "<labels lastrefnum=\"1002\"><labelitem title=\"B\" refnum=\"1002\">"
                       "</labels>"));
}

// A signed file too short to reach byte 128 loads as an empty document, and its save fills in a
// bare root and default containers.
TEST_F(DocumentFile, ShortSignedFilesLoadEmpty)
{
    const QByteArray cases[] = {
        kSignature,
        kSignature + "<document_properties title=\"Lost\"><list>",
        kSignature + QByteArray(91, ' '),
        QByteArray(50, ' ') + kSignature.toUpper(),
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        bool loaded = false;
        auto doc = load(bytes, &loaded);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(doc->AttributeCount(), 0);
        EXPECT_EQ(doc->getTavlinItemCount(), 0);
        EXPECT_TRUE(doc->getLabelList().isEmpty());
        ASSERT_TRUE(doc->saveToFile());
        EXPECT_EQ(TestKit::readBytes(path()),
                  fileWith("<document_properties><list lastrefnum=\"1000\">"
                           "<labels lastrefnum=\"1000\">"));
    }
}

// A damaged file may begin with a close tag: what is saved from it reads back the same.
TEST_F(DocumentFile, ACloseTagFirstIsSavedSoThatItReadsBackTheSame)
{
    // The name each first record yields: leading slashes and whitespace are skipped and the name
    // runs up to the next space or ">". Quotes stay in the name, and only slashes leave it empty.
    const std::pair<QByteArray, const char*> cases[] = {
        {"</document_properties label=\"0\">", "document_properties"},
        {"<//u'o>", "u'o"},
        {"</\tx b=\"2\">", "x"},
        {"<///>", ""},
    };
    for (const auto& [first, name] : cases) {
        SCOPED_TRACE(first.toStdString());
        bool loaded = false;
        auto doc = load(fileWith(first + "<list lastrefnum=\"1000\"><labels lastrefnum=\"1000\">"),
                        &loaded);
        ASSERT_TRUE(loaded);
        // The record read as the root is never left as a close tag.
        EXPECT_FALSE(doc->isClose());
        EXPECT_EQ(doc->GetTagName(), QString::fromUtf8(name));
        const QString root = doc->GetStream();
        ASSERT_TRUE(doc->saveToFile());
        Doc back;
        // It is read back without an owner: only the root's stream is compared.
        ASSERT_TRUE(back.initWithFile(path()));
        EXPECT_EQ(back.GetStream(), root);
    }
}

TEST_F(DocumentFile, NewItems)
{
    // A fixed clock makes the created date predictable. It is written without zero padding:
    // 2011-1-31.
    const TestKit::FixedClock clock(QDateTime(QDate(2011, 1, 31), QTime(23, 59, 59)));
    Doc doc;
    doc.initWithDefaults();
    const HTMLTag::Ptr item = doc.createNewListItem(QStringLiteral("  Buy \"milk\" "));
    ASSERT_NE(item, nullptr);
    // The title keeps its outer spaces; each double quote becomes %34. Completed is empty, and the
    // label is copied from the root's "0".
    EXPECT_EQ(item->GetStream(),
              "<listitem refnum=\"1001\" title=\"  Buy %34milk%34 \" "
              "label=\"0\" memo=\"\" created=\"2011-1-31\" completed=\"\">");
    // The list was empty, so the new item is its first child, and the counter now stands at the
    // item's number.
    EXPECT_EQ(doc.getTavlinList()->TagList(0), item);
    EXPECT_EQ(doc.getTavlinList()->GetValue(QStringLiteral("lastrefnum"), QString()), "1001");

    // The item's label comes from the root's label attribute as it is at the time the item is
    // made.
    doc.SetValue(QStringLiteral("label"), QStringLiteral("1002"));
    EXPECT_EQ(
        doc.createNewListItem(QStringLiteral("B"))->GetValue(QStringLiteral("label"), QString()),
        "1002");
    EXPECT_EQ(doc.getTavlinList()->TagCount(QString()), 2);

    // Without a label on the root, new items get an empty one.
    doc.RemoveAttribute(QStringLiteral("label"));
    const HTMLTag::Ptr unlabelled = doc.createNewListItem(QStringLiteral("C"));
    // The label attribute is present but empty; the fallback "x" is not returned.
    EXPECT_TRUE(unlabelled->AttributeFound(QStringLiteral("label")));
    EXPECT_EQ(unlabelled->GetValue(QStringLiteral("label"), QStringLiteral("x")), "");

    // A document that was neither loaded nor filled makes no items.
    Doc empty;
    // Without a list or label container, both makers return null.
    EXPECT_EQ(empty.createNewListItem(QStringLiteral("X")), nullptr);
    EXPECT_EQ(empty.getNewLabelItem(), nullptr);
}

// A list as found in the file, and the number the next new item must get.
struct RefNumCase {
    const char* name;
    QByteArray list;
    const char* next;
};

TEST_F(DocumentFile, ReferenceNumbersNeverRepeat)
{
    // The next number is one above the larger of the counter and the highest refnum in the list,
    // and the counter is set to it. A counter that is missing or not a number counts as none, with
    // no floor at 1000: an item 12 gives 13, and an empty list gives 1.
    const RefNumCase cases[] = {
        {"new counter", "<list lastrefnum=\"1000\">", "1001"},
        {"counter ahead of the items",
         "<list lastrefnum=\"1010\"><listitem refnum=\"1001\"></list>", "1011"},
        {"counter behind the items",
         "<list lastrefnum=\"1001\"><listitem refnum=\"1007\"><listitem refnum=\"1003\"></list>",
         "1008"},
        {"no counter", "<list><listitem refnum=\"1004\"></list>", "1005"},
        {"unreadable counter", "<list lastrefnum=\"x\"><listitem refnum=\"12\"></list>", "13"},
        {"empty container without a counter", "<list>", "1"},
    };
    for (const RefNumCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool loaded = false;
        auto doc = load(
            fileWith("<document_properties label=\"0\">" + c.list + "<labels lastrefnum=\"1000\">"),
            &loaded);
        ASSERT_TRUE(loaded);
        const HTMLTag::Ptr item = doc->createNewListItem(QStringLiteral("n"));
        EXPECT_EQ(item->GetValue(QStringLiteral("refnum"), QString()), c.next);
        // The counter is advanced to the number just handed out.
        EXPECT_EQ(doc->getTavlinList()->GetValue(QStringLiteral("lastrefnum"), QString()), c.next);
    }
}

// Near the top of the 32-bit range the counter cannot grow: a new number is then the smallest
// free one above 1000, never one the container already holds.
TEST_F(DocumentFile, NumbersNearTheLimitAreNeverShared)
{
    // items and newLabels are the numbers expected from alternating item and label creation.
    struct Case {
        const char* name;
        QByteArray list;
        QByteArray labels;
        QList<int32_t> items;
        QList<int32_t> newLabels;
    };
    const QByteArray emptyList = "<list lastrefnum=\"1000\">";
    const QByteArray twoLabels =
        "<labels lastrefnum=\"1002\"><labelitem title=\"A\" refnum=\"1001\">"
        "<labelitem title=\"B\" refnum=\"1002\"></labels>";
    // Second case: item 2147483647 keeps the counter from growing, so the smallest free numbers
    // above 1000 are used, 1002 and then 1004, past the taken 1003. Fourth: the counter hands out
    // its last number, 2147483647, then falls back to 1001. Items and labels number separately.
    const Case cases[] = {
        {"counter beyond the range",
         "<list lastrefnum=\"9999999999\"><listitem refnum=\"1001\"><listitem refnum=\"1002\">"
         "</list>",
         twoLabels,
         {1003, 1004},
         {1003, 1004}},
        {"item at the limit",
         "<list lastrefnum=\"1003\"><listitem refnum=\"2147483647\"><listitem refnum=\"1001\">"
         "<listitem refnum=\"1003\"></list>",
         twoLabels,
         {1002, 1004},
         {1003, 1004}},
        {"label counter at the limit",
         emptyList,
         "<labels lastrefnum=\"2147483647\"><labelitem title=\"A\" refnum=\"1001\">"
         "<labelitem title=\"B\" refnum=\"1002\"></labels>",
         {1001, 1002},
         {1003, 1004}},
        {"one number left",
         "<list lastrefnum=\"2147483646\">",
         twoLabels,
         {2147483647, 1001},
         {1003, 1004}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool loaded = false;
        auto doc = load(fileWith("<document_properties label=\"0\">" + c.list + c.labels), &loaded);
        ASSERT_TRUE(loaded);
        QList<int32_t> items;
        QList<int32_t> labels;
        // An item and a label are made alternately, showing that neither numbering moves the
        // other.
        for (int i = 0; i < c.items.size(); ++i) {
            items.append(doc->createNewListItem(QStringLiteral("n"))
                             ->GetValue(QStringLiteral("refnum"), QString())
                             .toInt());
            labels.append(doc->getNewLabelItem()->getRefNum());
        }
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(labels, c.newLabels);
    }
}

// Two labels with one number would share their items: deleting one would delete the other's.
TEST_F(DocumentFile, LabelsMadeAtTheLimitKeepTheirItemsApart)
{
    bool loaded = false;
    auto doc = load(fileWith("<document_properties label=\"0\"><list lastrefnum=\"1000\">"
                             "<labels lastrefnum=\"2147483647\">"),
                    &loaded);
    ASSERT_TRUE(loaded);
    const LabelListItem::Ptr first = doc->getNewLabelItem();
    const LabelListItem::Ptr second = doc->getNewLabelItem();
    ASSERT_NE(first->getRefNum(), second->getRefNum());
    // The new item is made under the second label's number.
    doc->SetValue(QStringLiteral("label"), QString::number(second->getRefNum()));
    const HTMLTag::Ptr kept = doc->createNewListItem(QStringLiteral("kept"));
    // The fake owner is told to answer that items go with a removed label.
    owner.answer = DocumentOwner::RemoveLabelRemoveItems;
    EXPECT_TRUE(doc->deleteLabelItem(first));
    // The item under the second label survives the first label's deletion.
    EXPECT_FALSE(kept->MarkAsDeleted);
    // The fake owner records no "ask 1" call during the deletion.
    EXPECT_FALSE(owner.calls.contains(QStringLiteral("ask 1")));
}

TEST_F(DocumentFile, DeletedItemsKeepTheirNumbers)
{
    Doc doc;
    doc.initWithDefaults();
    HTMLTag::Ptr last;
    for (int i = 0; i < 5; ++i)
        last = doc.createNewListItem(QStringLiteral("item"));
    EXPECT_EQ(last->GetValue(QStringLiteral("refnum"), QString()), "1005");
    // A deleted item still holds its number: the next one is 1006, not 1005.
    last->MarkAsDeleted = true;
    EXPECT_EQ(doc.createNewListItem(QStringLiteral("next"))
                  ->GetValue(QStringLiteral("refnum"), QString()),
              "1006");
    // Label numbers run on from the defaults' label counter, 1002, so the next label is 1003.
    EXPECT_EQ(doc.getNewLabelItem()->getRefNum(), 1003);
}

TEST_F(DocumentFile, LabelNumbersSkipNumbersInUse)
{
    // The counter says 1001, but the label holds 1009, so the new label gets 1010.
    auto doc = load(fileWith("<document_properties label=\"0\"><list lastrefnum=\"1000\">"
                             "<labels lastrefnum=\"1001\"><labelitem title=\"A\" refnum=\"1009\">"
                             "</labels>"));
    EXPECT_EQ(doc->getNewLabelItem()->getRefNum(), 1010);
}

TEST_F(DocumentFile, DeletedRecordsLeaveTheFile)
{
    Doc doc;
    doc.setFile(path());
    doc.initWithDefaults();
    const HTMLTag::Ptr a = doc.createNewListItem(QStringLiteral("A"));
    const HTMLTag::Ptr b = doc.createNewListItem(QStringLiteral("B"));
    a->MarkAsDeleted = true;
    b->MarkAsDeleted = true;
    // The default first label, refnum 1001, is marked deleted through its tag.
    doc.mLabelList->TagList(0)->MarkAsDeleted = true;
    ASSERT_TRUE(doc.saveToFile());
    // Deleted records are left out of the file while the counters keep their values. "</list>" is
    // still written although both items are deleted.
    EXPECT_EQ(TestKit::readBytes(path()),
              fileWith("<document_properties label=\"0\"><list lastrefnum=\"1002\"></list>"
                       "<labels lastrefnum=\"1002\">"
                       "<labelitem title=\"Shopping\" refnum=\"1002\" color=\"&h00BEFABE\">"
                       "</labels>"));
}

// The document keeps no record of changes: its change flag stays down through loading,
// editing, deleting and saving.
TEST_F(DocumentFile, ChangeFlagStaysDown)
{
    const auto doc = load(fileWith(kDefaultBody));
    ASSERT_NE(doc->getTavlinList(), nullptr);
    EXPECT_FALSE(doc->isChanged());
    const HTMLTag::Ptr item = doc->createNewListItem(QStringLiteral("A"));
    item->SetValue(QStringLiteral("memo"), QStringLiteral("changed"));
    doc->SetValue(QStringLiteral("title"), QStringLiteral("Other"));
    doc->getNewLabelItem();
    item->MarkAsDeleted = true;
    // Editing, deleting and adding records leave the flag down.
    EXPECT_FALSE(doc->isChanged());
    ASSERT_TRUE(doc->saveToFile());
    // A save leaves it down too.
    EXPECT_FALSE(doc->isChanged());
}

TEST_F(DocumentFile, TextIsWrittenAsUtf8AndOldBytesReadAsMacRoman)
{
    struct Case {
        QByteArray title;
        const char* shown;
        QByteArray saved;
    };
    // 0x8A is "ä" in Mac Roman and not valid UTF-8; valid UTF-8 beside it stays UTF-8.
    const Case cases[] = {
        {"B\x8Ar", "B\xC3\xA4r", "B\xC3\xA4r"},
        {"caf\xC3\xA9 B\x8Ar", "caf\xC3\xA9 B\xC3\xA4r", "caf\xC3\xA9 B\xC3\xA4r"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        bool loaded = false;
        auto doc = load(fileWith("<document_properties label=\"0\" title=\"" + c.title
                                 + "\">"
                                   "<list lastrefnum=\"1000\"><labels lastrefnum=\"1000\">"),
                        &loaded);
        ASSERT_TRUE(loaded);
        // The display name shows the decoded text.
        EXPECT_EQ(doc->getDisplayName(), QString::fromUtf8(c.shown));
        ASSERT_TRUE(doc->saveToFile());
        // The save writes UTF-8, so the Mac Roman byte becomes the two-byte UTF-8 form of the same
        // letter.
        EXPECT_EQ(TestKit::readBytes(path()),
                  fileWith("<document_properties label=\"0\" title=\"" + c.saved
                           + "\">"
                             "<list lastrefnum=\"1000\"><labels lastrefnum=\"1000\">"));
    }
}

TEST_F(DocumentFile, MacCodesOfNewAndExistingFiles)
{
    // The Mac type and creator codes are kept in extended attributes, so the test cannot run
    // without them.
    if (!TestKit::keepsExtendedAttributes(dir.path()))
        GTEST_SKIP() << "this file system keeps no extended attributes";
    Doc doc;
    doc.setFile(path(QStringLiteral("new.tavlin")));
    doc.initWithDefaults();
    ASSERT_TRUE(doc.saveToFile());
    // A file the document creates gets the type "TvPD" and the creator "Tvln".
    EXPECT_EQ(FileKit::MacType(path(QStringLiteral("new.tavlin"))), "TvPD");
    EXPECT_EQ(FileKit::MacCreator(path(QStringLiteral("new.tavlin"))), "Tvln");

    // An existing file keeps what it had, also nothing at all.
    const QString other = path(QStringLiteral("other.tavlin"));
    ASSERT_TRUE(TestKit::writeBytes(other, fileWith(kDefaultBody)));
    FileKit::SetMacCodes(other, QStringLiteral("TEXT"), QStringLiteral("ttxt"));
    const QString bare = path(QStringLiteral("bare.tavlin"));
    ASSERT_TRUE(TestKit::writeBytes(bare, fileWith(kDefaultBody)));
    for (const QString& file : {other, bare}) {
        bool loaded = false;
        // Loading under the file's own name makes the save go over that same file.
        auto existing = load(TestKit::readBytes(file), &loaded, QFileInfo(file).fileName());
        ASSERT_TRUE(loaded);
        // A change is made before saving, so there is something to write.
        existing->createNewListItem(QStringLiteral("changed"));
        ASSERT_TRUE(existing->saveToFile());
    }
    EXPECT_EQ(FileKit::MacType(other), "TEXT");
    EXPECT_EQ(FileKit::MacCreator(other), "ttxt");
    // The file that had no codes still has none after the save.
    EXPECT_EQ(FileKit::MacType(bare), "");
    EXPECT_EQ(FileKit::MacCreator(bare), "");
}

TEST_F(DocumentFile, SavingKeepsPermissions)
{
    bool loaded = false;
    auto doc = load(fileWith(kDefaultBody), &loaded);
    ASSERT_TRUE(loaded);
    const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    // Owner read and write plus group read, set after loading and before the save.
    ASSERT_TRUE(QFile::setPermissions(path(), perms));
    ASSERT_TRUE(doc->saveToFile());
    // Owner, group and others; the "user" bits only mirror the owner's for us.
    const QFileDevice::Permissions mask(0x7077);
    EXPECT_EQ(QFile::permissions(path()) & mask, perms);
}

TEST_F(DocumentFile, SaveThatCannotWriteFails)
{
    ASSERT_TRUE(TestKit::writeBytes(path(QStringLiteral("plain")), "not a folder"));
    // Paths that cannot be written: under a regular file, under a missing folder, and the folder
    // itself.
    const QString unwritable[] = {
        path(QStringLiteral("plain/list.tavlin")),
        path(QStringLiteral("missing/list.tavlin")),
        dir.path(),
    };
    for (const QString& file : unwritable) {
        SCOPED_TRACE(file.toStdString());
        Doc doc;
        doc.setFile(file);
        doc.initWithDefaults();
        EXPECT_FALSE(doc.saveToFile());
    }
    // None of the three failures touched or created anything.
    EXPECT_EQ(TestKit::readBytes(path(QStringLiteral("plain"))), "not a folder");
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing"))));
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());

    Doc unnamed;
    unnamed.initWithDefaults();
    // A document with no file set refuses to save.
    EXPECT_FALSE(unnamed.saveToFile());
}

TEST_F(DocumentFile, FailedWriteLeavesTheOldFile)
{
    bool loaded = false;
    auto doc = load(fileWith(kDefaultBody), &loaded);
    ASSERT_TRUE(loaded);
    // 200 items push the saved file well past the 1024-byte limit set below.
    for (int i = 0; i < 200; ++i)
        doc->createNewListItem(QStringLiteral("an item long enough to fill the file"));

    // Writes past a small file size limit fail (also for root, which permissions do not stop).
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, a write over the limit fails with an error instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = doc->saveToFile();
    // The limit and the handler are restored before any check, so a failing check cannot leave
    // them in place.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    // The old file keeps its bytes, and no other file is left in the folder.
    EXPECT_EQ(TestKit::readBytes(path()), fileWith(kDefaultBody));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("list.tavlin")});
    // Root passes permission checks, so this part runs only for other users.
    if (getuid() != 0) {
        // Without root, a folder without write permission stops the write too.
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        EXPECT_FALSE(doc->saveToFile());
        // Write permission is given back so the temporary folder can be removed.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(TestKit::readBytes(path()), fileWith(kDefaultBody));
    }
}

TEST_F(DocumentFile, DocumentThatDidNotLoadIsNeverWritten)
{
    const QByteArray notOurs = "Dear diary, today I wrote a file that is not a to-do list.";
    bool loaded = true;
    // loaded starts true so that only the load can turn it false.
    auto doc = load(notOurs, &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(doc->saveToFile());
    // Even after changes made through the root record.
    doc->SetValue(QStringLiteral("title"), QStringLiteral("changed"));
    EXPECT_FALSE(doc->saveToFile());
    // The file that was not a document keeps every byte.
    EXPECT_EQ(TestKit::readBytes(path()), notOurs);
}

}

// A file that another program appends to while it is read, or after, is not the file the
// document was read from: the save over it is refused and the other program's bytes stay.
TEST(TavlinPortableFormatTest, AFileAppendedToDuringOrAfterTheReadIsNotWrittenOver)
{
    // The same checks run with the append made from inside the read and after it.
    for (const bool duringRead : {true, false}) {
        SCOPED_TRACE(duringRead ? "during the read" : "after the read");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.tavlin"));
        // 200 items make the file span several 4096-byte chunks, so Progress is called before the
        // read is done.
        QByteArray body = kDefaultBody;
        for (int i = 0; i < 200; ++i)
            body += "<listitem title=\"Item\" refnum=\"" + QByteArray::number(2000 + i) + "\">";
        ASSERT_TRUE(TestKit::writeBytes(path, fileWith(body)));
        Doc doc;
        doc.Load.ChunkSize = 4096;
        bool appended = false;
        const QByteArray more = "<listitem title=\"Appended\" refnum=\"5000\">";
        if (duringRead) {
            // Appends once, on the first progress call, while the file is still being read.
            doc.Load.Progress = [&](qint64, qint64) {
                if (!appended)
                    appended = TestKit::changeFile(path, TestKit::OutsideChange::Append, more);
            };
        }
        // The load itself succeeds either way; only the later write is refused.
        ASSERT_TRUE(doc.initWithFile(path));
        if (!duringRead)
            appended = TestKit::changeFile(path, TestKit::OutsideChange::Append, more);
        ASSERT_TRUE(appended);
        // The bytes the other program left, kept to show the refused save leaves them untouched.
        const QByteArray other = TestKit::readBytes(path);

        // The file no longer matches the stamp the document took while reading.
        EXPECT_FALSE(doc.fileUnchangedOnDisk());
        bool changedOnDisk = false;
        // A refused write returns a negative size and sets changedOnDisk.
        EXPECT_LT(doc.writeOverUnchangedFile(changedOnDisk), 0);
        EXPECT_TRUE(changedOnDisk);
        EXPECT_EQ(TestKit::readBytes(path), other);
    }
}

// A file nobody changed is written over; the document then stands for the file it wrote.
TEST(TavlinPortableFormatTest, AnUnchangedFileIsWrittenOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.tavlin"));
    ASSERT_TRUE(TestKit::writeBytes(path, fileWith(kDefaultBody)));
    Doc doc;
    ASSERT_TRUE(doc.initWithFile(path));
    // Straight after loading, the file matches its stamp.
    EXPECT_TRUE(doc.fileUnchangedOnDisk());
    doc.createNewListItem(QStringLiteral("New"));
    bool changedOnDisk = true;
    // Returns the size written; changedOnDisk is cleared because the file matched.
    const qsizetype size = doc.writeOverUnchangedFile(changedOnDisk);
    EXPECT_GT(size, 0);
    EXPECT_FALSE(changedOnDisk);
    EXPECT_TRUE(TestKit::readBytes(path).contains("title=\"New\""));
    // Once the written file is stamped, the document matches it again.
    doc.takeFileStamp();
    EXPECT_TRUE(doc.fileUnchangedOnDisk());
}

namespace {

// One way another program changes the file, and whether the file system's times are treated as
// unable to show it.
struct RenameCase {
    const char* name;
    TestKit::OutsideChange change;
    // The file system's times never change: only the bytes tell.
    bool coarseTimes;
};

// The test hooks of a save and of a file's stamp, taken back however the test ends.
struct SaveHooks {
    // The hooks are put back on every exit path, including a failed ASSERT, so later tests see a
    // normal save.
    ~SaveHooks()
    {
        FileKit::SetBeforeReplaceForTests(nullptr);
        FileStamp::SetBytesComparedForTests(nullptr);
        FileStamp::SetCoarseTimesForTests(false);
    }
};

// Every parameterised case holds its own SaveHooks.
class ChangedWhileRenamingTest : public ::testing::TestWithParam<RenameCase> {
protected:
    SaveHooks hooks;
};

}

// Another program that changes the file after the new one is on the disk, just before it
// would take the file's place, is seen: the file stays as that program left it, no temporary
// file is left, and the save says the file changed.
TEST_P(ChangedWhileRenamingTest, AChangeAfterTheSyncIsNotWrittenOver)
{
    const RenameCase c = GetParam();
    // In the coarse cases, only comparing the bytes can find the change.
    FileStamp::SetCoarseTimesForTests(c.coarseTimes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.tavlin"));
    ASSERT_TRUE(TestKit::writeBytes(path, fileWith(kDefaultBody)));
    Doc doc;
    ASSERT_TRUE(doc.initWithFile(path));
    doc.createNewListItem(QStringLiteral("Written at close"));
    // Both titles are 14 characters long, so the changed file keeps its size; the same-size
    // rewrite case depends on that.
    const QByteArray other = fileWith(kDefaultBody).replace("My Tavlin List", "Their Own List");
    int calls = 0;
    bool changed = false;
    // Runs just before the written file would take the old one's place; it changes the file at
    // that moment.
    FileKit::SetBeforeReplaceForTests([&](const QString& file) {
        ++calls;
        EXPECT_EQ(file, path);
        changed = TestKit::changeFile(path, c.change, other);
    });

    bool changedOnDisk = false;
    EXPECT_LT(doc.writeOverUnchangedFile(changedOnDisk), 0);
    // The save reached the replace step exactly once.
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(changed);
    EXPECT_TRUE(changedOnDisk);
    EXPECT_FALSE(TestKit::readBytes(path).contains("Written at close"));
    // Hidden files are listed too, so a leftover temporary file would be seen.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("a.tavlin")});
}

// Each case is named after its name field; the append change runs only with ordinary times.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedWhileRenamingTest,
    ::testing::Values(
        RenameCase{"RenameReplace", TestKit::OutsideChange::RenameReplace, false},
        RenameCase{"SameSizeRewrite", TestKit::OutsideChange::SameSizeRewrite, false},
        RenameCase{"Append", TestKit::OutsideChange::Append, false},
        RenameCase{"RenameReplaceCoarse", TestKit::OutsideChange::RenameReplace, true},
        RenameCase{"SameSizeRewriteCoarse", TestKit::OutsideChange::SameSizeRewrite, true}),
    [](const ::testing::TestParamInfo<RenameCase>& test) { return std::string(test.param.name); });

// Where the times cannot tell, the bytes are hashed as they are read, never read again for it;
// the save over the file compares them once, after its new file is on the disk, and goes on.
TEST(TavlinPortableFormatTest, AFileWhoseTimesCannotTellIsComparedOnceAfterTheSync)
{
    // Restores the hooks when the test ends, like the fixture above.
    const SaveHooks hooks;
    FileStamp::SetCoarseTimesForTests(true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.tavlin"));
    ASSERT_TRUE(TestKit::writeBytes(path, fileWith(kDefaultBody)));
    QStringList steps;
    // Records each time the file's bytes are compared with the hash taken while reading.
    FileStamp::SetBytesComparedForTests([&] { steps.append(QStringLiteral("compared")); });
    FileKit::SetBeforeReplaceForTests(
        [&](const QString&) { steps.append(QStringLiteral("synced")); });

    Doc doc;
    ASSERT_TRUE(doc.initWithFile(path));
    // Reading compares nothing and reaches no replace step.
    EXPECT_EQ(steps, QStringList()) << "read";
    bool changedOnDisk = true;
    EXPECT_GT(doc.writeOverUnchangedFile(changedOnDisk), 0);
    EXPECT_FALSE(changedOnDisk);
    // Exactly one comparison, made after the new file is written and synced, and the save then
    // goes on.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("synced"), QStringLiteral("compared")}));
}
