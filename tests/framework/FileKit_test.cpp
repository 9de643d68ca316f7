#include "framework/FileKit.h"

#include "TestKit.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FileKit, DecodesUtf8AndFallsBackToMacRomanWithoutLosingBytes)
{
    EXPECT_EQ(FileKit::DecodeFileText("plain"), "plain");
    EXPECT_EQ(FileKit::DecodeFileText("\xE2\x80\x9Cok\xE2\x80\x9D"), QString::fromUtf8("“ok”"));
    // Not valid UTF-8: every byte maps to one character, and writing it back as UTF-8 then
    // reading again gives the same text.
    const QByteArray roman("Caf\x8E \xA5 \xC9 \xF0 \xFF");
    const QString text = FileKit::DecodeFileText(roman);
    EXPECT_EQ(text, QString::fromUtf8("Café • … \uF8FF ˇ"));
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    EXPECT_EQ(FileKit::DecodeFileText(FileKit::EncodeFileText(text)), text);
}

TEST(FileKit, AtomicWriteReplacesContentAndKeepsPermissionsAndCodes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.tavlin");
    ASSERT_TRUE(FileKit::WriteFileAtomically(path, "first", "TvPD", "Tvln"));
    if (TestKit::keepsExtendedAttributes(dir.path())) {
        EXPECT_EQ(FileKit::MacType(path), "TvPD");
        EXPECT_EQ(FileKit::MacCreator(path), "Tvln");
        FileKit::SetMacCodes(path, "TEXT", "ttxt");
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    ASSERT_TRUE(FileKit::WriteFileAtomically(path, "second, longer", "TvPD", "Tvln"));
    EXPECT_EQ(TestKit::readBytes(path), "second, longer");
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                          QFile::ReadOther),
              QFile::ReadOwner | QFile::WriteOwner);
    if (TestKit::keepsExtendedAttributes(dir.path())) {
        EXPECT_EQ(FileKit::MacType(path), "TEXT");
        EXPECT_EQ(FileKit::MacCreator(path), "ttxt");
    }
}

TEST(FileKit, FailedWriteReportsFalseAndLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath("file");
    ASSERT_TRUE(TestKit::writeBytes(blocker, "keep"));
    const QString cases[] = {dir.filePath("missing/doc"), blocker + "/doc", QString()};
    for (const QString& path : cases)
        EXPECT_FALSE(FileKit::WriteFileAtomically(path, "data", "TvPD")) << path;
    EXPECT_EQ(TestKit::readBytes(blocker), "keep");
}

}
