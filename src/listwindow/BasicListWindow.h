// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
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

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QZContextualMenu;
class QZToolbar;
class QZToolbarItem;
class LabelFilterField;
class ListWindowServices;
class SearchableComboBox;
class ToDoListBox;

// The main list window: one per open document. It owns its document and shows it through the
// toolbar, the "Show:" label filter and search field, and the to-do list. Closing it is the
// only time its document is written after creation.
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
    // and nothing follows, when there is no file or it cannot be claimed.
    bool BeginOpenDocument(const QString& path);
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
    void SetupUI();
    // "All Labels" and one row per label; selects the row of the stored filter label.
    void BuildSelectLabelMenu() override;
    QAction* getViewShowCompleted() const;
    // Stores the filter label on the document and, when asked, reloads the list.
    void changeView(int32_t labelRef, bool reload);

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

    // The list's data source.
    int32_t MainList_ProvideSelectedLabel();
    QColor MainList_ObjectColorForText(const HTMLTag::Ptr& item, bool& useColor);
    QString MainList_ObjectLabelName(const HTMLTag::Ptr& item);
    void MainList_ObjectChangedToCheckedValue(const HTMLTag::Ptr& item, bool state);
    HTMLTag::Ptr MainList_ObjectAtIndex(int32_t index, QString& title, bool& completed);
    int32_t MainList_ObjectNumberOfObjects();
    void MainList_ObjectChangedToValue(const HTMLTag::Ptr& item, const QString& text);
    HTMLTag::Ptr MainList_ObjectForNewValue(const QString& text);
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

    // The filter field and its search timer.
    void SelectLabel_MouseEnter();
    bool SelectLabel_MouseDown(int x, int y);
    void SelectLabel_LostFocus();
    void SelectLabel_GotFocus();
    void SelectLabel_Change();
    void SelectLabel_ChosenFromPopup();
    void SelectLabel_TextChanged();
    void ReloadTimer_Action();
    // Keys that reach the window itself (and Return and Escape typed into the filter field).
    bool Event_KeyDown(const QString& key);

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

    // The label in a filter row's tag; null for row 0 and rows out of range.
    LabelListItem::Ptr SelectLabelTag(int row) const;
    // The label number a filter row shows: 0 (all labels) for row 0 and rows out of range.
    int32_t SelectLabelRefNum(int row) const;

    // The controls, for the window's own code and for tests.
    QZToolbar* MainToolbar = nullptr;
    ToDoListBox* MainList = nullptr;
    QZContextualMenu* defaultContextualMenu = nullptr;
    SearchableComboBox* SelectLabel = nullptr;
    QLabel* StaticText1 = nullptr;
    QTimer* ReloadTimer = nullptr;
    bool mSelectLabelHasFocus = false;

    // True while the document is written at close on a worker thread; the window closes when
    // the write has finished.
    bool SaveInProgress() const { return mSaveThread != nullptr; }
    // Called on the worker thread with the bytes it is about to write (tests hold it there).
    static std::function<void(const QByteArray& bytes)> BackgroundWriteStarting;

    // The text of the message shown when the document could not be written at close (the
    // close is then cancelled).
    static QString SaveFailedText(const QString& displayName);
    // Copies names the recovery copies, each in quotation marks.
    static QString RecoveredCopiesText(const QString& displayName, const QString& copies);
    // The delete confirmation's message.
    static QString DeleteConfirmationText();

signals:
    // After BeginOpenDocument: whether the document opened (false: as OpenDocument's false).
    void DocumentOpenFinished(bool opened);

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
    // The document's "completed" setting: whether completed items are listed.
    bool showsCompleted() const;
    bool isItemRowSelected() const;
    // Get Info; with enterIfShown, an info window that already shows the selected item
    // takes the keyboard.
    void showInfo(bool enterIfShown);
    // Marks the records deleted (those selected when the user was asked) and reloads.
    void deleteItems(const QList<HTMLTag::Ptr>& items);
    void refocusSelectLabel();
    // Takes the file's lock; false when a running program holds it (DocumentInUse then tells
    // by whom) or no lock can be made (DocumentLockProblem tells why).
    bool claimFile(const QString& path);
    // The steps of an open before and after the document is read.
    bool prepareOpen(const QString& path);
    bool finishOpen(bool loaded);
    void backgroundOpenFinished(bool loaded);
    // Writes the document to a new file beside the default document, named after it and the
    // time, and says so on standard error; the path written, empty when that failed too.
    QString writeRecoveryCopy();
    // Tells the user where the new files of interrupted saves were kept.
    void tellRecoveredCopies(const QStringList& copies);
    // After a failed save at close: the message (true: the close is cancelled), or, with nobody
    // to answer, a recovery copy (false).
    bool saveFailed(bool appQuitting);
    // Writing at close on a worker thread.
    struct BackgroundSave;
    bool canWriteInBackground() const;
    void startBackgroundSave(bool appQuitting);
    // Waits for the write and takes its result: true when the window may close.
    bool takeBackgroundSave();
    void backgroundSaveFinished();

    const std::shared_ptr<ListWindowServices> mServices;
    TavlinPortableFormat::ItemSet mTemporaryList;
    QList<LabelListItem::Ptr> mSelectLabelTags;
    QWidget* mContent = nullptr;
    LabelFilterField* mLabelFilter = nullptr;
    bool mDocumentLoaded = false;
    bool mOpeningDocument = false;
    // The window's claim on its file, so that no other program writes it meanwhile.
    FileLock mFileLock;
    qint64 mInUseBy = -1;
    QString mLockProblem;
    bool mTooLarge = false;
    bool mRecordTooLarge = false;
    class DocumentOpening* mOpening = nullptr;
    QString mOpeningFile;
    QStringList mRecoveredCopies;
    bool mClosed = false;
    std::shared_ptr<BackgroundSave> mSave;
    class QThread* mSaveThread = nullptr;
    // The close came from a quit, which goes on once this window has closed.
    bool mCloseForQuit = false;
};
