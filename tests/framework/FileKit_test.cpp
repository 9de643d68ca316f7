// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/FileKit.h"

#include "TestKit.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/xattr.h>

using namespace Qt::StringLiterals;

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

// Valid UTF-8 sequences stay UTF-8 even when other bytes of the same text are not; only the
// bytes that belong to no valid sequence are read as Mac Roman.
TEST(FileKit, DecodesEachSequenceOnItsOwn)
{
    const std::pair<QByteArray, QString> cases[] = {
        {"caf\xC3\xA9 \x8E", u"caf\u00e9 \u00e9"_s},
        {"\xC3\xA9\xC3", u"\u00e9\u221a"_s},                 // cut short at the end
        {"\xE2\x80x", u"\u201a\u00c4x"_s},                   // cut short before a letter
        {"\xC0\xAF", u"\u00bf\u00d8"_s},                     // overlong form
        {"\xED\xA0\x80", u"\u00cc\u2020\u00c4"_s},           // surrogate
        {"\x8E\xEF\xBB\xBFx", u"\u00e9\ufeffx"_s},           // U+FEFF is a character here
        {"\xF0\x9F\x98\x80\xFF", u"\U0001F600\u02c7"_s},     // four bytes, then an odd one
        {"\xF4\x90\x80\x80", u"\u00d9\u00ea\u00c4\u00c4"_s}, // beyond U+10FFFF
        {"\xE2\x80\x9C\xD2ok\xD3\xE2\x80\x9D", u"\u201c\u201cok\u201d\u201d"_s},
        {"\xEF\xBB\xBF\xA5", u"\u2022"_s}, // byte order mark dropped
    };
    for (const auto& [bytes, expected] : cases) {
        const QString text = FileKit::DecodeFileText(bytes);
        EXPECT_EQ(text, expected) << bytes.toHex().toStdString();
        // What is decoded is written as UTF-8 and reads back the same.
        EXPECT_EQ(FileKit::DecodeFileText(FileKit::EncodeFileText(text)), text);
    }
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
    EXPECT_EQ(QFile::permissions(path)
                  & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther),
              QFile::ReadOwner | QFile::WriteOwner);
    if (TestKit::keepsExtendedAttributes(dir.path())) {
        EXPECT_EQ(FileKit::MacType(path), "TEXT");
        EXPECT_EQ(FileKit::MacCreator(path), "ttxt");
    }
}

QByteArray attr(const QString& path, const char* name)
{
    const QByteArray p = QFile::encodeName(path);
    QByteArray value(4096, '\0');
    const ssize_t n = ::getxattr(p.constData(), name, value.data(), size_t(value.size()));
    return n < 0 ? QByteArray("<none>") : value.left(n);
}

// A save replaces the file by a new one; every user attribute of the old one (tags a file
// manager set, for instance) moves to the new one, not only the Mac codes.
TEST(FileKit, AtomicWriteKeepsEveryUserAttribute)
{
    QTemporaryDir dir;
    if (!TestKit::keepsExtendedAttributes(dir.path()))
        GTEST_SKIP() << "this file system keeps no extended attributes";
    const QString path = dir.filePath("doc.tavlin");
    ASSERT_TRUE(TestKit::writeBytes(path, "old"));
    const std::pair<const char*, QByteArray> attributes[] = {
        {"user.xdg.tags", "work,urgent"},
        {"user.mac.type", "TEXT"},
        {"user.xdg.comment", QByteArray("binary\0and long ") + QByteArray(1000, 'x')},
        {"user.empty", QByteArray()},
    };
    const QByteArray p = QFile::encodeName(path);
    for (const auto& [name, value] : attributes)
        ASSERT_EQ(::setxattr(p.constData(), name, value.constData(), size_t(value.size()), 0), 0);

    ASSERT_TRUE(FileKit::WriteFileAtomically(path, "new", "TvPD", "Tvln"));
    EXPECT_EQ(TestKit::readBytes(path), "new");
    for (const auto& [name, value] : attributes)
        EXPECT_EQ(attr(path, name), value) << name;
    // The creator the file did not have is not added.
    EXPECT_EQ(attr(path, "user.mac.creator"), "<none>");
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
