// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "document/FileTypes.h"
#include "framework/FileKit.h"

#include <QFileInfo>
#include <QTcpServer>
#include <functional>
#include <optional>
#include <vector>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace AppTestKit;

namespace {

// Builds the body shared by most tests: a list titled "Errands" with two items and one label,
// refnum 1001. "Buy milk" carries that label and priority 1, and "Call mum" has neither. Once
// opened, the rows read "Call mum", "Buy milk", then the empty new-item row, as the start-up and
// recovery tests check.
QByteArray twoItems()
{
    return DocumentBuilder()
        .title(QStringLiteral("Errands"))
        .item(DocumentItem(1001, QStringLiteral("Buy milk")).label(1001).priority(1))
        .item(DocumentItem(1002, QStringLiteral("Call mum")))
        .label(QStringLiteral("Shopping"), 1001, QStringLiteral("&h00BEFABE"))
        .body();
}

// The ends with nobody to answer: a termination signal and the end of the session.
using UnattendedEnds = std::vector<std::pair<const char*, std::function<void()>>>;
// Each entry pairs a name with a function that ends the program without a user there to answer.
// Callers run the functions in a loop, and the functions leave no handler installed afterwards.
UnattendedEnds unattendedEnds()
{
    return {
        {"SIGTERM",
         [] {
             // The handlers must be in place before the signal is raised, or SIGTERM's default
             // action would end the whole test process.
             App::InstallTerminationHandlers();
             ::raise(SIGTERM);
             // qWaitFor keeps the event loop turning for up to 5000 ms until no visible main
             // window is left. EXPECT rather than ASSERT is used so that a timeout still reaches
             // the removal of the handlers on the next line.
             EXPECT_TRUE(QTest::qWaitFor([] { return MainWindows().isEmpty(); }, 5000));
             // Removing the handlers gives later tests the default SIGTERM behaviour again.
             App::RemoveTerminationHandlers();
         }},
        {"session end",
         [] { ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection)); }},
    };
}

// Adds openEdited, a helper for the unattended-end tests, which need an open document with an
// unsaved change.
class AppObjectTest : public AppTest {
protected:
    // With a fresh documents folder, opens file (two items) and adds an item to it, as an
    // unattended end then finds it; false when it did not open.
    bool openEdited(const QString& file, const QString& added)
    {
        // Clearing the documents folder first means recovery copies left by an earlier round of a
        // test's loop cannot be counted again. AnUnattendedEndWritesARecoveryCopy expects exactly
        // one copy per round.
        QDir(documents()).removeRecursively();
        if (!TestKit::writeBytes(file, Header() + twoItems()))
            return false;
        App()->Event_OpenDocument(file);
        BasicListWindow* a = App::WindowForFile(file);
        // The new item leaves the document with a change that only a save at the end can keep.
        if (a)
            a->Document->createNewListItem(added);
        return a != nullptr;
    }
};

}

TEST_F(AppObjectTest, StartUpMakesOneApplicationWithTheSharedMenuBar)
{
    // The class keyword is needed because App also names the accessor function called on the same
    // line.
    class App* app = App();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->MenuBar, MainMenu());
    // Nothing has opened a document yet, so the preferences store does not exist.
    EXPECT_EQ(app->Preferences, nullptr) << "the preferences open with the first document";
    ASSERT_NE(FileTypes::pTavlinPortableDocument, nullptr);
    EXPECT_EQ(FileTypes::pTavlinPortableDocument->macType, QStringLiteral("TvPD"));
    EXPECT_EQ(FileTypes::pTavlinPortableDocument->macCreator, QStringLiteral("Tvln"));
    for (const char* name : {"AppleAbout", "HelpTavlinHelp", "HelpVisitMorvantaSoftware",
                             "HelpProvideFeedback", "HelpCheckForUpdates"})
        EXPECT_TRUE(app->HasMenuHandler(QString::fromLatin1(name))) << name;
    // FileClose() hands out the same action object the menu bar holds under "FileClose".
    QAction* close = FileClose();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close, MainMenu()->Child(QStringLiteral("FileClose")));

    // A window opens in this application, its Close item closes it, and the application
    // outlives its windows.
    app->Event_NewDocument();
    const QList<BasicListWindow*> windows = MainWindows();
    ASSERT_EQ(windows.size(), 1);
    // Menu commands go to the front window. UpdateEnabledStates is run so Close's enabled state
    // reflects that window before it is checked.
    activate(windows.front());
    MainMenu()->UpdateEnabledStates();
    ASSERT_TRUE(close->isEnabled());
    close->trigger();
    Settle();
    EXPECT_TRUE(MainWindows().isEmpty());
    // The attribute is the window's stored place. Finding it in the file shows the menu close went
    // through the steps that write the document.
    EXPECT_TRUE(TestKit::readBytes(defaultDocument()).contains("BasicListWindow=\""))
        << "closed through its close steps, which keep its place";
    // The application object and the Close action outlive their last window: the same pointers are
    // handed out afterwards.
    EXPECT_EQ(App(), app);
    EXPECT_EQ(FileClose(), close);
}

// Shutdown releases the application, the file type and the Close action, so each accessor hands
// back null.
TEST_F(AppObjectTest, ShutdownReleasesTheModuleObjects)
{
    Startup::Shutdown();
    EXPECT_EQ(App(), nullptr);
    EXPECT_EQ(FileTypes::pTavlinPortableDocument, nullptr);
    EXPECT_EQ(FileClose(), nullptr);
    // TearDown calls Shutdown itself, so the module is started again here.
    Startup::Run(); // for the fixture's own shutdown
}

// The bytes written on first start must equal DefaultDocumentBytes. They hold no window place yet,
// because only a close stores one.
TEST_F(AppObjectTest, FirstStartCreatesTheDefaultDocumentByteForByte)
{
    ASSERT_FALSE(QFileInfo::exists(defaultDocument()));
    App()->Event_NewDocument();
    const QList<BasicListWindow*> windows = MainWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->windowTitle(), QStringLiteral("My Tavlin List"));
    EXPECT_EQ(TestKit::readBytes(defaultDocument()), DefaultDocumentBytes());
    ASSERT_NE(App()->Preferences, nullptr);
    EXPECT_EQ(App()->Preferences->File(), preferencesFile());
    // The new document has no items, so only the empty new-item row shows.
    EXPECT_EQ(Rows(windows[0]->MainList), QStringList{QString()}) << "only the new-item row";
    // The default document declares two labels, and the label popup lists three entries with "All
    // Labels" selected.
    EXPECT_EQ(windows[0]->Filter().SelectLabel->count(), 3);
    EXPECT_EQ(windows[0]->Filter().SelectLabel->currentText(), QStringLiteral("All Labels"));
}

// An existing default document is opened, not replaced, so its own title and items show.
TEST_F(AppObjectTest, NextStartOpensTheDefaultDocumentInsteadOfCreatingIt)
{
    ASSERT_TRUE(QDir().mkpath(documents()));
    ASSERT_TRUE(TestKit::writeBytes(defaultDocument(), Header() + twoItems()));
    App()->Event_NewDocument();
    const QList<BasicListWindow*> windows = MainWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->windowTitle(), QStringLiteral("Errands"));
    EXPECT_EQ(Rows(windows[0]->MainList),
              (QStringList{QStringLiteral("Call mum"), QStringLiteral("Buy milk"), QString()}));
}

TEST_F(AppObjectTest, ADocumentWithoutTheSignatureIsReportedAndLeftByteIdentical)
{
    // 128 blanks stand where the signature-padded header would be, so the length matches and only
    // the signature is wrong.
    const QByteArray bytes = QByteArray(128, ' ') + twoItems();
    const QString file = path(QStringLiteral("broken.tavlin"));
    ASSERT_TRUE(TestKit::writeBytes(file, bytes));
    ModalAnswerer answerer;
    App()->Event_OpenDocument(file);
    Settle();
    // A document lacking the signature gets only the general problem message. No window opens, and
    // the file keeps every byte.
    EXPECT_EQ(answerer.texts(),
              QStringList{QStringLiteral("There was a problem opening the selected document.")});
    EXPECT_TRUE(MainWindows().isEmpty());
    EXPECT_EQ(TestKit::readBytes(file), bytes);
}

// Named on a command line: the message says which file and why, also on standard error.
TEST_F(AppObjectTest, AFileThatCannotBeReadIsNamedWithTheReason)
{
    const QString unreadable = path(QStringLiteral("secret.tavlin"));
    ASSERT_TRUE(TestKit::writeBytes(unreadable, Header() + twoItems()));
    // With no permission bits at all, only an account that bypasses permission checks could still
    // read the file.
    ASSERT_TRUE(QFile::setPermissions(unreadable, QFileDevice::Permissions()));
    // The ordinary user reaches the folder, but not the file.
    ASSERT_TRUE(QFile::setPermissions(QFileInfo(unreadable).absolutePath(),
                                      QFileDevice::Permissions(0x7777)));
    const QString folder = path(QStringLiteral("folder.tavlin"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pipe = path(QStringLiteral("pipe.tavlin"));
    // A named pipe is neither a folder nor a regular file; 0600 lets only the owner read and write
    // it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case {
        QString file;
        const char* reason;
    };
    // Both missing cases give the same reason, whether or not the parent folder exists.
    const Case cases[] = {
        {path(QStringLiteral("missing.tavlin")), "it does not exist"},
        {path(QStringLiteral("gone/missing.tavlin")), "it does not exist"},
        {folder, "it is a folder"},
        {pipe, "it is not a regular file"},
        {unreadable, "it cannot be read (Permission denied)"},
    };
    // Preferences are set up once before the loop, so every case opens with the store already
    // present.
    App()->SetupPreferences();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // For the folder case the expected text is: The document "…/folder.tavlin" could not be
        // opened: it is a folder.
        const QString expected =
            QStringLiteral("The document \u201C%1\u201D could not be opened: %2.")
                .arg(c.file, QString::fromLatin1(c.reason));
        ModalAnswerer answerer;
        TestKit::CapturedStderr stderrText;
        {
            // Root would read the file despite its missing permission bits, so the unreadable case
            // runs with root access dropped. The scope restores it before the checks.
            std::optional<TestKit::WithoutRootAccess> ordinaryUser;
            if (c.file == unreadable)
                ordinaryUser.emplace();
            App()->Event_OpenDocument(c.file);
            Settle();
        }
        EXPECT_EQ(answerer.texts(), QStringList{expected});
        // Qt's own notes may be there too.
        const QString written = stderrText.text();
        // The message must appear on a line of its own on standard error, behind the program's
        // name prefix. Other lines are allowed.
        EXPECT_TRUE(
            written.split(QLatin1Char('\n')).contains(QStringLiteral("Tavlin: ") + expected))
            << written.toStdString();
        EXPECT_TRUE(MainWindows().isEmpty());
    }
    // Opening a missing file must not create it.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing.tavlin"))))
        << "a missing document is not created";
}

// A default document that cannot be read is not overwritten with a fresh one. The open-failure
// text is shown and no window opens.
TEST_F(AppObjectTest, ABrokenDefaultDocumentIsReportedAsNotOpenedAndLeftAlone)
{
    ASSERT_TRUE(QDir().mkpath(documents()));
    const QByteArray bytes("not a document at all");
    ASSERT_TRUE(TestKit::writeBytes(defaultDocument(), bytes));
    ModalAnswerer answerer;
    App()->Event_NewDocument();
    Settle();
    EXPECT_EQ(answerer.texts(), QStringList{App::OpenDocumentFailedText()});
    EXPECT_TRUE(MainWindows().isEmpty());
    EXPECT_EQ(TestKit::readBytes(defaultDocument()), bytes);
}

// With a plain file sitting where the documents folder should be, the default document cannot be
// made. The new-document failure text is shown and the blocking file is left alone.
TEST_F(AppObjectTest, ADefaultDocumentThatCannotBeCreatedIsReported)
{
    // The documents "folder" is a file, so nothing can be written inside it.
    ASSERT_TRUE(TestKit::writeBytes(documents(), "in the way"));
    ModalAnswerer answerer;
    App()->Event_NewDocument();
    Settle();
    EXPECT_EQ(answerer.texts(), QStringList{App::NewDocumentFailedText()});
    EXPECT_TRUE(MainWindows().isEmpty());
    EXPECT_EQ(TestKit::readBytes(documents()), QByteArray("in the way"));
}

// Opening a file that already has a window brings that window forward and does not open a second
// one.
TEST_F(AppObjectTest, OpeningAFileThatIsOpenBringsItsWindowForward)
{
    BasicListWindow* first = openDocument(QStringLiteral("errands.tavlin"), twoItems());
    ASSERT_NE(first, nullptr);
    // The same file under another spelling of its path.
    App()->Event_OpenDocument(path(QStringLiteral("./errands.tavlin")));
    // "x" does not exist, so this path matches the open file only if ".." is removed as text.
    // Resolving it through the file system would fail at the missing folder.
    App()->Event_OpenDocument(QDir(mDir.path()).filePath(QStringLiteral("x/../errands.tavlin")));
    EXPECT_EQ(MainWindows(), QList<BasicListWindow*>{first});
}

TEST_F(AppObjectTest, EachFileOpensInAWindowOfItsOwn)
{
    BasicListWindow* a = openDocument(QStringLiteral("a.tavlin"), twoItems());
    BasicListWindow* b = openDocument(QStringLiteral("b.tavlin"), twoItems());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // Two files opened with the same bytes still get separate windows and separate document
    // objects.
    EXPECT_NE(a->Document, b->Document);
    EXPECT_EQ(MainWindows().size(), 2);
}

TEST_F(AppObjectTest, ThePreferencesAreOpenedOnceForAllDocuments)
{
    openDocument(QStringLiteral("a.tavlin"), twoItems());
    // The store is made when the first document opens. A second document reuses the same object.
    RPreferences* store = App()->Preferences.get();
    ASSERT_NE(store, nullptr);
    openDocument(QStringLiteral("b.tavlin"), twoItems());
    EXPECT_EQ(App()->Preferences.get(), store);
}

TEST_F(AppObjectTest, DeactivatingCommitsThePreferencesOnceThereAreAny)
{
    // Before any document opens there is no store, so deactivating writes no preferences file.
    App()->Event_Deactivate(); // no store yet: nothing happens
    EXPECT_FALSE(QFileInfo::exists(preferencesFile()));
    openDocument(QStringLiteral("a.tavlin"), twoItems());
    App()->Event_Deactivate();
    EXPECT_TRUE(QFileInfo::exists(preferencesFile()));
}

// "odoc" with no file named opens nothing. "rapp" opens the default document only while no window
// shows, so the second "rapp" adds none. The handler returns false in all three cases.
TEST_F(AppObjectTest, TheReopenEventOpensTheDefaultDocumentOnlyWithNoWindowOpen)
{
    EXPECT_FALSE(App()->Event_HandleAppleEvent(QStringLiteral("aevt"), QStringLiteral("odoc")));
    EXPECT_TRUE(MainWindows().isEmpty());
    EXPECT_FALSE(App()->Event_HandleAppleEvent(QStringLiteral("aevt"), QStringLiteral("rapp")));
    ASSERT_EQ(MainWindows().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(defaultDocument()));
    EXPECT_FALSE(App()->Event_HandleAppleEvent(QStringLiteral("aevt"), QStringLiteral("rapp")));
    EXPECT_EQ(MainWindows().size(), 1);
}

TEST_F(AppObjectTest, HelpMenuPagesOpenOnTheMakersSiteOnly)
{
    // The URL opener set up in the fixture records the pages instead of opening them, so the list
    // shows exactly what would have opened.
    ASSERT_TRUE(App()->HelpVisitMorvantaSoftware_Action());
    ASSERT_TRUE(App()->HelpProvideFeedback_Action());
    EXPECT_EQ(mOpened,
              (QList<QUrl>{QUrl(QStringLiteral("https://www.morvanta.com/")),
                           QUrl(QStringLiteral("https://www.morvanta.com/tavlin/feedback.html"))}));

    mOpened.clear();
    // Overriding the home turns the feedback page into a path under the new scheme, host and port.
    MakerSite::SetHome(QUrl(QStringLiteral("http://127.0.0.1:8080")));
    ASSERT_TRUE(App()->HelpProvideFeedback_Action());
    EXPECT_EQ(mOpened,
              QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:8080/tavlin/feedback.html"))});

    // Addresses that are not web pages of a host are refused as the site.
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "ftp://example.com"}) {
        // Each refused address leaves the previous, local home in place, so its host is unchanged.
        MakerSite::SetHome(QUrl(QString::fromLatin1(bad)));
        EXPECT_EQ(MakerSite::Home().host(), QStringLiteral("127.0.0.1")) << bad;
    }
    // A maker address must match the home's scheme, host and port. The https address on the same
    // host fails on scheme and port. The other two fail on host or scheme.
    EXPECT_TRUE(MakerSite::IsMakerURL(QUrl(QStringLiteral("http://127.0.0.1:8080/x"))));
    EXPECT_FALSE(MakerSite::IsMakerURL(QUrl(QStringLiteral("https://127.0.0.1/x"))));
    EXPECT_FALSE(MakerSite::IsMakerURL(QUrl(QStringLiteral("https://evil.example/x"))));
    EXPECT_FALSE(MakerSite::IsMakerURL(QUrl(QStringLiteral("file://127.0.0.1/etc/passwd"))));
    // Open refuses any address outside the maker's site and reports false.
    EXPECT_FALSE(MakerSite::Open(QUrl(QStringLiteral("https://evil.example/"))));
}

TEST_F(AppObjectTest, HelpCommandsRunWithoutAnyWindow)
{
    // The update check asks a local port where nothing listens, never the real site.
    quint16 port = 0;
    {
        // Port 0 makes the system pick a free port. The server closes at the end of this scope, so
        // nothing listens on the port afterwards.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        port = closed.serverPort();
    }
    // The answerer dismisses the About box and any message the commands show, so none of them
    // blocks the test.
    ModalAnswerer answerer;
    for (const char* name :
         {"HelpVisitMorvantaSoftware", "HelpProvideFeedback", "AppleAbout", "HelpTavlinHelp"})
        EXPECT_TRUE(MainMenu()->Dispatch(QString::fromLatin1(name))) << name;
    // Only the two site pages reach the URL opener, so the count stays at 2.
    EXPECT_EQ(mOpened.size(), 2);
    MakerSite::SetHome(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    EXPECT_TRUE(MainMenu()->Dispatch(QStringLiteral("HelpCheckForUpdates")));
    // The update check runs while the event loop turns, for up to 20 s. The ASSERT that follows
    // fails the test if the message never came.
    TestKit::waitUntil([&] { return answerer.texts() == QStringList{"No Update Found."}; }, 20000);
    ASSERT_EQ(answerer.texts(), QStringList{"No Update Found."});
}

TEST_F(AppObjectTest, QuitClosesEveryWindowThroughItsCloseSteps)
{
    BasicListWindow* a = openDocument(QStringLiteral("a.tavlin"), twoItems());
    BasicListWindow* b = openDocument(QStringLiteral("b.tavlin"), twoItems());
    ASSERT_TRUE(a && b);
    a->MainList->SetListIndex(0);
    // Quit is dispatched by name, the same path the menu item takes.
    ASSERT_TRUE(MainMenu()->Dispatch(QStringLiteral("FileQuit")));
    Settle();
    EXPECT_TRUE(MainWindows().isEmpty());
    // Each close stored the window rectangle, so each document was written.
    for (const char* name : {"a.tavlin", "b.tavlin"})
        EXPECT_TRUE(
            TestKit::readBytes(path(QString::fromLatin1(name))).contains("BasicListWindow=\""))
            << name;
    // Quitting also writes the preferences file.
    EXPECT_TRUE(QFileInfo::exists(preferencesFile()));
}

TEST_F(AppObjectTest, TerminationSignalClosesEveryWindowSoEveryDocumentIsSaved)
{
    BasicListWindow* a = openDocument(QStringLiteral("a.tavlin"), twoItems());
    ASSERT_NE(a, nullptr);
    // The added item exists only in memory until the window's close writes it.
    a->Document->createNewListItem(QStringLiteral("Written on SIGTERM"));
    App::InstallTerminationHandlers();
    ::raise(SIGTERM);
    ASSERT_TRUE(TestKit::waitUntil([&] { return MainWindows().isEmpty(); }));
    App::RemoveTerminationHandlers();
    // Settle runs the pending deletes of the closed window before the file is checked.
    Settle();
    EXPECT_TRUE(
        TestKit::readBytes(path(QStringLiteral("a.tavlin"))).contains("Written on SIGTERM"));
}

TEST_F(AppObjectTest, ASessionEndClosesEveryWindow)
{
    BasicListWindow* a = openDocument(QStringLiteral("a.tavlin"), twoItems());
    ASSERT_NE(a, nullptr);
    a->Document->createNewListItem(QStringLiteral("Written at session end"));
    // The event loop is ending (aboutToQuit): what is still open is closed and saved.
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    Settle();
    EXPECT_TRUE(MainWindows().isEmpty());
    EXPECT_TRUE(
        TestKit::readBytes(path(QStringLiteral("a.tavlin"))).contains("Written at session end"));
}

namespace {

// Ways a save can fail: each makes the folder of the document refuse the write and puts it
// right again.
struct SaveFailure {
    // Used in SCOPED_TRACE to name the failure being tested.
    const char* name;
    // Runs just before the close, so only the save meets the failure.
    std::function<void(const QString& folder)> fail;
    // Undoes fail. The tests call it before checking results, so later steps and tests see a
    // normal folder.
    std::function<void(const QString& folder)> mend;
};

const std::vector<SaveFailure>& saveFailures()
{
    // Built once and shared by all tests. Index 1 ("folder gone") is picked out by position in
    // later tests, so the order is fixed.
    static const std::vector<SaveFailure> failures = {
        // A full disk: no file may grow beyond a few bytes (root is stopped by this too).
        {"disk full",
         [](const QString&) {
             // The soft RLIMIT_FSIZE is cut to 16 bytes, so any write past that fails with an
             // error. The limit applies to root too. SIGXFSZ is ignored first, since its default
             // action would end the process.
             rlimit tiny{};
             ::getrlimit(RLIMIT_FSIZE, &tiny);
             tiny.rlim_cur = 16;
             ::signal(SIGXFSZ, SIG_IGN);
             ::setrlimit(RLIMIT_FSIZE, &tiny);
         },
         [](const QString&) {
             // The soft limit is raised to the hard maximum, and SIGXFSZ gets its default action
             // back.
             rlimit all{};
             ::getrlimit(RLIMIT_FSIZE, &all);
             all.rlim_cur = all.rlim_max;
             ::setrlimit(RLIMIT_FSIZE, &all);
             ::signal(SIGXFSZ, SIG_DFL);
         }},
        // The folder is gone (a removable disk pulled out, a share gone away).
        {"folder gone",
         [](const QString& folder) {
             // The folder is moved aside and a plain file takes its path, so anything written
             // inside the path fails because it is not a folder.
             QDir().rename(folder, folder + QStringLiteral(".away"));
             TestKit::writeBytes(folder, "not a folder");
         },
         [](const QString& folder) {
             QFile::remove(folder);
             QDir().rename(folder + QStringLiteral(".away"), folder);
         }},
    };
    return failures;
}

}

// Given a window whose document cannot be written, when the user closes it (or quits), then
// the message tells so and the window stays open with the edits; once the cause is gone, the
// next close writes them.
TEST_F(AppObjectTest, AFailedSaveAtCloseKeepsTheWindowAndItsEdits)
{
    const QString folder = path(QStringLiteral("docs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/a.tavlin");
    // The window is closed both by its close box and through Quit. Either way a failed save must
    // keep the window.
    const std::vector<std::pair<const char*, std::function<void(BasicListWindow*)>>> closes = {
        {"close box", [](BasicListWindow* w) { w->close(); }},
        {"Quit", [](BasicListWindow*) { MainMenu()->Dispatch(QStringLiteral("FileQuit")); }},
    };
    for (const SaveFailure& failure : saveFailures()) {
        for (const auto& [how, close] : closes) {
            SCOPED_TRACE(std::string(failure.name) + ", " + how);
            // The file is rewritten each round, because the previous round's final close wrote
            // "Kept" into it.
            ASSERT_TRUE(TestKit::writeBytes(file, Header() + twoItems()));
            App()->Event_OpenDocument(file);
            BasicListWindow* a = App::WindowForFile(file);
            ASSERT_NE(a, nullptr);
            a->Document->createNewListItem(QStringLiteral("Kept"));

            // The answerer exists before the close, so the save-failure message is recorded and
            // answered with OK.
            ModalAnswerer answerer;
            // The failure holds only while the close runs. It is mended before Settle, so deferred
            // work meets a normal folder.
            failure.fail(folder);
            close(a);
            failure.mend(folder);
            Settle();
            ASSERT_EQ(answerer.texts().size(), 1);
            EXPECT_TRUE(answerer.texts()[0].contains(QStringLiteral("could not be saved")));
            ASSERT_EQ(MainWindows(), QList<BasicListWindow*>{a}) << "the window stays open";
            // A failed save leaves the earlier file byte for byte as it was.
            EXPECT_EQ(TestKit::readBytes(file), Header() + twoItems()) << "the old file stays";

            // With the cause gone, a plain close saves with no further message, so the count stays
            // at one.
            a->close();
            Settle();
            EXPECT_TRUE(MainWindows().isEmpty());
            EXPECT_EQ(answerer.texts().size(), 1);
            EXPECT_TRUE(TestKit::readBytes(file).contains("title=\"Kept\""));
        }
    }
}

// With nobody to answer (a termination signal, the end of the session), a document that
// cannot be saved is written to a recovery copy beside the default document, and standard
// error says where.
TEST_F(AppObjectTest, AnUnattendedEndWritesARecoveryCopy)
{
    const QString folder = path(QStringLiteral("docs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/Errands.tavlin");
    const UnattendedEnds ends = unattendedEnds();
    // Index 1 of saveFailures is "folder gone".
    const SaveFailure& folderGone = saveFailures()[1];
    for (const auto& [how, end] : ends) {
        SCOPED_TRACE(how);
        ASSERT_TRUE(openEdited(file, QStringLiteral("Recovered")));

        ModalAnswerer answerer;
        folderGone.fail(folder);
        // Capturing starts before the end runs, so the line naming the recovery copy is caught.
        TestKit::CapturedStderr err;
        end();
        Settle();
        const QString said = err.text();
        folderGone.mend(folder);

        EXPECT_TRUE(MainWindows().isEmpty());
        EXPECT_TRUE(answerer.texts().isEmpty()) << "nothing is asked";
        // The copy lands in the documents folder and is named from the document's base name plus a
        // "recovered" stamp.
        const QStringList copies =
            QDir(documents())
                .entryList({QStringLiteral("Errands (recovered *).tavlin")}, QDir::Files);
        ASSERT_EQ(copies.size(), 1) << said.toStdString();
        const QString copy = QDir(documents()).filePath(copies[0]);
        EXPECT_TRUE(TestKit::readBytes(copy).contains("title=\"Recovered\""));
        // Standard error names the copy's full path, so the user can find it.
        EXPECT_TRUE(said.contains(copy)) << said.toStdString();
        EXPECT_EQ(TestKit::readBytes(file), Header() + twoItems());
    }
}

// With nobody to answer, when neither the document nor a recovery copy of it can be written,
// the window still closes without asking, its file stays as it was, and standard error tells
// the user that the document's changes are lost.
TEST_F(AppObjectTest, AnUnattendedEndTellsWhenNeitherTheDocumentNorARecoveryCopyIsWritten)
{
    const QString folder = path(QStringLiteral("docs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/Errands.tavlin");
    UnattendedEnds ends = unattendedEnds();
    // A third way to end unattended: the path taken after an allocation fails.
    ends.emplace_back("no memory left", [] { App::EndAfterAllocationFailure(); });
    const SaveFailure& folderGone = saveFailures()[1];
    for (const auto& [how, end] : ends) {
        SCOPED_TRACE(how);
        ASSERT_TRUE(openEdited(file, QStringLiteral("Lost")));

        ModalAnswerer answerer;
        folderGone.fail(folder);
        // The documents folder, where recovery copies go, cannot be made either.
        QDir(documents()).removeRecursively();
        ASSERT_TRUE(TestKit::writeBytes(documents(), "not a folder"));
        TestKit::CapturedStderr err;
        end();
        Settle();
        const QString said = err.text();
        // QFile::remove deletes only a file. Had the end replaced the blocker with a folder,
        // removal would fail, and the check below would find it.
        QFile::remove(documents());
        folderGone.mend(folder);

        EXPECT_TRUE(MainWindows().isEmpty());
        EXPECT_TRUE(answerer.texts().isEmpty()) << "nothing is asked";
        // The path in the message uses the platform's native separators.
        EXPECT_TRUE(said.contains(QStringLiteral("%1 could not be saved, nor a recovery copy")
                                      .arg(QDir::toNativeSeparators(file))))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("its changes are lost"))) << said.toStdString();
        EXPECT_EQ(TestKit::readBytes(file), Header() + twoItems()) << "the old file stays";
        EXPECT_FALSE(QFileInfo::exists(documents()));
    }
}
// With nobody to answer, when neither the document nor a recovery copy can be written (no file
// may grow to the document's size), standard error says its changes are lost only when the user
// made some: the window's place, which every close stores in the document, is none of them.
TEST_F(AppObjectTest, AnUnattendedEndSaysChangesAreLostOnlyWhenThereWere)
{
    const QString folder = path(QStringLiteral("docs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/Errands.tavlin");
    QList<DocumentItem> items;
    // One hundred items make the document big enough for the size limit below to fall between its
    // size and what standard error needs.
    for (int i = 1; i <= 100; ++i)
        items.append(DocumentItem(1000 + i, QStringLiteral("Errand number %1").arg(i)));
    const QByteArray written =
        Header() + DocumentBuilder().title(QStringLiteral("Errands")).items(items).body();
    const char* const kNothingLost = "nothing is lost: its file already holds it as it was.";
    const char* const kLost = "its changes are lost.";
    enum class Edit { None, Move, AddItem };
    const struct {
        const char* name;
        // Whether Tavlin wrote the file once before (with the window's place in it).
        bool writtenByTavlin;
        Edit edit;
        const char* said;
    } cases[] = {
        {"unedited, written by Tavlin", true, Edit::None, kNothingLost},
        {"unedited, written by another program", false, Edit::None, kNothingLost},
        {"window moved only", true, Edit::Move, kNothingLost},
        {"an item added", true, Edit::AddItem, kLost},
    };
    for (const auto& [how, end] : unattendedEnds()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(how) + ", " + c.name);
            QDir(documents()).removeRecursively();
            ASSERT_TRUE(TestKit::writeBytes(file, written));
            if (c.writtenByTavlin) {
                App()->Event_OpenDocument(file);
                ASSERT_NE(App::WindowForFile(file), nullptr);
                App::WindowForFile(file)->close();
                Settle();
                ASSERT_TRUE(MainWindows().isEmpty());
                // The open and close wrote the window's place into the file, so it differs from
                // the bytes first written.
                ASSERT_NE(TestKit::readBytes(file), written);
            }
            App()->Event_OpenDocument(file);
            BasicListWindow* a = App::WindowForFile(file);
            ASSERT_NE(a, nullptr);
            if (c.edit == Edit::Move)
                a->move(a->pos() + QPoint(37, 23));
            if (c.edit == Edit::AddItem)
                a->Document->createNewListItem(QStringLiteral("Lost"));
            // The bytes on disk right before the end. The end must leave them untouched.
            const QByteArray before = TestKit::readBytes(file);

            ModalAnswerer answerer;
            // Room for what standard error says, not for the document.
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            // A copy of the original limits, restored right after the end.
            const rlimit unlimited = limit;
            // Half the file's size: for a 10000-byte file the limit is 5000. Rewriting the
            // document or a recovery copy cannot fit, while the shorter lines for standard error
            // can.
            limit.rlim_cur = rlim_t(before.size() / 2);
            ASSERT_GT(limit.rlim_cur, 4096u);
            ::signal(SIGXFSZ, SIG_IGN);
            TestKit::CapturedStderr err;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            end();
            Settle();
            ::setrlimit(RLIMIT_FSIZE, &unlimited);
            ::signal(SIGXFSZ, SIG_DFL);
            const QString said = err.text();

            EXPECT_TRUE(MainWindows().isEmpty());
            EXPECT_TRUE(answerer.texts().isEmpty()) << "nothing is asked";
            EXPECT_TRUE(said.contains(QStringLiteral("%1 could not be saved, nor a recovery copy")
                                          .arg(QDir::toNativeSeparators(file))))
                << said.toStdString();
            // An unedited document, or one whose window only moved, has nothing to lose. This
            // holds even when another program wrote the file and it lacks a window place. An added
            // item is lost.
            EXPECT_TRUE(said.contains(QLatin1String(c.said))) << said.toStdString();
            EXPECT_EQ(TestKit::readBytes(file), before) << "the old file stays";
        }
    }
}

// A save ended between writing its new file and renaming it over the document left that file
// beside the document: the next open keeps it as a recovery copy, also one cut short, says so,
// and opens the document as it was.
TEST_F(AppObjectTest, OpeningKeepsAnInterruptedSavesFileAsARecoveryCopy)
{
    const QString folder = path(QStringLiteral("docs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/Errands.tavlin");
    ASSERT_TRUE(TestKit::writeBytes(file, Header() + twoItems()));
    // The leftovers hold a newer version ("Call dad") than the document itself.
    QByteArray newer = Header() + twoItems();
    newer.replace("Call mum", "Call dad");
    // A fixed modification time, from which the recovery copies' names are made, so the names
    // below can be predicted.
    const QDateTime written(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QString name = QStringLiteral("Errands.tavlin");
    // Two leftovers carry the names a save gives its temporary file. The first is cut to 300
    // bytes, as if the save stopped partway.
    const std::pair<QString, QByteArray> leftovers[] = {
        {folder + u'/' + FileKit::SaveTemporaryName(name, QStringLiteral("FFRYBH")),
         newer.left(300)},
        {folder + u'/' + FileKit::SaveTemporaryName(name, QStringLiteral("kFZliv")), newer},
    };
    for (const auto& [leftover, bytes] : leftovers) {
        ASSERT_TRUE(TestKit::writeBytes(leftover, bytes));
        // Setting the file time needs an open file, so each leftover is reopened for reading and
        // writing.
        QFile f(leftover);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
    }

    ModalAnswerer answerer;
    App()->Event_OpenDocument(file);
    // Opening reports the kept copies in a message. The wait, up to 5 s, lets that message show.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !answerer.texts().isEmpty(); }, 5000));

    const QString copy = QStringLiteral("Errands (recovered 2026-03-04 05.06.07).tavlin");
    // Both leftovers have the same time, so the second copy gets ", 2" added to avoid a name
    // clash.
    const QString second = QStringLiteral("Errands (recovered 2026-03-04 05.06.07, 2).tavlin");
    // Taken in the order of their names.
    EXPECT_EQ(answerer.texts(),
              QStringList{BasicListWindow::RecoveredCopiesText(
                  QStringLiteral("Errands"),
                  QStringLiteral("\u201C%1\u201D, \u201C%2\u201D").arg(copy, second))});
    // Hidden files are listed too, so a leftover still present in the folder would be counted
    // whatever its name.
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    EXPECT_EQ(files, (QStringList{copy, second, QStringLiteral("Errands.tavlin")}));
    // Both copies keep their bytes, including the copy that was cut short.
    EXPECT_EQ(TestKit::readBytes(folder + u'/' + copy), newer.left(300));
    EXPECT_EQ(TestKit::readBytes(folder + u'/' + second), newer);
    BasicListWindow* window = App::WindowForFile(file);
    ASSERT_NE(window, nullptr);
    // The document opens as it was on disk ("Call mum"), not as the leftover's newer text.
    EXPECT_EQ(Rows(window->MainList),
              (QStringList{QStringLiteral("Call mum"), QStringLiteral("Buy milk"), QString()}));
}
