// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/SaveOnClose.h"

#include "TestKit.h"
#include "document/TavlinPortableFormat.h"
#include "framework/DateKit.h"
#include "framework/FileKit.h"
#include "framework/FileStamp.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using State = SaveOnClose::State;

namespace {

struct Fixture {
    QTemporaryDir dir;
    QWidget window;
    std::shared_ptr<TavlinPortableFormat> document = std::make_shared<TavlinPortableFormat>();

    Fixture()
    {
        document->setFile(dir.filePath(QStringLiteral("a.tavlin")));
        document->initWithDefaults();
        document->createNewListItem(QStringLiteral("Written at close"));
    }
    QString file() const { return document->getFile(); }
};

QList<State> statesOf(const QSignalSpy& spy)
{
    QList<State> states;
    for (const QList<QVariant>& args : spy)
        states.append(args.at(0).value<State>());
    return states;
}

}

// Without an event loop to hear of a worker's end, the document is written in place and the
// window may close at once.
TEST(SaveOnCloseTest, WithoutAnEventLoopTheDocumentIsWrittenInPlace)
{
    Fixture f;
    SaveOnClose saving(&f.window);
    QSignalSpy states(&saving, &SaveOnClose::stateChanged);
    EXPECT_TRUE(saving.Save(f.document));
    EXPECT_FALSE(saving.Writing());
    EXPECT_EQ(statesOf(states),
              (QList<State>{State::EditingEnded, State::Writing, State::Written}));
    EXPECT_TRUE(TestKit::readBytes(f.file()).contains("title=\"Written at close\""));
}

// While the event loop runs, the document is written on a worker with the bytes the window's
// own hook is shown (another window's hook is not called); the window is told when it may
// close, and its edits stay ended from the start of the write until then.
TEST(SaveOnCloseTest, OnTheEventLoopTheWorkerWritesAndTheWindowIsToldWhenToClose)
{
    Fixture f;
    Fixture other;
    SaveOnClose saving(&f.window);
    SaveOnClose otherSaving(&other.window);
    QByteArray shown;
    saving.BackgroundWriteStarting = [&](const QByteArray& bytes) { shown = bytes; };
    bool otherCalled = false;
    otherSaving.BackgroundWriteStarting = [&](const QByteArray&) { otherCalled = true; };
    QSignalSpy states(&saving, &SaveOnClose::stateChanged);
    QSignalSpy ready(&saving, &SaveOnClose::closeReady);

    QEventLoop loop;
    bool closesNow = true;
    QTimer::singleShot(0, [&] {
        EXPECT_FALSE(saving.EditsEnded());
        closesNow = saving.Save(f.document);
        EXPECT_TRUE(saving.Writing());
        EXPECT_TRUE(saving.EditsEnded());
    });
    QObject::connect(&saving, &SaveOnClose::closeReady, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_FALSE(closesNow) << "the window stays until the write has finished";
    EXPECT_EQ(ready.size(), 1);
    EXPECT_FALSE(saving.Writing());
    EXPECT_TRUE(saving.EditsEnded()) << "until the window has closed";
    EXPECT_EQ(statesOf(states),
              (QList<State>{State::EditingEnded, State::Writing, State::Written}));
    EXPECT_EQ(TestKit::readBytes(f.file()), shown);
    EXPECT_FALSE(otherCalled);
}

// The end of the program with nobody to answer stays so: a later reason does not take it back.
TEST(SaveOnCloseTest, AnUnattendedEndIsNeverTakenBack)
{
    QWidget window;
    SaveOnClose saving(&window);
    saving.SetReason(SaveOnClose::Reason::Unattended);
    saving.SetReason(SaveOnClose::Reason::User);
    EXPECT_EQ(saving.reason(), SaveOnClose::Reason::Unattended);
}

namespace {

using TestKit::OutsideChange;

// How the close is answered when the file changed on disk.
enum class Answer { Replace, SaveACopy, Unattended };

struct ChangeCase {
    const char* name;
    OutsideChange change;
    Answer answer;
    // Made once the close's new file is on the disk, just before it would take the file's
    // place; otherwise before the close.
    bool whileRenaming = false;
    // The file system's times never change: only the bytes tell.
    bool coarseTimes = false;
};

// A document read from its file, with an item added since.
struct ReadFixture {
    QTemporaryDir dir;
    QWidget window;
    std::shared_ptr<TavlinPortableFormat> document = std::make_shared<TavlinPortableFormat>();

    ReadFixture()
    {
        TavlinPortableFormat made;
        made.setFile(file());
        made.initWithDefaults();
        made.SetValue(QStringLiteral("title"), QStringLiteral("Errands"));
        made.saveToFile();
        document->initWithFile(file());
        document->createNewListItem(QStringLiteral("Written at close"));
    }
    QString file() const { return dir.filePath(QStringLiteral("Errands.tavlin")); }
    QString copy() const
    {
        return dir.filePath(QStringLiteral("Errands (conflict 2026-12-15).tavlin"));
    }
};

class ChangedOnDiskTest : public ::testing::TestWithParam<ChangeCase> {
protected:
    ChangedOnDiskTest()
    {
        DateKit::SetTodaySource([] { return QDate(2026, 12, 15); });
    }
    ~ChangedOnDiskTest() override
    {
        DateKit::SetTodaySource(nullptr);
        FileKit::SetBeforeReplaceForTests(nullptr);
        FileStamp::SetCoarseTimesForTests(false);
    }
};

}

// A file another program changed since the document was read is never written over unasked:
// the question names the document; Replace writes over it; Save a Copy writes the document
// beside it and leaves the other program's file byte for byte; with nobody to answer, the
// copy is written without a question.
TEST_P(ChangedOnDiskTest, TheUserChoosesAndNobodyThereKeepsBoth)
{
    const ChangeCase c = GetParam();
    FileStamp::SetCoarseTimesForTests(c.coarseTimes);
    ReadFixture f;
    ASSERT_TRUE(f.document->getTavlinList());
    const QByteArray other = "Another program's own bytes";
    bool changed = false;
    if (c.whileRenaming) {
        FileKit::SetBeforeReplaceForTests([&](const QString& file) {
            if (!changed && file == f.file())
                changed = TestKit::changeFile(f.file(), c.change, other);
        });
    } else {
        changed = TestKit::changeFile(f.file(), c.change, other);
        ASSERT_TRUE(changed);
    }
    QByteArray otherFile;
    bool otherExists = false;
    const auto noteOtherFile = [&] {
        otherFile = TestKit::readBytes(f.file());
        otherExists = QFileInfo::exists(f.file());
    };
    if (!c.whileRenaming)
        noteOtherFile();

    SaveOnClose saving(&f.window);
    if (c.answer == Answer::Unattended)
        saving.SetReason(SaveOnClose::Reason::Unattended);
    QStringList asked;
    TestKit::WhenShown answerer([&](QWidget* shown) {
        auto* box = qobject_cast<QMessageBox*>(shown);
        if (!box)
            return;
        // The question comes after the change.
        if (otherFile.isNull())
            noteOtherFile();
        asked.append(box->text());
        const QString wanted =
            c.answer == Answer::Replace ? QStringLiteral("Replace") : QStringLiteral("Save a Copy");
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == wanted)
                button->click();
        }
    });
    EXPECT_TRUE(saving.Save(f.document)) << "the window closes";
    ASSERT_TRUE(changed);
    if (c.whileRenaming && c.answer == Answer::Unattended)
        noteOtherFile();

    if (c.answer == Answer::Unattended) {
        EXPECT_TRUE(asked.isEmpty());
        EXPECT_EQ(saving.state(), State::Recovered);
    } else {
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(QStringLiteral("\u201CErrands\u201D"))) << asked[0];
        EXPECT_TRUE(asked[0].contains(QFileInfo(f.copy()).fileName())) << asked[0];
        EXPECT_EQ(saving.state(), State::Written);
    }
    if (c.answer == Answer::Replace) {
        EXPECT_TRUE(TestKit::readBytes(f.file()).contains("title=\"Written at close\""));
        EXPECT_FALSE(QFileInfo::exists(f.copy()));
    } else {
        EXPECT_EQ(QFileInfo::exists(f.file()), otherExists);
        EXPECT_EQ(TestKit::readBytes(f.file()), otherFile) << "the other file stays as it is";
        EXPECT_TRUE(TestKit::readBytes(f.copy()).contains("title=\"Written at close\""));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedOnDiskTest,
    ::testing::Values(
        ChangeCase{"RenameReplaceThenReplace", OutsideChange::RenameReplace, Answer::Replace},
        ChangeCase{"RenameReplaceThenCopy", OutsideChange::RenameReplace, Answer::SaveACopy},
        ChangeCase{"RenameReplaceUnattended", OutsideChange::RenameReplace, Answer::Unattended},
        ChangeCase{"SameSizeRewriteThenReplace", OutsideChange::SameSizeRewrite, Answer::Replace},
        ChangeCase{"SameSizeRewriteThenCopy", OutsideChange::SameSizeRewrite, Answer::SaveACopy},
        ChangeCase{"SameSizeRewriteUnattended", OutsideChange::SameSizeRewrite, Answer::Unattended},
        ChangeCase{"AppendThenCopy", OutsideChange::Append, Answer::SaveACopy},
        ChangeCase{"AppendUnattended", OutsideChange::Append, Answer::Unattended},
        ChangeCase{"RenameReplaceWhileRenamingThenCopy", OutsideChange::RenameReplace,
                   Answer::SaveACopy, true},
        ChangeCase{"SameSizeRewriteWhileRenamingThenReplace", OutsideChange::SameSizeRewrite,
                   Answer::Replace, true},
        ChangeCase{"AppendWhileRenamingUnattended", OutsideChange::Append, Answer::Unattended,
                   true},
        ChangeCase{"SameSizeRewriteCoarseWhileRenamingThenCopy", OutsideChange::SameSizeRewrite,
                   Answer::SaveACopy, true, true},
        ChangeCase{"SameSizeRewriteCoarseWhileRenamingUnattended", OutsideChange::SameSizeRewrite,
                   Answer::Unattended, true, true}),
    [](const ::testing::TestParamInfo<ChangeCase>& test) { return std::string(test.param.name); });

// A file nobody else changed is written over without a question.
TEST(SaveOnCloseTest, AnUnchangedFileIsWrittenWithoutAQuestion)
{
    ReadFixture f;
    SaveOnClose saving(&f.window);
    QStringList asked;
    TestKit::WhenShown answerer([&](QWidget* shown) {
        if (auto* box = qobject_cast<QMessageBox*>(shown)) {
            asked.append(box->text());
            box->reject();
        }
    });
    EXPECT_TRUE(saving.Save(f.document));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(saving.state(), State::Written);
    EXPECT_TRUE(TestKit::readBytes(f.file()).contains("title=\"Written at close\""));
}

// The copy is named after the document and the day; while that name is taken, a number
// follows the day.
TEST(SaveOnCloseTest, TheConflictCopyTakesAFreeName)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Errands.tavlin"));
    const QDate day(2026, 12, 15);
    EXPECT_EQ(SaveOnClose::ConflictCopyPath(file, day),
              dir.filePath(QStringLiteral("Errands (conflict 2026-12-15).tavlin")));
    ASSERT_TRUE(TestKit::writeBytes(SaveOnClose::ConflictCopyPath(file, day), "taken"));
    EXPECT_EQ(SaveOnClose::ConflictCopyPath(file, day),
              dir.filePath(QStringLiteral("Errands (conflict 2026-12-15 2).tavlin")));
    ASSERT_TRUE(TestKit::writeBytes(SaveOnClose::ConflictCopyPath(file, day), "taken"));
    EXPECT_EQ(SaveOnClose::ConflictCopyPath(file, day),
              dir.filePath(QStringLiteral("Errands (conflict 2026-12-15 3).tavlin")));
}
