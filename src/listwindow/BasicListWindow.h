// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "DocumentRead.h"
#include "LabelFilterController.h"
#include "ListDataSource.h"
#include "ListWindowCommands.h"
#include "SaveOnClose.h"
#include "appkit/MainMenu.h"
#include "document/DocumentOwner.h"
#include "document/TavlinPortableFormat.h"
#include "framework/FileLock.h"
#include "framework/MenuCommandTarget.h"

#include <QMainWindow>
#include <QString>
#include <memory>
#include <vector>

class QKeyEvent;
class QZContextualMenu;
class QZToolbar;
class ListWindowServices;
class ToDoListBox;

// The main list window: one per open document. It owns its document, opens it under the file's
// lock and writes it when it closes (the only time it is written after creation), and lays out
// the toolbar, the "Show:" label filter and search field, and the to-do list. What it does when
// asked is its commands'; the field's answers are its filter's, the list's items its data
// source's.
class BasicListWindow : public QMainWindow,
                        public DocumentOwner,
                        public MenuCommandTarget,
                        public MenuItemsEnabler {
    Q_OBJECT
public:
    // Shows at once, titled "My Tavlin List", without a document. The services are what the
    // application hands it (never null).
    explicit BasicListWindow(std::shared_ptr<ListWindowServices> services);
    ~BasicListWindow() override;

    // Content-area geometry of the window as designed.
    static constexpr int kContentWidth = 350;
    static constexpr int kContentHeight = 350;
    // The toolbar as designed; a larger interface font makes it higher.
    static constexpr int kToolbarHeight = 60;

    // The window's document; null until OpenDocument or NewDocument made one.
    std::shared_ptr<TavlinPortableFormat> Document;

    // Loads the file into a new document. False (and no set-up) when there is no file, when
    // another running program has it open (DocumentInUse tells), when it cannot be locked
    // (DocumentLockProblem tells) or it did not load.
    bool OpenDocument(const QString& path);
    // OpenDocument with the file read and its document built on a worker thread while the
    // window goes on painting; when that takes longer than OpenProgressDelay ms, a progress
    // window with Cancel stands over the window (Cancel closes it without writing anything).
    // DocumentOpenFinished tells the outcome, unless the window closed first. False at once,
    // and nothing follows, when there is no file or it cannot be claimed. A read of the file
    // begun earlier is gone on with, unless the file has changed since it began.
    bool BeginOpenDocument(const QString& path, std::unique_ptr<DocumentRead> begun = nullptr);
    int OpenProgressDelay = 500;
    // While BeginOpenDocument's worker reads; null otherwise.
    class DocumentOpening* Opening() const { return mOpening; }
    // How the next document is read (its limits, and watchers called on the reading thread).
    DocumentLoadControl DocumentLoad;
    // A new document with the starting content, written to the file at once. False when there
    // is no file, when another running program has it open, or it could not be written.
    bool NewDocument(const QString& path);
    // After OpenDocument or NewDocument answered false: whether another running program holds
    // the file, and which process (0 when unknown).
    bool DocumentInUse() const { return mInUseBy >= 0; }
    qint64 DocumentInUseBy() const { return mInUseBy; }
    // Or why no lock could be made for the file (it is then not opened); empty otherwise.
    QString DocumentLockProblem() const { return mLockProblem; }
    // After OpenDocument answered false: the document did not fit in the memory the program
    // can get (nothing of it is kept).
    bool DocumentTooLarge() const { return mTooLarge; }
    // Of those, one that holds a record larger than DocumentLoad.LargestRecord.
    bool DocumentRecordTooLarge() const { return mRecordTooLarge; }
    // After OpenDocument: what the user is told about a file that ended partway through a
    // record (what was kept, what was left out); empty for a whole file.
    QString DamagedDocumentText() const;
    // After an allocation failed where it could not be refused: the document goes to a
    // recovery copy (its file is left as it was, since the records may be half changed) and
    // the window closes without writing.
    void EndWithRecoveryCopy();
    // Why the close requests from now on come (a quit, the end of the program); the user's
    // own closes otherwise.
    void SetCloseReason(SaveOnClose::Reason reason) { mSaving->SetReason(reason); }
    void SetupUI();
    // "All Labels" and one row per label; selects the row of the stored filter label.
    void BuildSelectLabelMenu() override;

    // True once the document loaded or was created and written: only such a document is ever
    // written back.
    bool HasLoadedDocument() const { return Document && mDocumentLoaded; }
    // Also the file being opened, while it is.
    QString DocumentFile() const { return Document ? Document->getFile() : mOpeningFile; }
    bool OpeningDocument() const { return mOpening != nullptr; }

    // Window events.
    void Event_Activate();
    void Event_Deactivate();
    bool Event_MouseDown(int x, int y);
    // appQuitting stays in the window event's form; every close does the same, so it is unread.
    bool Event_CancelClose(bool appQuitting);
    void Event_Close();

    // DocumentOwner.
    void reloadMainList() override;
    RemoveLabelAnswer shouldRemoveLabel(int count) override;
    void selectLabelByText(const QString& name) override;

    // MenuItemsEnabler.
    void EnableMenuItems() override;

    // What the window does when asked (menus, toolbar, the list's menu and keys).
    ListWindowCommands& Commands() { return mCommands; }
    // The "Show:" field's label rows, stored label and search.
    LabelFilterController& Filter() { return mFilter; }
    const LabelFilterController& Filter() const { return mFilter; }
    // The list's items, read from the document as the field selects them.
    ListDataSource& DataSource() { return mDataSource; }

    // The controls, for the window's own code and for tests.
    QZToolbar* MainToolbar = nullptr;
    ToDoListBox* MainList = nullptr;
    // Kept as one of the window's named controls; nothing fills or shows it (see the item menu).
    QZContextualMenu* defaultContextualMenu = nullptr;

    // True while the document is written at close; the window closes when the write has
    // finished.
    bool SaveInProgress() const { return mSaving->Writing(); }
    // The writing of the document at close.
    SaveOnClose* Saving() const { return mSaving; }

    // Copies names the recovery copies, each in quotation marks.
    static QString RecoveredCopiesText(const QString& displayName, const QString& copies);

signals:
    // After BeginOpenDocument: whether the document opened (false: as OpenDocument's false).
    void DocumentOpenFinished(bool opened);
    // The window has closed (its document written, or kept in a recovery copy).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void AddMenuHandlers();
    void layoutControls();
    // Takes the file's lock; false when a running program holds it (DocumentInUse then tells
    // by whom) or no lock can be made (DocumentLockProblem tells why).
    bool claimFile(const QString& path);
    // The steps of an open before and after the document is read.
    bool prepareOpen(const QString& path);
    bool finishOpen(bool loaded);
    // Starts the worker for mOpeningFile: the read begun earlier, or one of Document.
    void startOpening(std::unique_ptr<DocumentRead> begun);
    void backgroundOpenFinished(bool loaded);
    // Tells the user where the new files of interrupted saves were kept.
    void tellRecoveredCopies(const QStringList& copies);
    // The close's last steps, once it is sure: the file is let go, the window closes and says
    // so. The one way every close ends.
    void completeClose();
    // Follows the close: no input and no reading of the document from the end of the edits
    // until the window closes, or is the user's again after a failed write.
    void savingStateChanged(SaveOnClose::State state);
    // Hands the list the keys typed while the document was read, in order.
    void typeHeldKeys();

    const std::shared_ptr<ListWindowServices> mServices;
    LabelFilterController mFilter;
    ListDataSource mDataSource;
    ListWindowCommands mCommands;
    QWidget* mContent = nullptr;
    bool mDocumentLoaded = false;
    // The window's claim on its file, so that no other program writes it meanwhile.
    FileLock mFileLock;
    qint64 mInUseBy = -1;
    QString mLockProblem;
    bool mTooLarge = false;
    bool mRecordTooLarge = false;
    class DocumentOpening* mOpening = nullptr;
    // The worker goes on with a read begun before the file was claimed.
    bool mOpeningBegun = false;
    QString mOpeningFile;
    QStringList mRecoveredCopies;
    SaveOnClose* mSaving = nullptr;
    // A search was still to run when the close ended the edits.
    bool mSearchPendingAtClose = false;
    // Typed while the document is read: the list takes them once it shows the document.
    std::vector<std::unique_ptr<QKeyEvent>> mHeldKeys;
};
