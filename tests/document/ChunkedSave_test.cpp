// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TestKit.h"
#include "document/StreamOut.h"
#include "document/TavlinPortableFormat.h"
#include "framework/FileKit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

const QByteArray kSignature = "<tavlinportableformat version=\"1.0\">";

QByteArray fileWith(const QByteArray& body)
{
    return kSignature + QByteArray(128 - kSignature.size(), ' ') + body;
}

QByteArray items(int count, const QByteArray& extra = QByteArray())
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        out += "<listitem refnum=\"" + QByteArray::number(1001 + i) + "\" title=\"Item "
            + QByteArray::number(i)
            + " caf\xC3\xA9 \xE2\x9C\x93\" label=\"1001\" memo=\"Line%13two %34q%34\" "
              "created=\"2010-3-7\" completed=\"\" priority=\""
            + QByteArray::number(i % 7) + "\"" + extra + ">";
    }
    return out;
}

QByteArray body(const QByteArray& root, const QByteArray& list)
{
    return root + "<list lastrefnum=\"9000\">" + list
        + "</list><labels lastrefnum=\"1001\"><labelitem title=\"Shopping\" refnum=\"1001\" "
          "color=\"&h00BEFABE\"></labels>";
}

const QByteArray kRoot = "<document_properties label=\"0\" title=\"Many\">";

struct Case {
    const char* name;
    QByteArray file;
    // Changes made after loading.
    std::function<void(TavlinPortableFormat&)> change;
};

std::vector<Case> cases()
{
    const QByteArray bigValue = QByteArray("long text ").repeated(20000);
    return {
        {"new document", QByteArray(), nullptr},
        {"items as written", fileWith(body(kRoot, items(3000))), nullptr},
        {"foreign records",
         fileWith(body(
             "<document_properties label=\"0\"><note a=\"1\"><x c='3'><x  b=\"2\"><!-- a  b -->"
             "</x><y>text</y>",
             items(20))),
         nullptr},
        {"tags not as written",
         fileWith(
             body(kRoot,
                  "<listitem title='It\"s' refnum=\"1001\"><listitem  refnum=\"1002\">"
                  "<listitem refnum=1003 title=\"x\"><listitem t\xC3\xAFtle=\"x\" refnum=\"1004\">"
                  "<listitem refnum=\"1005\" title = \"y\"><listitem refnum=\"1006\"/>"
                  "<LISTITEM refnum=\"1007\"><listitem refnum=\"1008\" title=\"z\" >"
                  "<listitem refnum=\"1009\"><sub a=\"1\"></listitem>"
                      + items(5))),
         nullptr},
        {"values longer than a piece",
         fileWith(
             body(kRoot,
                  items(10) + "<listitem refnum=\"2000\" title=\"" + bigValue + "\">" + items(10))),
         nullptr},
        {"changed records", fileWith(body(kRoot, items(2000))),
         [bigValue](TavlinPortableFormat& doc) {
             const QList<HTMLTag::Ptr>& list = doc.getTavlinList()->Children();
             for (qsizetype i = 0; i < list.size(); i += 3)
                 list[i]->SetValue(QStringLiteral("title"),
                                   QStringLiteral("Changed \"%1\" <é>").arg(i));
             for (qsizetype i = 1; i < list.size(); i += 50)
                 list[i]->MarkAsDeleted = true;
             list[5]->SetValue(QStringLiteral("memo"), QString::fromLatin1(bigValue));
             list[7]->SetTagName(QStringLiteral("listitem"));
             list[9]->Text = QStringLiteral("inner text");
             doc.createNewListItem(QStringLiteral("Typed last"));
             doc.getNewLabelItem();
             doc.SetValue(QStringLiteral("title"), QStringLiteral("Renamed"));
         }},
    };
}

// The last member: the copied bytes written on the calling thread before the writer thread
// starts (0: from the first byte; 512: the writer takes over partway).
const StreamWriteSteps kSteps[] = {
    {1, false, 1},     {4096, false, 3},   {1, true, 1, 0},
    {100, true, 2, 0}, {64, true, 2, 512}, {StreamWriteSteps().chunk, true, 3},
};

class ChunkedSave : public ::testing::Test {
protected:
    std::shared_ptr<TavlinPortableFormat> load(const Case& c)
    {
        auto doc = std::make_shared<TavlinPortableFormat>();
        const QString file = dir.filePath(QStringLiteral("in.tavlin"));
        if (c.file.isEmpty()) {
            doc->setFile(file);
            doc->initWithDefaults();
        } else {
            EXPECT_TRUE(TestKit::writeBytes(file, c.file));
            EXPECT_TRUE(doc->initWithFile(file));
        }
        if (c.change)
            c.change(*doc);
        return doc;
    }

    QTemporaryDir dir;
};

// Drops every mark of a start tag read as written: the writer then looks at each tag itself,
// as every save did before the reader marked them.
void forgetMarks(HTMLTag& record)
{
    record.SetTagName(record.GetTagName());
    for (const HTMLTag::Ptr& child : record.Children())
        forgetMarks(*child);
}

}

// Given documents of every shape, when each is written piece by piece (tiny and large pieces,
// on one thread and on two), then the file holds exactly the bytes made in one buffer, and
// those are the bytes the writer makes when it looks at each start tag itself; a document
// read and not changed is written back as it was read.
TEST_F(ChunkedSave, WritesTheBytesOfTheWholeBufferWriter)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        auto doc = load(c);
        const QByteArray whole = doc->documentBytes();
        ASSERT_FALSE(whole.isEmpty());
        if (!c.file.isEmpty() && !c.change && QByteArray(c.name) == "items as written") {
            EXPECT_EQ(whole, c.file);
        }
        const QString out = dir.filePath(QStringLiteral("out.tavlin"));
        for (const StreamWriteSteps& steps : kSteps) {
            SCOPED_TRACE(testing::Message()
                         << "chunk " << steps.chunk << " overlap " << steps.overlap);
            EXPECT_EQ(doc->writeToFile(out, steps), whole.size());
            EXPECT_EQ(TestKit::readBytes(out), whole);
        }
        EXPECT_EQ(doc->writeToFile(out), whole.size());
        EXPECT_EQ(TestKit::readBytes(out), whole);

        forgetMarks(*doc);
        forgetMarks(*doc->getTavlinList());
        forgetMarks(*doc->mLabelList);
        EXPECT_EQ(doc->documentBytes(), whole);
    }
}

// Given a large document, when it is written in pieces on two threads, then the copies held
// at any one time stay near one piece, far below the document's size.
TEST_F(ChunkedSave, HoldsAboutOnePieceOfCopiesAtATime)
{
    Case c{"large", fileWith(body(kRoot, items(20000))), [](TavlinPortableFormat& doc) {
               // Every other record is made anew (copied); the rest go from the bytes read.
               const QList<HTMLTag::Ptr>& list = doc.getTavlinList()->Children();
               for (qsizetype i = 0; i < list.size(); i += 2)
                   list[i]->SetValue(QStringLiteral("title"), QStringLiteral("Changed"));
           }};
    auto doc = load(c);
    const qsizetype size = doc->documentBytes().size();
    ASSERT_GT(size, 2 << 20);
    StreamWriteSteps steps;
    steps.chunk = 64 * 1024;
    steps.directCopies = 0;
    qsizetype peak = 0;
    EXPECT_EQ(doc->writeToFile(dir.filePath(QStringLiteral("out.tavlin")), steps, &peak), size);
    EXPECT_GT(peak, 0);
    EXPECT_LE(peak, 2 * steps.chunk);
}

// Given a write that fails partway (the file size limit stands in for a full disk), when a
// document is written in pieces on one thread or two, then the write reports the failure,
// the old file is untouched and no temporary file is left.
TEST_F(ChunkedSave, AFailedWriteLeavesTheOldFile)
{
    Case c{"large", fileWith(body(kRoot, items(5000))), [](TavlinPortableFormat& doc) {
               doc.SetValue(QStringLiteral("title"), QStringLiteral("Changed"));
           }};
    auto doc = load(c);
    const QString file = dir.filePath(QStringLiteral("in.tavlin"));
    for (const StreamWriteSteps& steps : kSteps) {
        SCOPED_TRACE(testing::Message() << "chunk " << steps.chunk << " overlap " << steps.overlap);
        struct rlimit old {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 200 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const qsizetype written = steps.chunk == 1 && !steps.overlap
            ? (doc->saveToFile() ? 1 : -1)
            : doc->writeToFile(file, steps);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(written, -1);
        EXPECT_EQ(TestKit::readBytes(file), c.file);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
                  QStringList{QStringLiteral("in.tavlin")});
    }
}

// Given a save in pieces on two threads, when the process is killed (kill -9) at a random
// moment of it, then the file holds either the old document or the new one, never a mix or
// a part; 100 kills.
TEST_F(ChunkedSave, AKillAtAnyMomentLeavesTheOldOrTheNewFile)
{
    const QString probe =
        QCoreApplication::applicationDirPath() + QStringLiteral("/tavlin_load_probe");
    const QString file = dir.filePath(QStringLiteral("in.tavlin"));
    const QByteArray original = fileWith(body(kRoot, items(3000)));
    // The new document as the probe makes it: the same changes, written in one buffer.
    const auto expected = [&](const QString& title) {
        TavlinPortableFormat doc;
        EXPECT_TRUE(doc.initWithFile(file));
        doc.SetValue(QStringLiteral("title"), title);
        const QList<HTMLTag::Ptr>& list = doc.getTavlinList()->Children();
        for (qsizetype i = 0; i < list.size(); i += 2)
            list[i]->SetValue(QStringLiteral("title"), title);
        return doc.documentBytes();
    };
    ASSERT_TRUE(TestKit::writeBytes(file, original));
    const QByteArray first = expected(QStringLiteral("Round 0"));
    ASSERT_NE(first, original);

    // How long a save takes from "saving" to "saved": the kills fall within it.
    const auto run = [&](const QString& title, qint64 killAfterUs, qint64* tookUs) {
        QProcess p;
        p.start(probe, {QStringLiteral("save"), file, title});
        EXPECT_TRUE(p.waitForStarted(10000));
        while (!p.canReadLine() && p.state() == QProcess::Running)
            p.waitForReadyRead(10000);
        EXPECT_EQ(p.readLine(), "saving\n");
        QElapsedTimer clock;
        clock.start();
        if (killAfterUs >= 0) {
            QThread::usleep(static_cast<unsigned long>(killAfterUs));
            p.kill();
        }
        p.waitForFinished(30000);
        if (tookUs)
            *tookUs = clock.nsecsElapsed() / 1000;
    };
    qint64 tookUs = 0;
    run(QStringLiteral("Round 0"), -1, &tookUs);
    ASSERT_EQ(TestKit::readBytes(file), first);
    tookUs = std::max<qint64>(tookUs, 1000);

    QByteArray current = first;
    int oldKept = 0;
    int newWritten = 0;
    for (int round = 1; round <= 100; ++round) {
        const QString title = QStringLiteral("Round %1").arg(round);
        const QByteArray next = expected(title);
        run(title, qint64(QRandomGenerator::global()->bounded(int(tookUs * 5 / 4))), nullptr);
        const QByteArray now = TestKit::readBytes(file);
        if (now == current) {
            ++oldKept;
        } else {
            ASSERT_EQ(now.size(), next.size()) << "round " << round;
            ASSERT_TRUE(now == next) << "round " << round << ": neither the old file nor the new";
            ++newWritten;
            current = next;
        }
        // What a killed save leaves beside the file is its own temporary file only.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
            if (name != QStringLiteral("in.tavlin"))
                QFile::remove(dir.filePath(name));
        }
    }
    // Kills fell before and after the rename.
    EXPECT_GT(oldKept, 0);
    std::printf("[          ] kills: %d left the old file, %d the new one (save %lld us)\n",
                oldKept, newWritten, static_cast<long long>(tookUs));
}
