// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TestKit.h"
#include "document/TavlinPortableFormat.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A load that is watched and may be stopped from another thread, and files that would not fit
// are refused before they are read whole.
namespace {

using Doc = TavlinPortableFormat;

QByteArray fileWith(const QByteArray& body)
{
    const QByteArray signature = "<tavlinportableformat version=\"1.0\">";
    return signature + QByteArray(128 - signature.size(), ' ') + body;
}

// A document whose root holds one value of the size given, and a few items.
QByteArray documentWithValue(qsizetype valueSize, int items = 3)
{
    QByteArray body = "<document_properties label=\"0\" note=\"" + QByteArray(valueSize, 'v')
        + "\"><list lastrefnum=\"1000\">";
    for (int i = 0; i < items; ++i)
        body += "<listitem refnum=\"" + QByteArray::number(1001 + i) + "\" title=\"Item\">";
    return fileWith(body + "</list><labels lastrefnum=\"1000\">");
}

class DocumentLoadControlTest : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("large.tavlin"));
        EXPECT_TRUE(TestKit::writeBytes(path, bytes));
        return path;
    }
    // Loads with small chunks and records the progress reported.
    bool load(Doc& doc, const QString& path)
    {
        doc.Load.ChunkSize = 4096;
        doc.Load.Progress = [this](qint64 read, qint64 total) {
            reads.push_back(read);
            totals.push_back(total);
        };
        return doc.initWithFile(path);
    }

    QTemporaryDir dir;
    std::vector<qint64> reads;
    std::vector<qint64> totals;
};

}

// A value larger than the limit is refused once the limit's worth of it has been read, never
// read whole; one at the limit loads.
TEST_F(DocumentLoadControlTest, AValueLargerThanTheLimitIsRefusedBeforeTheFileIsReadWhole)
{
    struct Case {
        qsizetype value;
        bool loads;
    };
    const Case cases[] = {{20000, true}, {40000, true}, {70000, false}, {400000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        reads.clear();
        const QByteArray bytes = documentWithValue(c.value);
        const QString path = write(bytes);
        Doc doc;
        doc.Load.LargestRecord = 64 * 1024;
        EXPECT_EQ(load(doc, path), c.loads);
        EXPECT_EQ(doc.LoadFoundRecordTooLarge(), !c.loads);
        EXPECT_EQ(doc.LoadRanOutOfMemory(), false);
        ASSERT_FALSE(reads.empty());
        if (c.loads) {
            EXPECT_EQ(reads.back(), bytes.size());
            EXPECT_EQ(doc.getTavlinItemCount(), 3);
        } else {
            // Stopped within a chunk of the limit.
            EXPECT_LE(reads.back(), 128 + 64 * 1024 + 4096 + 100);
            EXPECT_FALSE(doc.getTavlinList());
            EXPECT_TRUE(doc.Children().isEmpty());
        }
        EXPECT_EQ(TestKit::readBytes(path), bytes);
    }
}

// Records that would need more memory than there is are refused before anything past the
// header is read.
TEST_F(DocumentLoadControlTest, ADocumentLargerThanTheFreeMemoryIsRefusedUnread)
{
    const QByteArray bytes = documentWithValue(10000);
    const QString path = write(bytes);
    Doc doc;
    doc.Load.MemoryAvailable = 5000;
    EXPECT_FALSE(load(doc, path));
    EXPECT_TRUE(doc.LoadRanOutOfMemory());
    EXPECT_TRUE(doc.LoadNeededMoreMemory());
    EXPECT_FALSE(doc.LoadFoundRecordTooLarge());
    EXPECT_TRUE(reads.empty());
    EXPECT_FALSE(doc.getTavlinList());

    Doc enough;
    enough.Load.MemoryAvailable = 4 * bytes.size();
    EXPECT_TRUE(load(enough, path));
    EXPECT_FALSE(enough.LoadRanOutOfMemory());
}

// The progress counts every byte of the file, up to its size, in chunks.
TEST_F(DocumentLoadControlTest, ProgressCountsTheBytesReadUpToTheFileSize)
{
    const QByteArray bytes = documentWithValue(30000, 200);
    const QString path = write(bytes);
    Doc doc;
    ASSERT_TRUE(load(doc, path));
    ASSERT_GE(reads.size(), size_t(bytes.size() / 4096));
    EXPECT_TRUE(std::is_sorted(reads.begin(), reads.end()));
    EXPECT_EQ(reads.back(), bytes.size());
    for (qint64 total : totals)
        EXPECT_EQ(total, bytes.size());
    EXPECT_EQ(doc.getTavlinItemCount(), 200);
}

// A load stopped while it reads, or while it builds the records, keeps nothing.
TEST_F(DocumentLoadControlTest, AStoppedLoadKeepsNothing)
{
    const QByteArray bytes = documentWithValue(30000, 20000);
    const QString path = write(bytes);
    struct Case {
        const char* when;
        // Stop once this many bytes have been read.
        qint64 after;
    };
    const Case cases[] = {{"while reading", 8192}, {"while building", bytes.size()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        reads.clear();
        Doc doc;
        int asked = 0;
        doc.Load.Cancelled = [&] {
            ++asked;
            return !reads.empty() && reads.back() >= c.after;
        };
        EXPECT_FALSE(load(doc, path));
        EXPECT_TRUE(doc.LoadCancelled());
        EXPECT_FALSE(doc.LoadRanOutOfMemory());
        EXPECT_FALSE(doc.getTavlinList());
        EXPECT_EQ(doc.getTavlinItemCount(), 0);
        EXPECT_GT(asked, 1);
        EXPECT_LE(reads.back(), c.after + 4096);
    }
    EXPECT_EQ(TestKit::readBytes(path), bytes);
}
