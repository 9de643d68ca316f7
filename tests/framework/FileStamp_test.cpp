// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/FileStamp.h"

#include "TestKit.h"

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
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

namespace {

constexpr qint64 kSecond = 1'000'000'000;

timespec plus(const timespec& t, qint64 ns)
{
    const qint64 total = qint64(t.tv_sec) * kSecond + t.tv_nsec + ns;
    return timespec{time_t(total / kSecond), long(total % kSecond)};
}

}

// The times tell a later write only when the file last changed a tick (2 s, the coarsest file
// system's) or more before it was read: within the tick a rewrite may keep them, and the bytes
// are read to tell. The file's modification time is set and the moment of the read placed by the
// test; the later of the two times (modified, status changed) is the one that counts.
TEST(FileStampTimesTest, TheTimesTellOnlyAChangeATickOrMoreBeforeTheRead)
{
    struct Case {
        const char* name;
        // Whether the modification time is the later one (set ahead), else the status change.
        bool modifiedLater;
        qint64 agoNs;
        bool timesTell;
    };
    const Case cases[] = {
        {"modified at the read", true, 0, false},
        {"modified a second before", true, kSecond, false},
        {"modified just within the tick", true, 2 * kSecond - 1, false},
        {"modified a tick before", true, 2 * kSecond, true},
        {"modified a minute before", true, 60 * kSecond, true},
        {"changed at the read", false, 0, false},
        {"changed a second before", false, kSecond, false},
        {"changed just within the tick", false, 2 * kSecond - 1, false},
        {"changed a tick before", false, 2 * kSecond, true},
        {"changed a minute before", false, 60 * kSecond, true},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Errands.tavlin"));
    const QByteArray name = QFile::encodeName(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct RealClockAgain {
            ~RealClockAgain()
            {
                FileStamp::SetBytesComparedForTests({});
                FileStamp::SetClockForTests({});
            }
        } realClockAgain;
        ASSERT_TRUE(TestKit::writeBytes(path, kBefore));
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // An hour ahead of the status change, or an hour behind it.
        const timespec times[2] = {{0, UTIME_OMIT},
                                   plus(now, (c.modifiedLater ? 1 : -1) * 3600 * kSecond)};
        ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
        struct stat info {};
        ASSERT_EQ(::stat(name.constData(), &info), 0);
        const timespec read = plus(c.modifiedLater ? info.st_mtim : info.st_ctim, c.agoNs);
        FileStamp::SetClockForTests([read] { return read; });
        int compared = 0;
        FileStamp::SetBytesComparedForTests([&] { ++compared; });

        const FileStamp stamp = FileStamp::Of(path);
        EXPECT_EQ(stamp.TimesCanTell(), c.timesTell);
        // Without the bytes, only times that tell take the file for the same one.
        EXPECT_EQ(stamp.StillMatches(path), c.timesTell);
        // The bytes are read only where the times cannot tell, and then tell.
        compared = 0;
        const FileStamp withBytes = FileStamp::WithBytesOf(path);
        EXPECT_EQ(compared, c.timesTell ? 0 : 1);
        EXPECT_TRUE(withBytes.StillMatches(path));
    }
}
