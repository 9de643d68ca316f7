// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "framework/DateKit.h"
#include "listwindow/SaveOnClose.h"

#include <csignal>
#include <functional>

using namespace AppTestKit;

// A termination signal while a window's close shows a message (its document could not be
// written, or another program changed its file) ends the program as any end by signal does.
namespace {

QByteArray oneItem(const char* title)
{
    return DocumentBuilder()
        .title(QStringLiteral("List"))
        .item(DocumentItem(1001, QString::fromLatin1(title)))
        .body();
}

class QuitDuringCloseMessageTest : public AppTest {
protected:
    // Closes the window as the user does, from the running event loop (the document goes to a
    // worker), and sends the program a termination signal once a message is up. True once the
    // quit has ended and the window has gone.
    static bool closeAndSignalOnMessage(const QPointer<BasicListWindow>& window, QString& shown)
    {
        App::InstallTerminationHandlers();
        TestKit::WhenShown signal([&shown](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && shown.isEmpty()) {
                shown = box->text();
                ::raise(SIGTERM);
            }
        });
        const auto ended = [&window] {
            return !window && App()->Quitting().state() == AppQuit::State::Ended;
        };
        const auto close = [&window] {
            if (window)
                window->close();
        };
        const bool done = runLoop(close, ended) || TestKit::waitUntil(ended);
        App::RemoveTerminationHandlers();
        Settle();
        return done;
    }
};

}

// Given a window whose document cannot be written, when the user closes it and the message
// about it is up, then a termination signal ends the program: the document goes to a
// recovery copy, its old file stays, and no window is left.
TEST_F(QuitDuringCloseMessageTest, ASignalDuringTheFailedSaveMessageWritesARecoveryCopy)
{
    const QString folder = path(QStringLiteral("docs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/Errands.tavlin");
    QPointer<BasicListWindow> w =
        openDocument(QStringLiteral("docs/Errands.tavlin"), oneItem("Milk"));
    ASSERT_TRUE(w);
    w->Document->createNewListItem(QStringLiteral("Kept"));
    // The folder is gone (a removable disk pulled out) with the file in it.
    const QString away = folder + QStringLiteral(".away");
    ASSERT_TRUE(QDir().rename(folder, away));
    ASSERT_TRUE(TestKit::writeBytes(folder, "not a folder"));

    QString shown;
    TestKit::CapturedStderr err;
    EXPECT_TRUE(closeAndSignalOnMessage(w, shown));
    const QString said = err.text();
    QFile::remove(folder);
    QDir().rename(away, folder);

    EXPECT_TRUE(shown.contains(QStringLiteral("could not be saved"))) << shown.toStdString();
    EXPECT_FALSE(w);
    EXPECT_TRUE(MainWindows().isEmpty());
    const QStringList copies =
        QDir(documents()).entryList({QStringLiteral("Errands (recovered *).tavlin")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1) << said.toStdString();
    EXPECT_TRUE(
        TestKit::readBytes(QDir(documents()).filePath(copies[0])).contains("title=\"Kept\""));
    EXPECT_EQ(TestKit::readBytes(file), Header() + oneItem("Milk"));
}

// Given a window whose file another program changed since it was read, when the user closes
// it and the question (Replace or Save a Copy) is up, then a termination signal ends the
// program: the other program's file stays as it is and the document goes to the copy.
TEST_F(QuitDuringCloseMessageTest, ASignalDuringTheChangedFileQuestionWritesTheCopy)
{
    const QString file = path(QStringLiteral("Errands.tavlin"));
    QPointer<BasicListWindow> w = openDocument(QStringLiteral("Errands.tavlin"), oneItem("Milk"));
    ASSERT_TRUE(w);
    w->Document->createNewListItem(QStringLiteral("Kept"));
    const QByteArray theirs = Header() + oneItem("Theirs, a longer title");
    ASSERT_TRUE(TestKit::changeFile(file, TestKit::OutsideChange::RenameReplace, theirs));
    const QString copy = SaveOnClose::ConflictCopyPath(file, DateKit::Today());

    QString shown;
    EXPECT_TRUE(closeAndSignalOnMessage(w, shown));

    EXPECT_TRUE(shown.contains(QStringLiteral("Another program changed"))) << shown.toStdString();
    EXPECT_FALSE(w);
    EXPECT_TRUE(MainWindows().isEmpty());
    EXPECT_EQ(TestKit::readBytes(file), theirs);
    EXPECT_TRUE(TestKit::readBytes(copy).contains("title=\"Kept\"")) << copy.toStdString();
}
