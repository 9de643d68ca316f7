// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/SaveOnClose.h"

#include "TestKit.h"
#include "document/TavlinPortableFormat.h"

#include <QEventLoop>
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
