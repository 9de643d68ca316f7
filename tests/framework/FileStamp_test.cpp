// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/FileStamp.h"

#include "TestKit.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using TestKit::OutsideChange;

namespace {

struct Case {
    const char* name;
    OutsideChange change;
    // The file system's times never change, as where they are too coarse to tell a rewrite.
    bool coarseTimes;
    bool stillMatches;
};

const QByteArray kBefore = "The bytes as they were read.";
const QByteArray kOther = "The bytes another one wrote.";

class FileStampTest : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { FileStamp::SetCoarseTimesForTests(false); }
};

}

// A stamp taken as the file is read, with the bytes read noted, tells every change another
// program makes: by the file and its size and times, and where the times are too coarse to
// tell (a rewrite within their tick), by the bytes.
TEST_P(FileStampTest, TellsAChangeMadeSinceTheFileWasRead)
{
    const Case c = GetParam();
    FileStamp::SetCoarseTimesForTests(c.coarseTimes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Errands.tavlin"));
    ASSERT_TRUE(TestKit::writeBytes(path, kBefore));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    FileStamp stamp = FileStamp::OfOpenFile(file.handle());
    FileStamp::Hash hash;
    const QByteArray read = file.readAll();
    hash.Add(read.left(4));
    hash.Add(read.mid(4));
    stamp.NoteBytes(hash);
    file.close();
    ASSERT_TRUE(stamp.IsValid());
    EXPECT_TRUE(stamp.StillMatches(path)) << "as read";

    ASSERT_TRUE(TestKit::changeFile(path, c.change, kOther));
    EXPECT_EQ(stamp.StillMatches(path), c.stillMatches);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FileStampTest,
    ::testing::Values(Case{"Unchanged", OutsideChange::None, false, true},
                      Case{"RenameReplace", OutsideChange::RenameReplace, false, false},
                      Case{"SameSizeRewrite", OutsideChange::SameSizeRewrite, false, false},
                      Case{"Append", OutsideChange::Append, false, false},
                      Case{"Deleted", OutsideChange::Delete, false, false},
                      Case{"UnchangedCoarse", OutsideChange::None, true, true},
                      Case{"RenameReplaceCoarse", OutsideChange::RenameReplace, true, false},
                      Case{"SameSizeRewriteCoarse", OutsideChange::SameSizeRewrite, true, false},
                      Case{"AppendCoarse", OutsideChange::Append, true, false}),
    [](const ::testing::TestParamInfo<Case>& test) { return std::string(test.param.name); });

// Where the times cannot tell and no bytes were noted, the file is never taken for the same
// one; a stamp taken with the bytes is.
TEST(FileStampCoarseTest, WithoutTheBytesACoarseStampNeverMatches)
{
    const TestKit::CoarseFileTimes coarse;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a"));
    ASSERT_TRUE(TestKit::writeBytes(path, kBefore));
    const FileStamp stamp = FileStamp::Of(path);
    EXPECT_TRUE(stamp.SameFileAs(FileStamp::Of(path)));
    EXPECT_FALSE(stamp.StillMatches(path));
    EXPECT_TRUE(FileStamp::WithBytesOf(path).StillMatches(path));
}
