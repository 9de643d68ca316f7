// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "DocumentRead.h"
#include "LabelFilterController.h"
#include "ListDataSource.h"
#include "SaveOnClose.h"
#include "appkit/MainMenu.h"
#include "document/DocumentOwner.h"
#include "document/LabelListItem.h"
#include "document/TavlinPortableFormat.h"
#include "framework/FileLock.h"
#include "framework/MenuCommandTarget.h"

#include <QColor>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;
class QZContextualMenu;
class QZToolbar;
class QZToolbarItem;
class ListWindowServices;
class ToDoListBox;

// The main list window: one per open document. It owns its document and shows it through the
// toolbar, the "Show:" label filter and search field, and the to-do list. Closing it is the
// only time its document is written after creation.
class BasicListWindow : public QMainWindow,
                        public ListDataSource,
                        public LabelFilterController,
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
    QAction* getViewShowCompleted() const;

    // True once the document loaded or was created and written: only such a document is ever
    // written back.
    bool HasLoadedDocument() const { return Document && mDocumentLoaded; }
    // Also the file being opened, while it is.
    QString DocumentFile() const { return Document ? Document->getFile() : mOpeningFile; }
    bool OpeningDocument() const { return mOpening != nullptr; }

    // Commands shared by the toolbar, the menus and the list.
    void DoPrint();
    bool ShouldDeleteItem();
    QList<LabelListItem::Ptr> getLabelList() const;
    void DoEditLabels();
    void DoGetInfo();

    // Menu command handlers (bound by item name).
    bool FileClose_Action();
    bool ViewShowCompleted_Action();
    bool FilePrint_Action();
    bool EditSelectAll_Action();
    bool FileGetInfo_Action();
    bool ViewRefresh_Action();
    bool EditFind_Action();
    bool ViewLargerFont_Action();
    bool ViewSmallerFont_Action();
    bool ViewDefaultFont_Action();

    // The list's events beyond its data source (ListDataSource answers those).
    bool MainList_CellAction(int32_t row, int32_t column);
    void MainList_Change();
    void MainList_EnableMenuItems();

    // The list's keys and contextual menu.
    bool MainList_KeyDown(const QString& key);
    bool MainList_ConstructContextualMenu(QMenu* base, int x, int y);
    bool MainList_ContextualMenuAction(QAction* item);
    void MainList_BuildContextualMenu(QZContextualMenu* menu);

    // The toolbar.
    void MainToolbar_Open();
    void MainToolbar_Action(QZToolbarItem* item);
    bool MainToolbar_ValidateItem(QZToolbarItem* item);

    // Window events.
    void Event_Activate();
    void Event_Deactivate();
    bool Event_MouseDown(int x, int y);
    bool Event_CancelClose(bool appQuitting);
    void Event_Close();

    // DocumentOwner.
    void reloadMainList() override;
    RemoveLabelAnswer shouldRemoveLabel(int count) override;
    void selectLabelByText(const QString& name) override;

    // MenuItemsEnabler.
    void EnableMenuItems() override;

    // The controls, for the window's own code and for tests.
    QZToolbar* MainToolbar = nullptr;
    ToDoListBox* MainList = nullptr;
    QZContextualMenu* defaultContextualMenu = nullptr;

    // True while the document is written at close; the window closes when the write has
    // finished.
    bool SaveInProgress() const { return mSaving->Writing(); }
    // The writing of the document at close.
    SaveOnClose* Saving() const { return mSaving; }

    // Copies names the recovery copies, each in quotation marks.
    static QString RecoveredCopiesText(const QString& displayName, const QString& copies);
    // The delete confirmation's message.
    static QString DeleteConfirmationText();

signals:
    // After BeginOpenDocument: whether the document opened (false: as OpenDocument's false).
    void DocumentOpenFinished(bool opened);
    // The window has closed (its document written, or kept in a recovery copy).
    void closed();

protected:
    // ListDataSource and LabelFilterController.
    TavlinPortableFormat* SourceDocument() const override { return Document.get(); }
    ListFilterState SourceFilter() const override { return LabelFilterState(); }
    TavlinPortableFormat* FilterDocument() const override { return Document.get(); }
    bool DocumentReadable() const override { return !mSaving->EditsEnded(); }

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
    bool isItemRowSelected() const;
    // Get Info; with enterIfShown, an info window that already shows the selected item
    // takes the keyboard.
    void showInfo(bool enterIfShown);
    // Marks the records deleted (those selected when the user was asked) and reloads.
    void deleteItems(const QList<HTMLTag::Ptr>& items);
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
    QWidget* mContent = nullptr;
    bool mDocumentLoaded = false;
    bool mOpeningDocument = false;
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
