// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "AppQuit.h"
#include "document/DocumentRecordsReader.h"
#include "document/RPreferences.h"
#include "framework/MenuCommandTarget.h"
#include "listwindow/DocumentRead.h"
#include "listwindow/SaveOnClose.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class BasicListWindow;
class ListWindowServices;
class MainMenu;
class QAction;
class QWidget;

// The application object: opens documents in main list windows, owns the one preferences
// store and answers the application-wide menu commands. One instance, created at start-up.
class App : public QObject, public MenuCommandTarget {
    Q_OBJECT
public:
    App();
    ~App() override;

    // Nothing until the first NewDocument or OpenDocument opens the preferences; from then on
    // the same store for the life of the process.
    std::unique_ptr<RPreferences> Preferences;

    // The shared menu bar that the application shows (set at start-up; not owned).
    class MainMenu* MenuBar = nullptr;
    // What each main list window is handed when the application makes it (tests may put
    // their own in its place).
    std::shared_ptr<ListWindowServices> WindowServices;

    // "Quit" that no window took: every window through its close steps, then the end.
    void Quit() { mQuit.Start(AppQuit::Reason::ByUser); }
    // The quit, from the user's Quit or an end with nobody to answer until the loop ends.
    const AppQuit& Quitting() const { return mQuit; }

    // Application events.
    virtual void Event_Deactivate();
    // The reopen event ("aevt", "rapp") with no window open opens the default document again.
    // Answers false in every case.
    virtual bool Event_HandleAppleEvent(const QString& eventClass, const QString& eventID);
    virtual void Event_OpenDocument(const QString& path);
    void Event_EnableMenuItems();
    virtual void Event_Open();
    virtual void Event_NewDocument();

    // Menu handlers (bound by item name at start-up); each answers true.
    bool AppleAbout_Action();
    bool HelpTavlinHelp_Action();
    bool HelpVisitMorvantaSoftware_Action();
    bool HelpProvideFeedback_Action();
    bool HelpCheckForUpdates_Action();

    // How documents open. Files from BackgroundFrom bytes on are read on a worker thread while
    // the windows go on working (negative: none); smaller ones open at once. The rest is handed
    // to each window that opens one.
    struct OpenSettings {
        qint64 BackgroundFrom = qint64(4) << 20;
        int ProgressDelay = 500;
        DocumentLoadControl Load;
    };
    OpenSettings Opening;
    // The settings a launch starts with (the application object takes them too).
    static OpenSettings LaunchOpenSettings();

    // Reads begun at launch for the documents the launch is to open (the files, none: the
    // default document) that open on a worker, so that they are read while the program builds
    // its menus and windows. Those begun already are not begun again. The default document is
    // found only once the application object exists.
    using BegunReads = std::vector<std::unique_ptr<DocumentRead>>;
    static void BeginReads(const QStringList& files, const OpenSettings& settings,
                           BegunReads& begun);
    static BegunReads BeginReads(const QStringList& files, const OpenSettings& settings)
    {
        BegunReads begun;
        BeginReads(files, settings, begun);
        return begun;
    }

    // Each file in a window of its own; none: the default document. A window goes on with the
    // read begun for its file, if any; the rest are stopped.
    void OpenFiles(const QStringList& files, BegunReads begun = {});
    // Files handed over by a later launch: opened unless the program is quitting (false: the
    // launch waits for this program to end and then runs on its own).
    bool OpenHandedOver(const QStringList& files);
    // From the user's quit until the event loop ends, unless a window stopped it.
    bool QuitUnderWay() const { return mQuit.UnderWay(); }

    // "Tavlin Data.tavlin" in the documents folder; the file need not exist.
    static QString defaultDocument();
    void SetupPreferences();

    // The main list window that shows the file, if any (paths compared once resolved).
    static BasicListWindow* WindowForFile(const QString& path);
    // Every window of every kind that is open.
    static int WindowCount();
    // SIGTERM, SIGINT and SIGHUP close every window on the event loop (so every document is
    // saved, or written to a recovery copy when it cannot be) instead of killing the process.
    static void InstallTerminationHandlers();
    static void RemoveTerminationHandlers();
    // After an allocation failed outside the reading of a document: every document goes to a
    // recovery copy (none is written over its file, whose records may be half changed), every
    // window closes and the program ends with status 1.
    static void EndAfterAllocationFailure();

    // The maker's copyright line in the About box.
    static QString CopyrightText();
    // The texts of the failure messages.
    static QString NewDocumentFailedText();
    static QString OpenDocumentFailedText();
    static QString PreferencesFailedText();
    static QString NotEnoughMemoryText(const QString& fileName);
    // A document with one record larger than the largest (in bytes) a document may hold.
    static QString RecordTooLargeText(const QString& fileName, qint64 largest);
    // A document that another running program has open (process 0: not known).
    static QString DocumentInUseText(const QString& fileName, qint64 process);
    // A document that was not opened because no lock could be made for it.
    static QString LockUnavailableText(const QString& fileName, const QString& problem);
    // A document whose file is missing or cannot be read, with the reason.
    static QString NotReadableText(const QString& file, const QString& reason);

protected:
    // A file handed over by the system while running (QFileOpenEvent) opens like any other.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Over its window when there is one, so that it is not a lone box mid-screen.
    void showMessage(const QString& text, QWidget* over = nullptr);
    void onApplicationStateChanged(Qt::ApplicationState state);
    void onSessionEnd();
    // Why the document of a window that failed to open or create it was not opened.
    static QString notOpenedText(const BasicListWindow* window, const QString& file,
                                 const QString& otherwise);
    // After the window's open ended: tells why it failed (and closes the window), or what was
    // damaged in the document.
    void documentOpened(BasicListWindow* window, const QString& path, bool opened);
    // Why file cannot be read at all; empty when it can.
    static QString unreadableReason(const QString& file);
    // Also on standard error, for whoever named the file on a command line.
    void reportNotOpened(const QString& text, QWidget* over);

    // While OpenFiles opens a launch's files.
    BegunReads mBegunReads;
    AppQuit mQuit;
};

// The one application object; null before start-up made it and after shutdown. The accessor
// hides the class name, so write `auto* app = App();` (or `class App*`).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow" // the accessor is named after its class
App* App();
#pragma GCC diagnostic pop
// Makes the application object the registered one (start-up); null unregisters.
void RegisterApp(class App* app);

// The "Close" item of the application's menu bar; null without an application or menu bar.
QAction* FileClose();
