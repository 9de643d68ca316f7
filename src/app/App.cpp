// SPDX-License-Identifier: GPL-3.0-or-later
#include "App.h"

#include "AppWindowServices.h"
#include "appkit/MainMenu.h"
#include "appkit/MakerSite.h"
#include "appkit/Pictures.h"
#include "controls/QZGraphics.h"
#include "document/MorvantaKit.h"
#include "framework/DialogPlace.h"
#include "framework/FloatingWindow.h"
#include "help/Check4UpdateThread.h"
#include "help/HelpWindow.h"
#include "help/QZAboutBoxKit.h"
#include "listwindow/BasicListWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileOpenEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class App* gApp = nullptr;

// The self-pipe that carries a termination signal onto the event loop.
int gSignalFds[2] = {-1, -1};
QSocketNotifier* gSignalNotifier = nullptr;
constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onTerminationSignal(int)
{
    const char byte = 1;
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(gSignalFds[0], &byte, 1);
    errno = saved;
}

#ifdef TAVLIN_TEST_HOOKS
// End-to-end checks run the program itself: they open small files slowly enough to be seen.
qint64 testSetting(const char* name, qint64 otherwise)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok ? value : otherwise;
}
#endif

QString resolvedPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

}

App::App() : WindowServices(std::make_shared<AppWindowServices>(this))
{
    if (auto* guiApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(guiApp, &QGuiApplication::applicationStateChanged, this,
                &App::onApplicationStateChanged);
        connect(guiApp, &QGuiApplication::commitDataRequest, this, &App::onSessionEnd);
        connect(guiApp, &QCoreApplication::aboutToQuit, this, &App::onSessionEnd);
        guiApp->installEventFilter(this);
    }
    Opening = LaunchOpenSettings();
}

App::OpenSettings App::LaunchOpenSettings()
{
    OpenSettings settings;
#ifdef TAVLIN_TEST_HOOKS
    settings.BackgroundFrom =
        testSetting("TAVLIN_TEST_OPEN_IN_BACKGROUND_FROM", settings.BackgroundFrom);
    settings.ProgressDelay =
        int(testSetting("TAVLIN_TEST_OPEN_PROGRESS_DELAY_MS", settings.ProgressDelay));
    settings.Load.LargestRecord =
        testSetting("TAVLIN_TEST_LARGEST_RECORD", settings.Load.LargestRecord);
    settings.Load.ChunkSize = testSetting("TAVLIN_TEST_OPEN_CHUNK", settings.Load.ChunkSize);
    const qint64 pace = testSetting("TAVLIN_TEST_OPEN_PACE_MS", 0);
    // While this file exists a read on a worker waits, so that a check can act while it is
    // under way; a small file read on the window's thread would hold the whole program.
    const QString hold = qEnvironmentVariable("TAVLIN_TEST_OPEN_HOLD_FILE");
    if (pace > 0 || !hold.isEmpty()) {
        settings.Load.Progress = [pace, hold](qint64, qint64) {
            if (pace > 0)
                QThread::msleep(quint64(pace));
            const QCoreApplication* application = QCoreApplication::instance();
            if (application && QThread::currentThread() == application->thread())
                return;
            while (!hold.isEmpty() && QFileInfo::exists(hold)
                   && !QThread::currentThread()->isInterruptionRequested())
                QThread::msleep(20);
        };
    }
#endif
    return settings;
}

void App::BeginReads(const QStringList& files, const OpenSettings& settings, BegunReads& begun)
{
    if (settings.BackgroundFrom < 0)
        return;
    const QStringList wanted = files.isEmpty() ? QStringList{defaultDocument()} : files;
    for (const QString& file : wanted) {
        const QFileInfo info(file);
        // Only what would be read on a worker anyway: a small file opens at once.
        if (file.isEmpty() || !info.isFile() || info.size() < settings.BackgroundFrom)
            continue;
        const bool already = std::any_of(
            begun.begin(), begun.end(), [&file](const auto& read) { return read->Path() == file; });
        if (already)
            continue;
        auto document = std::make_shared<TavlinPortableFormat>();
        document->Load = settings.Load;
        begun.push_back(std::make_unique<DocumentRead>(std::move(document), file));
    }
}

bool App::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::FileOpen) {
        const QString file = static_cast<QFileOpenEvent*>(event)->file();
        if (!file.isEmpty()) {
            Event_OpenDocument(file);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

App::~App()
{
    if (gApp == this)
        RegisterApp(nullptr);
}

void App::Event_Deactivate()
{
    // Nothing to write before the first document opened the preferences.
    if (Preferences)
        Preferences->Commit();
}

bool App::Event_HandleAppleEvent(const QString& eventClass, const QString& eventID)
{
    if (eventClass == QLatin1String("aevt") && eventID == QLatin1String("rapp")
        && WindowCount() == 0)
        Event_NewDocument();
    return false;
}

void App::Event_OpenDocument(const QString& path)
{
    if (!Preferences)
        SetupPreferences();
    // A second window on one file would let the window closed last overwrite the other's edits.
    if (BasicListWindow* open = WindowForFile(path)) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new BasicListWindow(WindowServices);
    if (mQuit.Unattended())
        window->SetCloseReason(SaveOnClose::Reason::Unattended);
    window->OpenProgressDelay = Opening.ProgressDelay;
    window->DocumentLoad = Opening.Load;
    std::unique_ptr<DocumentRead> begun;
    for (auto read = mBegunReads.begin(); read != mBegunReads.end(); ++read) {
        if ((*read)->Path() == path) {
            begun = std::move(*read);
            mBegunReads.erase(read);
            break;
        }
    }
    const QFileInfo info(path);
    if (begun
        || (Opening.BackgroundFrom >= 0 && info.isFile()
            && info.size() >= Opening.BackgroundFrom)) {
        // Meanwhile the event loop runs: windows paint, other launches are answered.
        connect(window, &BasicListWindow::DocumentOpenFinished, this,
                [this, window, path](bool opened) { documentOpened(window, path, opened); });
        if (!window->BeginOpenDocument(path, std::move(begun)))
            documentOpened(window, path, false);
        return;
    }
    documentOpened(window, path, window->OpenDocument(path));
}

void App::documentOpened(BasicListWindow* window, const QString& path, bool opened)
{
    if (!opened) {
        const QString reason = unreadableReason(path);
        reportNotOpened(reason.isEmpty() ? notOpenedText(window, path, OpenDocumentFailedText())
                                         : NotReadableText(path, reason),
                        window);
        window->close();
        return;
    }
    const QString damaged = window->DamagedDocumentText();
    if (!damaged.isEmpty())
        showMessage(damaged, window);
}

// The application enables no item of its own: the items enable themselves or the windows do.
void App::Event_EnableMenuItems() {}

// The application's open event asks for nothing: the launch's files open through OpenFiles.
void App::Event_Open() {}

void App::Event_NewDocument()
{
    if (!Preferences)
        SetupPreferences();
    const QString file = defaultDocument();
    // Also when its window has it but the file has gone meanwhile: that window writes it again.
    if (!file.isEmpty() && (QFileInfo::exists(file) || WindowForFile(file))) {
        Event_OpenDocument(file);
        return;
    }
    auto* window = new BasicListWindow(WindowServices);
    if (mQuit.Unattended())
        window->SetCloseReason(SaveOnClose::Reason::Unattended);
    if (!window->NewDocument(file)) {
        reportNotOpened(notOpenedText(window, file, NewDocumentFailedText()), window);
        window->close();
    }
}

QString App::notOpenedText(const BasicListWindow* window, const QString& file,
                           const QString& otherwise)
{
    const QString name = QFileInfo(file).fileName();
    if (window->DocumentInUse())
        return DocumentInUseText(name, window->DocumentInUseBy());
    if (!window->DocumentLockProblem().isEmpty())
        return LockUnavailableText(name, window->DocumentLockProblem());
    if (window->DocumentRecordTooLarge())
        return RecordTooLargeText(name, window->DocumentLoad.LargestRecord);
    if (window->DocumentTooLarge())
        return NotEnoughMemoryText(name);
    return otherwise;
}

QString App::unreadableReason(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return QStringLiteral("it does not exist");
    if (info.isDir())
        return QStringLiteral("it is a folder");
    // Opening a pipe would wait for a writer.
    if (!info.isFile())
        return QStringLiteral("it is not a regular file");
    QFile readable(file);
    if (!readable.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read (%1)").arg(readable.errorString());
    return QString();
}

void App::reportNotOpened(const QString& text, QWidget* over)
{
    std::fprintf(stderr, "Tavlin: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    showMessage(text, over);
}

void App::OpenFiles(const QStringList& files, BegunReads begun)
{
    mBegunReads = std::move(begun);
    if (files.isEmpty()) {
        Event_NewDocument();
    } else {
        for (const QString& file : files)
            Event_OpenDocument(file);
    }
    // Those no window took (a file already open, named twice) are stopped.
    mBegunReads.clear();
}

bool App::OpenHandedOver(const QStringList& files)
{
    // Opened now, the window would be closed by the quit under way, or never shown.
    if (QuitUnderWay())
        return false;
    OpenFiles(files);
    return true;
}

bool App::AppleAbout_Action()
{
    // No icon picture gives a box without an icon.
    QZAboutBoxKit::QZAboutShowStandardAbout(QZGraphics::PictureAndMask(Pictures::iconPic()),
                                            QStringLiteral("Tavlin"), CopyrightText());
    return true;
}

bool App::HelpTavlinHelp_Action()
{
    // Also when the user minimised it: asking again shows it.
    FloatingWindow::BringForward(HelpWindow(Preferences.get()), true);
    return true;
}

bool App::HelpVisitMorvantaSoftware_Action()
{
    MakerSite::Open(MakerSite::Home());
    return true;
}

bool App::HelpProvideFeedback_Action()
{
    MakerSite::Open(MakerSite::Page(QStringLiteral("/tavlin/feedback.html")));
    return true;
}

bool App::HelpCheckForUpdates_Action()
{
    // Runs on the event loop without blocking it; a check already under way is not repeated.
    Check4UpdateThread::Start();
    return true;
}

QString App::defaultDocument()
{
    const QString folder = MorvantaKit::DocumentsFolder();
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(QStringLiteral("Tavlin Data.tavlin"));
}

void App::SetupPreferences()
{
    const QString folder = MorvantaKit::PreferencesFolder();
    const QString file =
        folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("Tavlin Preferences"));
    Preferences = std::make_unique<RPreferences>();
    if (!Preferences->Open(file))
        showMessage(PreferencesFailedText());
    Preferences->SetFileCreator(QStringLiteral("pref"));
    // The maker's site (update check, web pages) may point at a mirror; MakerSite takes only an
    // http or https address and keeps its https default otherwise.
    const QString site = Preferences->GetString(QStringLiteral("MakerSite"), QString());
    if (!site.isEmpty())
        MakerSite::SetHome(QUrl(site));
}

BasicListWindow* App::WindowForFile(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    const QString wanted = resolvedPath(path);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<BasicListWindow*>(w);
        if (!window || !window->isVisible()
            || (!window->HasLoadedDocument() && !window->OpeningDocument()))
            continue;
        const QString file = window->DocumentFile();
        if (!file.isEmpty() && resolvedPath(file) == wanted)
            return window;
    }
    return nullptr;
}

int App::WindowCount()
{
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !w->windowFlags().testFlag(Qt::Popup)
            && !w->windowFlags().testFlag(Qt::ToolTip))
            ++count;
    }
    return count;
}

void App::InstallTerminationHandlers()
{
    if (gSignalNotifier)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalFds) != 0)
        return;
    ::fcntl(gSignalFds[0], F_SETFL, O_NONBLOCK);
    ::fcntl(gSignalFds[1], F_SETFL, O_NONBLOCK);
    gSignalNotifier = new QSocketNotifier(gSignalFds[1], QSocketNotifier::Read);
    QObject::connect(gSignalNotifier, &QSocketNotifier::activated, [] {
        char buffer[16];
        while (::read(gSignalFds[1], buffer, sizeof buffer) > 0) {}
        if (class App* app = ::App())
            app->mQuit.Start(AppQuit::Reason::Unattended);
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kTerminationSignals)
        ::sigaction(sig, &action, nullptr);
}

void App::RemoveTerminationHandlers()
{
    if (!gSignalNotifier)
        return;
    for (int sig : kTerminationSignals)
        ::signal(sig, SIG_DFL);
    delete gSignalNotifier;
    gSignalNotifier = nullptr;
    ::close(gSignalFds[0]);
    ::close(gSignalFds[1]);
    gSignalFds[0] = gSignalFds[1] = -1;
}

void App::EndAfterAllocationFailure()
{
    std::fputs("Tavlin: out of memory; every open document goes to a recovery copy.\n", stderr);
    std::fflush(stderr);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<BasicListWindow*>(w))
            window->EndWithRecoveryCopy();
    }
    class App* app = ::App();
    if (app)
        app->mQuit.Start(AppQuit::Reason::OutOfMemory);
    // A window that stayed open does not keep the program running. (Only then: an exit asked
    // for outside the event loop would end every loop run after it.)
    if (!app || app->mQuit.state() != AppQuit::State::Ended)
        QCoreApplication::exit(1);
}

QString App::CopyrightText()
{
    return QStringLiteral("Copyright \u00A9 2026 Morvanta Software");
}

QString App::NewDocumentFailedText()
{
    return QStringLiteral("There was a problem creating your default document.");
}

QString App::OpenDocumentFailedText()
{
    return QStringLiteral("There was a problem opening the selected document.");
}

QString App::DocumentInUseText(const QString& fileName, qint64 process)
{
    const QString program = process > 0
        ? QStringLiteral("another copy of Tavlin (process %1)").arg(process)
        : QStringLiteral("another copy of Tavlin");
    return QStringLiteral("The document \u201C%1\u201D is open in %2. Close it there, then open it "
                          "here again.")
        .arg(fileName, program);
}

QString App::LockUnavailableText(const QString& fileName, const QString& problem)
{
    return QStringLiteral("The document \u201C%1\u201D was not opened: Tavlin could not lock it "
                          "against changes by another copy of Tavlin, because %2.")
        .arg(fileName, problem);
}

QString App::NotReadableText(const QString& file, const QString& reason)
{
    return QStringLiteral("The document \u201C%1\u201D could not be opened: %2.")
        .arg(QDir::toNativeSeparators(file), reason);
}

QString App::NotEnoughMemoryText(const QString& fileName)
{
    return QStringLiteral("The document \u201C%1\u201D is too large to open: there is not "
                          "enough memory for it. Your other documents are not affected.")
        .arg(fileName);
}

QString App::RecordTooLargeText(const QString& fileName, qint64 largest)
{
    QString size = QStringLiteral("%1 bytes").arg(largest);
    const char* units[] = {"GiB", "MiB", "KiB"};
    for (int i = 0; i < 3; ++i) {
        const qint64 unit = qint64(1) << (10 * (3 - i));
        if (largest >= unit) {
            size = QStringLiteral("%1 %2")
                       .arg(double(largest) / double(unit), 0, 'g', 3)
                       .arg(QLatin1String(units[i]));
            break;
        }
    }
    return QStringLiteral("The document \u201C%1\u201D is too large to open: it holds a value "
                          "larger than %2, more than Tavlin keeps in memory. The file was "
                          "left as it is; your other documents are not affected.")
        .arg(fileName, size);
}

QString App::PreferencesFailedText()
{
    return QStringLiteral("Couldn't create preferences file, may not work well on locked disk.");
}

void App::showMessage(const QString& text, QWidget* over)
{
    // Not on the stack: a quit (a termination signal) may close and delete the window while
    // the message is placed or shown, and the window takes its children along.
    QPointer<QMessageBox> box = new QMessageBox(over);
    if (over)
        box->setWindowModality(Qt::WindowModal);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setStandardButtons(QMessageBox::Ok);
    // A window that failed to open has only just been shown: the message stands over it once
    // it is in place, not where it was before the window manager placed it.
    // A quit meanwhile leaves nobody to answer it.
    DialogPlace::ExecOver(box, over, [this] { return !mQuit.UnderWay(); });
    delete box;
}

void App::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationInactive)
        Event_Deactivate();
}

void App::onSessionEnd()
{
    // The session (or the event loop) ends: every document is saved by its window's close,
    // and nobody is there to answer when one cannot be.
    mQuit.Start(AppQuit::Reason::Unattended);
}

class App* App()
{
    return gApp;
}

void RegisterApp(class App* app)
{
    gApp = app;
}

QAction* FileClose()
{
    if (!gApp || !gApp->MenuBar)
        return nullptr;
    return gApp->MenuBar->Child(QStringLiteral("FileClose"));
}
