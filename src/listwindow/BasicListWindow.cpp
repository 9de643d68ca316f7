// SPDX-License-Identifier: GPL-3.0-or-later
#include "BasicListWindow.h"

#include "DocumentOpening.h"
#include "LabelFilterField.h"
#include "ListWindowServices.h"
#include "SearchableComboBox.h"
#include "ToDoListBox.h"
#include "appkit/MainMenu.h"
#include "controls/QZContextualMenu.h"
#include "controls/QZLightPalette.h"
#include "controls/QZToolbar.h"
#include "controls/QZToolbarItem.h"
#include "document/InterruptedSaves.h"
#include "appkit/MiscTools.h"
#include "document/RPreferences.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

namespace {

// The window title shows "[*]" as itself: a title comes from the file.
QString plainWindowTitle(QString title)
{
    return title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

}

BasicListWindow::BasicListWindow(std::shared_ptr<ListWindowServices> services)
    : mServices(std::move(services)),
      mFilter([this] { return Document.get(); }, [this] { return !mSaving->EditsEnded(); }),
      mDataSource([this] { return Document.get(); }, [this] { return mFilter.LabelFilterState(); }),
      mCommands(*this, mServices), mSaving(new SaveOnClose(this))
{
    connect(mSaving, &SaveOnClose::stateChanged, this, &BasicListWindow::savingStateChanged);
    connect(mSaving, &SaveOnClose::closeReady, this, &BasicListWindow::completeClose);
    Layout();
    CreateControls();
    mCommands.BindMenuHandlers();
    show();
}

BasicListWindow::~BasicListWindow()
{
    // The controls go first, while the window is whole, so that nothing they raise on their
    // way out reaches a window half gone; hidden first, so that no focus change or menu update
    // passes through it meanwhile.
    hide();
    delete mOpening;
    mOpening = nullptr;
    // A write still running holds its own bytes; it is let finish, never cut short.
    mSaving->WaitForWrite();
    delete mContent;
    mContent = nullptr;
    if (Document)
        Document->detachOwner(this);
}

// ---------------------------------------------------------------------------------------------
// Construction

void BasicListWindow::Layout()
{
    setAttribute(Qt::WA_DeleteOnClose);
    MainMenu()->InstallIn(menuBar());
    setWindowTitle(QStringLiteral("My Tavlin List"));

    mContent = new QWidget(this);
    mContent->setAutoFillBackground(true);
    // The window's colours are designed (235 grey, white rows, black text); its controls
    // inherit them, so a dark desktop palette does not paint dark boxes on the white rows.
    mContent->setPalette(QZLightPalette(QColor(235, 235, 235)));
    setCentralWidget(mContent);
    mContent->installEventFilter(this);

    // The designed size is the content area's; the menu bar sits above it.
    const int menuBarHeight = menuBar()->sizeHint().height();
    setMinimumSize(kContentWidth, kContentHeight + menuBarHeight);
    setMaximumSize(32000, 32000);
    resize(kContentWidth, kContentHeight + menuBarHeight);
}

void BasicListWindow::CreateControls()
{
    MainToolbar = new QZToolbar(mContent);
    MainToolbar->setObjectName(QStringLiteral("MainToolbar"));
    MainToolbar->setFocusPolicy(Qt::NoFocus);
    MainToolbar->Open = [this] { mCommands.MainToolbar_Open(); };
    MainToolbar->Action = [this](QZToolbarItem* item) { mCommands.MainToolbar_Action(item); };
    MainToolbar->ValidateItem = [this](QZToolbarItem* item) {
        return mCommands.MainToolbar_ValidateItem(item);
    };

    MainToolbar->setAccessibleName(QStringLiteral("Toolbar"));

    MainList = new ToDoListBox(mContent);
    MainList->setObjectName(QStringLiteral("MainList"));
    MainList->setAccessibleName(QStringLiteral("To-do list"));
    MainList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MainList->Preferences = mServices->Preferences();
    // The list binds its own font commands (ViewLargerFont, ...) when it is built.
    MainList->KeyDown = [this](const QString& key) { return mCommands.MainList_KeyDown(key); };
    mDataSource.AttachList(MainList);
    MainList->CellAction = [this](int32_t row, int32_t column) {
        return mCommands.MainList_CellAction(row, column);
    };
    MainList->Change = [this] { mCommands.MainList_Change(); };
    MainList->ContextualMenuAction = [this](QAction* item) {
        return mCommands.MainList_ContextualMenuAction(item);
    };
    MainList->BuildContextualMenu = [this](QZContextualMenu* menu) {
        mCommands.MainList_BuildContextualMenu(menu);
    };
    MainList->ConstructContextualMenu = [this](QMenu* base, int x, int y) {
        return mCommands.MainList_ConstructContextualMenu(base, x, y);
    };
    MainList->EnableMenuItems = [this] { mCommands.MainList_EnableMenuItems(); };
    MainList->ProvideInfoWindow = [this] { return mServices->InfoWindow(); };

    defaultContextualMenu = new QZContextualMenu(mContent);
    defaultContextualMenu->ActionCancelled = false;

    mFilter.CreateLabelFilter(mContent, MainList, this);

    layoutControls();
    // The toolbar builds its items now, not only once it is first painted.
    MainToolbar->openControl();
    // A larger interface font widens the items' captions: the window is never narrower than
    // its toolbar (nor than the designed width).
    const int least =
        std::max({kContentWidth, MainToolbar->ItemsWidth(), mFilter.LabelFilter()->LeastWidth()});
    if (least > minimumWidth()) {
        setMinimumWidth(least);
        resize(std::max(width(), least), height());
    }
}

void BasicListWindow::layoutControls()
{
    const int w = mContent->width();
    const int h = mContent->height();
    // Left, top and right edges keep their distance; the list keeps its bottom 20 pixels up.
    // A larger interface font makes the toolbar higher, so that its captions clear the icons,
    // and moves the filter down with it.
    const int toolbarHeight = std::max(kToolbarHeight, MainToolbar->NeededHeight());
    MainToolbar->setGeometry(0, 0, w, toolbarHeight);
    mFilter.LabelFilter()->layoutFor(w, toolbarHeight + 8);
    // The list starts under the filter, which a larger interface font makes higher.
    const int top = mFilter.LabelFilter()->ListTop();
    MainList->setGeometry(0, top, w, qMax(0, h - top - 20));
}

// ---------------------------------------------------------------------------------------------
// Document and set-up

bool BasicListWindow::claimFile(const QString& path)
{
    mInUseBy = -1;
    mLockProblem.clear();
    switch (mFileLock.lock(path)) {
    case FileLock::Locked:
        return true;
    case FileLock::HeldElsewhere:
        mInUseBy = mFileLock.holderProcess();
        return false;
    case FileLock::Unavailable:
        // Unguarded, another Tavlin could open it too, and the window closed last would
        // overwrite the other's edits.
        mLockProblem = mFileLock.problem();
        return false;
    }
    return false;
}

bool BasicListWindow::prepareOpen(const QString& path)
{
    if (path.isEmpty())
        return false;
    // One writer per file: the file is claimed before it is read.
    if (!claimFile(path))
        return false;
    // A save of this file that was ended before it finished left its new file beside it; only
    // while the file is claimed can no save of it be under way.
    mRecoveredCopies = mFileLock.isLocked() ? InterruptedSaves::Recover(path) : QStringList();
    // No owner while it loads: the reload the load would ask for would come before the label
    // menu exists, as a search of every value for the menu's empty text; the menu built once
    // it has loaded picks the stored view and reloads once.
    Document = std::make_shared<TavlinPortableFormat>();
    Document->Load = DocumentLoad;
    return true;
}

bool BasicListWindow::OpenDocument(const QString& path)
{
    if (!prepareOpen(path))
        return false;
    return finishOpen(Document->initWithFile(path));
}

bool BasicListWindow::BeginOpenDocument(const QString& path, std::unique_ptr<DocumentRead> begun)
{
    if (!prepareOpen(path))
        return false;
    // Begun before the file was claimed, the read may have met a file that was replaced or
    // written since.
    if (begun && !begun->StillCurrent())
        begun.reset();
    mOpeningFile = path;
    setWindowTitle(plainWindowTitle(QFileInfo(path).fileName()));
    mContent->setEnabled(false);
    startOpening(std::move(begun));
    return true;
}

void BasicListWindow::startOpening(std::unique_ptr<DocumentRead> begun)
{
    // Until it is built, the document is the worker's alone.
    std::shared_ptr<TavlinPortableFormat> document = std::move(Document);
    Document.reset();
    mOpeningBegun = begun != nullptr;
    mOpening = begun
        ? new DocumentOpening(this, std::move(begun), OpenProgressDelay)
        : new DocumentOpening(this, std::move(document), mOpeningFile, OpenProgressDelay);
    connect(mOpening, &DocumentOpening::CancelRequested, this, &QWidget::close);
    connect(mOpening, &DocumentOpening::Finished, this,
            [this](bool loaded) { backgroundOpenFinished(loaded); });
    mOpening->Start();
}

void BasicListWindow::backgroundOpenFinished(bool loaded)
{
    if (!mOpening)
        return;
    DocumentOpening* opening = mOpening;
    mOpening = nullptr;
    opening->deleteLater();
    if (opening->Cancelled()) {
        close();
        return;
    }
    // Where the times are too coarse to tell a rewrite between a read begun before the file
    // was claimed and the claim, the bytes tell (compared on the worker): a file written
    // meanwhile is read again.
    if (mOpeningBegun && loaded && opening->FileChangedSinceRead()) {
        Document = std::make_shared<TavlinPortableFormat>();
        Document->Load = DocumentLoad;
        startOpening(nullptr);
        return;
    }
    Document = opening->Document();
    mContent->setEnabled(true);
    QPointer<BasicListWindow> alive(this);
    const bool opened = finishOpen(loaded);
    emit DocumentOpenFinished(opened);
    if (!alive)
        return;
    if (opened)
        typeHeldKeys();
    mHeldKeys.clear();
}

void BasicListWindow::typeHeldKeys()
{
    // The content was disabled while it was read, so nothing in it holds the keyboard.
    if (!focusWidget())
        MainList->setFocus(Qt::OtherFocusReason);
    std::vector<std::unique_ptr<QKeyEvent>> keys = std::move(mHeldKeys);
    mHeldKeys.clear();
    QPointer<BasicListWindow> alive(this);
    for (const std::unique_ptr<QKeyEvent>& key : keys) {
        // Each to whatever has the keyboard by then: the first key may have opened an editor.
        QCoreApplication::sendEvent(focusWidget() ? focusWidget() : this, key.get());
        if (!alive || !isVisible())
            return;
    }
    // Typed while the progress window had the keyboard, an item ended with Return leaves its
    // closed editor as this window's focus, which passes to the next control (the "Show:"
    // field) once the editor goes: the keyboard stays the list's.
    QWidget* focus = focusWidget();
    if (!focus || !focus->isVisible() || !(focus == MainList || MainList->isAncestorOf(focus)))
        MainList->setFocus(Qt::OtherFocusReason);
}

bool BasicListWindow::finishOpen(bool loaded)
{
    if (!loaded) {
        mRecordTooLarge = Document->LoadFoundRecordTooLarge();
        mTooLarge = Document->LoadRanOutOfMemory() || mRecordTooLarge;
        return false;
    }
    Document->Owner = this;
    for (const LabelListItem::Ptr& label : Document->getLabelList())
        label->Target = this;
    mDocumentLoaded = true;
    try {
        SetupUI();
        // A stored label that no longer exists selects no row: the list shows what its text
        // finds.
        if (mFilter.SelectLabel->currentIndex() < 0)
            MainList->reload();
    } catch (const std::bad_alloc&) {
        // Too large to show: refused like a file too large to read, and never written.
        mDocumentLoaded = false;
        mTooLarge = true;
        MainList->DeleteAllRows();
        Document.reset();
        return false;
    }
    if (!mRecoveredCopies.isEmpty())
        tellRecoveredCopies(mRecoveredCopies);
    mRecoveredCopies.clear();
    return true;
}

void BasicListWindow::tellRecoveredCopies(const QStringList& copies)
{
    QStringList names;
    for (const QString& copy : copies) {
        std::fprintf(stderr, "Tavlin: an interrupted save of %s was kept as %s.\n",
                     QDir::toNativeSeparators(Document->getFile()).toLocal8Bit().constData(),
                     QDir::toNativeSeparators(copy).toLocal8Bit().constData());
        names.append(QStringLiteral("\u201C%1\u201D").arg(QFileInfo(copy).fileName()));
    }
    // Not waited for: the window opens as usual behind it.
    auto* box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Information);
    box->setTextFormat(Qt::PlainText);
    box->setText(RecoveredCopiesText(Document->getDisplayName(), names.join(QStringLiteral(", "))));
    box->setStandardButtons(QMessageBox::Ok);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

QString BasicListWindow::DamagedDocumentText() const
{
    if (!HasLoadedDocument() || !Document->EndedInsideARecord())
        return QString();
    const int items = Document->getTavlinItemCount();
    const qsizetype labels = Document->getLabelList().size();
    return QStringLiteral("The document \u201C%1\u201D is damaged: it ends partway through a "
                          "record. Everything before that record was kept (%2 and %3); the "
                          "unfinished record \u201C%4\u201D could not be read and is left out "
                          "when the document is saved as this window closes.")
        .arg(QFileInfo(Document->getFile()).fileName(),
             items == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(items),
             labels == 1 ? QStringLiteral("1 label") : QStringLiteral("%1 labels").arg(labels),
             Document->UnfinishedRecord());
}

void BasicListWindow::EndWithRecoveryCopy()
{
    if (mSaving->state() == SaveOnClose::State::Closed)
        return;
    mSaving->EndWithRecoveryCopy(HasLoadedDocument() ? Document : nullptr);
    completeClose();
}

bool BasicListWindow::NewDocument(const QString& path)
{
    if (!path.isEmpty() && !claimFile(path))
        return false;
    Document = std::make_shared<TavlinPortableFormat>();
    Document->Owner = this;
    if (!path.isEmpty())
        Document->setFile(path);
    Document->initWithDefaults();
    if (!path.isEmpty())
        Document->SetValue(QStringLiteral("title"), QStringLiteral("My Tavlin List"));
    if (!Document->saveToFile())
        return false;
    // The window goes on with it: a later change by another program must show at close.
    Document->takeFileStamp();
    mDocumentLoaded = true;
    SetupUI();
    return true;
}

void BasicListWindow::SetupUI()
{
    if (!Document)
        return;
    const QString rect = Document->GetValue(QStringLiteral("BasicListWindow"), QString());
    if (!rect.isEmpty())
        MiscTools::setWindowRect(this, rect);
    setWindowTitle(plainWindowTitle(Document->getDisplayName()));
    BuildSelectLabelMenu();
    if (QAction* item = mCommands.getViewShowCompleted())
        item->setChecked(mDataSource.showsCompleted());
}

void BasicListWindow::BuildSelectLabelMenu()
{
    // Asked for once the labels changed (the label editor closed, a label deleted): the
    // reload the rows bring keeps the selected item.
    const ToDoListBox::SelectionKept kept(MainList);
    mFilter.FillLabelRows();
}

// ---------------------------------------------------------------------------------------------
// Window events

void BasicListWindow::Event_Activate()
{
    MainToolbar->setEnabled(true);
    MainToolbar->validateItems();
    if (!focusWidget())
        MainList->setFocus(Qt::ActiveWindowFocusReason);
}

void BasicListWindow::Event_Deactivate()
{
    MainToolbar->setEnabled(false);
    MainToolbar->validateItems();
}

// The window takes no click of its own.
bool BasicListWindow::Event_MouseDown(int, int)
{
    return false;
}

bool BasicListWindow::Event_CancelClose(bool)
{
    // A document that never loaded is left exactly as it is on disk.
    if (!HasLoadedDocument())
        return false;
    // The info window this list drives closes with it, and first: it must take no edit while
    // the bytes are made and written (also for a document whose file has gone), and its place
    // is then among the preferences written now instead of being lost when the program ends.
    MainList->Close();
    if (!Document->isNewDocument()) {
        Document->SetValue(QStringLiteral("BasicListWindow"), MiscTools::getWindowRect(this));
        if (RPreferences* preferences = mServices->Preferences())
            preferences->Commit();
    }
    const int selected = mFilter.SelectLabel->currentIndex();
    if (selected == 0) {
        Document->SetValue(QStringLiteral("label"), QStringLiteral("0"));
    } else if (selected > 0) {
        if (LabelListItem::Ptr label = mFilter.SelectLabelTag(selected))
            Document->SetValue(QStringLiteral("label"), QString::number(label->getRefNum()));
    }
    // Written now, or on a worker while the window goes on painting. Whether anybody answers
    // a failed write (not when the program ends) the closing knows from its reason.
    return !mSaving->Save(Document);
}

void BasicListWindow::Event_Close()
{
    // An open under way is stopped, and its worker ended, before the file is let go.
    delete mOpening;
    mOpening = nullptr;
    mFilter.ReloadTimer->stop();
    MainList->Close();
    // Written for the last time: another window or program may have the file now.
    mFileLock.unlock();
}

void BasicListWindow::completeClose()
{
    mSaving->MarkClosed();
    Event_Close();
    // Inside closeEvent the close is already under way and this does nothing more.
    close();
    emit closed();
}

void BasicListWindow::savingStateChanged(SaveOnClose::State state)
{
    switch (state) {
    case SaveOnClose::State::EditingEnded:
        // A worker may read the records from now on: nothing here reads or changes them, no
        // pending search either (it comes back if the window stays open).
        mContent->setEnabled(false);
        mSearchPendingAtClose = mFilter.ReloadTimer->isActive();
        mFilter.ReloadTimer->stop();
        break;
    case SaveOnClose::State::Writing:
        setCursor(Qt::WaitCursor);
        break;
    case SaveOnClose::State::Failed:
        unsetCursor();
        break;
    case SaveOnClose::State::Open:
        // The write failed and the user was told: the window is theirs again.
        mContent->setEnabled(true);
        if (std::exchange(mSearchPendingAtClose, false))
            mFilter.ReloadTimer->start();
        break;
    default:
        break;
    }
}

void BasicListWindow::closeEvent(QCloseEvent* event)
{
    if (mSaving->state() == SaveOnClose::State::Closed) {
        event->accept();
        return;
    }
    bool closes = false;
    if (mSaving->Writing()) {
        // Being written: the close completes when the write has finished, or, when that cannot
        // be heard of any more (the program ends), once it has been waited for here.
        closes = mSaving->CloseWhileWriting();
    } else {
        // A title or new item still being typed counts, as it would after a click elsewhere.
        if (MainList)
            MainList->EndEdit();
        closes = !Event_CancelClose(QCoreApplication::closingDown());
    }
    if (!closes) {
        event->ignore();
        return;
    }
    event->accept();
    completeClose();
}

void BasicListWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && MainToolbar) {
        if (isActiveWindow())
            Event_Activate();
        else
            Event_Deactivate();
    }
}

void BasicListWindow::keyPressEvent(QKeyEvent* event)
{
    if (mOpening) {
        mHeldKeys.emplace_back(event->clone());
        event->accept();
        return;
    }
    QString key = LabelFilterField::ReturnOrEscapeKey(event);
    // Alt+letter is a menu mnemonic, never typing.
    if (key.isEmpty() && !event->modifiers().testFlag(Qt::AltModifier))
        key = event->text();
    const bool listHadKeyboard = focusWidget() == MainList;
    if (mFilter.Event_KeyDown(key)) {
        event->accept();
        return;
    }
    // The key that brought the keyboard to the list is the first of the new item.
    if (!listHadKeyboard && focusWidget() == MainList && ToDoListBox::IsStartTypingKey(key)) {
        QCoreApplication::sendEvent(MainList, event);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void BasicListWindow::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (Event_MouseDown(p.x(), p.y())) {
        event->accept();
        return;
    }
    QMainWindow::mousePressEvent(event);
}

bool BasicListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mContent && event->type() == QEvent::Resize)
        layoutControls();
    return false;
}

// ---------------------------------------------------------------------------------------------
// What the document asks of the window

void BasicListWindow::reloadMainList()
{
    if (MainList && !mSaving->EditsEnded())
        MainList->reloadKeepingSelection();
}

DocumentOwner::RemoveLabelAnswer BasicListWindow::shouldRemoveLabel(int count)
{
    return mServices->RemoveLabel(this, count);
}

void BasicListWindow::selectLabelByText(const QString& name)
{
    if (mFilter.SelectLabel)
        mFilter.SelectLabel->selectByText(name);
}

void BasicListWindow::EnableMenuItems()
{
    mCommands.MainList_EnableMenuItems();
}

QString BasicListWindow::RecoveredCopiesText(const QString& displayName, const QString& copies)
{
    return QStringLiteral("Tavlin was ended while it was saving \u201C%1\u201D. The copy it had "
                          "written is kept beside the document as %2; the document itself is "
                          "as it was before that save.")
        .arg(displayName, copies);
}
