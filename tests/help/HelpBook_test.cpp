// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestKit.h"
#include "appkit/Pictures.h"
#include "help/HelpBook.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fixture that points the resources folder at an empty temporary folder, so each test writes its
// own help book there and nothing from a real install is read.
class HelpBookFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a valid temporary folder, bookPath() would name a path that cannot be written,
        // so the test stops here.
        ASSERT_TRUE(folder.isValid());
        Pictures::SetResourcesFolderOverride(folder.path());
        // The book text is kept once read, so forgetting it here makes every test start with
        // nothing loaded.
        HelpBook::ForgetForTesting();
    }
    void TearDown() override
    {
        // An empty override hands the resources folder back for later tests, and the kept book is
        // dropped again so it cannot leak into them.
        Pictures::SetResourcesFolderOverride(QString());
        HelpBook::ForgetForTesting();
    }
    QString bookPath() const { return QDir(folder.path()).filePath("helpbook.txt"); }

    QTemporaryDir folder;
};

TEST_F(HelpBookFile, IsReadOnceAndKeptForTheRun)
{
    ASSERT_TRUE(TestKit::writeBytes(bookPath(), "<book><topic title=\"One\" text=\"1\">"));
    EXPECT_EQ(helpbook(), "<book><topic title=\"One\" text=\"1\">");
    // A later change of the file is not seen before the next run.
    ASSERT_TRUE(TestKit::writeBytes(bookPath(), "<book>"));
    // Still the first text: the first helpbook() call kept it, and the second write is never read.
    EXPECT_EQ(helpbook(), "<book><topic title=\"One\" text=\"1\">");
}

TEST_F(HelpBookFile, MissingOrUnreadableBookIsEmptyAndNotTriedAgain)
{
    // No file yet, so the book is empty. That empty result is kept too, so the file written next
    // is not looked at.
    EXPECT_EQ(helpbook(), QString());
    ASSERT_TRUE(TestKit::writeBytes(bookPath(), "<book><topic title=\"Late\">"));
    EXPECT_EQ(helpbook(), QString());

    HelpBook::ForgetForTesting();
    QFile::remove(bookPath());
    // A folder with the book's name exists but cannot be read as a file, and the book is still
    // empty.
    ASSERT_TRUE(QDir(folder.path()).mkdir("helpbook.txt"));
    EXPECT_EQ(helpbook(), QString());

    HelpBook::ForgetForTesting();
    // A resources folder that does not exist also gives an empty book.
    Pictures::SetResourcesFolderOverride(QDir(folder.path()).filePath("no such folder"));
    EXPECT_EQ(helpbook(), QString());
}

TEST_F(HelpBookFile, OldMacRomanBookKeepsItsCharacters)
{
    // "Caf\x8E" is "Café" in Mac Roman; as UTF-8 it would be broken.
    ASSERT_TRUE(TestKit::writeBytes(bookPath(), "<book><topic title=\"Caf\x8E\">"));
    const QList<HTMLTag::Ptr> topics = HelpBook::Topics(helpbook());
    ASSERT_EQ(topics.size(), 1);
    EXPECT_EQ(HelpBook::TopicTitle(*topics[0]), QString::fromUtf8("Caf\xC3\xA9"));
}

TEST(HelpBookTopics, EveryOpeningTagAfterTheFirstIsATopicOnOneLevel)
{
    // Text between tags is skipped. Tag and attribute names match in any letter case (Topic,
    // TITLE). Closing tags are not topics, and a nested tag becomes a topic on the same level as
    // its parent, whatever its name.
    const QList<HTMLTag::Ptr> topics = HelpBook::Topics(
        "<helpbook version=\"1\"> text between tags <topic title=\"A\" text=\"a\">"
        "<Topic TITLE=\"B\"><inner title=\"C\" text=\"c\"></inner></Topic><x text=\"d\">");
    QStringList titles;
    for (const HTMLTag::Ptr& t : topics)
        titles << HelpBook::TopicTitle(*t);
    // The last tag has no title attribute, so it gives an empty title; the second has no text
    // attribute, so it gives empty text.
    EXPECT_EQ(titles, (QStringList{"A", "B", "C", ""}));
    EXPECT_EQ(HelpBook::TopicText(*topics[1]), QString());
    EXPECT_EQ(HelpBook::TopicText(*topics[3]), "d");

    // The first tag always belongs to the book, even when it carries a title and text, so a
    // one-tag book has no topics.
    EXPECT_TRUE(HelpBook::Topics("<helpbook title=\"Only\" text=\"x\">").isEmpty());
    EXPECT_TRUE(HelpBook::Topics(QString()).isEmpty());
    EXPECT_TRUE(HelpBook::Topics("no tags at all").isEmpty());
}

TEST(HelpBookTopics, EscapesAreDecodedAndCarriageReturnsBreakLines)
{
    const QList<HTMLTag::Ptr> topics = HelpBook::Topics(
        "<book><topic title=\"%34Quoted%34\" text=\"First%13Second%13%13Third %60b%62\">");
    ASSERT_EQ(topics.size(), 1);
    EXPECT_EQ(HelpBook::TopicTitle(*topics[0]), "\"Quoted\"");
    EXPECT_EQ(HelpBook::TopicText(*topics[0]), "First\nSecond\n\nThird <b>");
}

}
