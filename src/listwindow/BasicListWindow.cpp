// SPDX-License-Identifier: GPL-3.0-or-later
#include "BasicListWindow.h"

#include "DocumentOpening.h"
#include "InfoWindowLink.h"
#include "LabelFilterField.h"
#include "ListWindowServices.h"
#include "SearchableComboBox.h"
#include "ToDoListBox.h"
#include "appkit/MainMenu.h"
#include "appkit/Pictures.h"
#include "controls/QZContextualMenu.h"
#include "controls/QZGraphics.h"
#include "controls/QZLightPalette.h"
#include "controls/QZToolbar.h"
#include "controls/QZToolbarItem.h"
#include "document/InterruptedSaves.h"
#include "appkit/MiscTools.h"
#include "document/MorvantaKit.h"
#include "document/RPreferences.h"
#include "framework/DialogPlace.h"
#include "framework/ShownText.h"
#include "framework/TextKit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

namespace {

const QString kLabelIndent = QStringLiteral("     ");

// The window title shows "[*]" as itself: a title comes from the file.
QString plainWindowTitle(QString title)
{
    return title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

// Menu texts built from user text: "&" is a character, not a mnemonic, and a tab would start
// a shortcut column.
QString plainMenuText(QString text)
{
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

}

BasicListWindow::BasicListWindow(std::shared_ptr<ListWindowServices> services)
    : mServices(std::move(services)), mSaving(new SaveOnClose(this))
{
    connect(mSaving, &SaveOnClose::stateChanged, this, &BasicListWindow::savingStateChanged);
    connect(mSaving, &SaveOnClose::closeReady, this, &BasicListWindow::completeClose);
    Layout();
    CreateControls();
    AddMenuHandlers();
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
    MainToolbar->Open = [this] { MainToolbar_Open(); };
    MainToolbar->Action = [this](QZToolbarItem* item) { MainToolbar_Action(item); };
    MainToolbar->ValidateItem = [this](QZToolbarItem* item) {
        return MainToolbar_ValidateItem(item);
    };

    MainToolbar->setAccessibleName(QStringLiteral("Toolbar"));

    MainList = new ToDoListBox(mContent);
    MainList->setObjectName(QStringLiteral("MainList"));
    MainList->setAccessibleName(QStringLiteral("To-do list"));
    MainList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MainList->Preferences = mServices->Preferences();
    // The list binds its own font commands (ViewLargerFont, ...) when it is built.
    MainList->KeyDown = [this](const QString& key) { return MainList_KeyDown(key); };
    AttachList(MainList);
    MainList->CellAction = [this](int32_t row, int32_t column) {
        return MainList_CellAction(row, column);
    };
    MainList->Change = [this] { MainList_Change(); };
    MainList->ContextualMenuAction = [this](QAction* item) {
        return MainList_ContextualMenuAction(item);
    };
    MainList->BuildContextualMenu = [this](QZContextualMenu* menu) {
        MainList_BuildContextualMenu(menu);
    };
    MainList->ConstructContextualMenu = [this](QMenu* base, int x, int y) {
        return MainList_ConstructContextualMenu(base, x, y);
    };
    MainList->EnableMenuItems = [this] { MainList_EnableMenuItems(); };
    MainList->ProvideInfoWindow = [this] { return mServices->InfoWindow(); };

    defaultContextualMenu = new QZContextualMenu(mContent);
    defaultContextualMenu->ActionCancelled = false;

    CreateLabelFilter(mContent, MainList, this);

    layoutControls();
    // The toolbar builds its items now, not only once it is first painted.
    MainToolbar->openControl();
    // A larger interface font widens the items' captions: the window is never narrower than
    // its toolbar (nor than the designed width).
    const int least =
        std::max({kContentWidth, MainToolbar->ItemsWidth(), LabelFilter()->LeastWidth()});
    if (least > minimumWidth()) {
        setMinimumWidth(least);
        resize(std::max(width(), least), height());
    }
}

void BasicListWindow::AddMenuHandlers()
{
    // From the end of its edits at close on, the window takes no command: its records must
    // stay as they are written.
    const auto bind = [this](const char* name, bool (BasicListWindow::*action)()) {
        BindMenuHandler(QString::fromLatin1(name),
                        [this, action] { return !mSaving->EditsEnded() && (this->*action)(); });
    };
    bind("FileClose", &BasicListWindow::FileClose_Action);
    bind("ViewShowCompleted", &BasicListWindow::ViewShowCompleted_Action);
    bind("FilePrint", &BasicListWindow::FilePrint_Action);
    bind("EditSelectAll", &BasicListWindow::EditSelectAll_Action);
    bind("FileGetInfo", &BasicListWindow::FileGetInfo_Action);
    bind("ViewRefresh", &BasicListWindow::ViewRefresh_Action);
    bind("EditFind", &BasicListWindow::EditFind_Action);
    bind("ViewLargerFont", &BasicListWindow::ViewLargerFont_Action);
    bind("ViewSmallerFont", &BasicListWindow::ViewSmallerFont_Action);
    bind("ViewDefaultFont", &BasicListWindow::ViewDefaultFont_Action);
}

void BasicListWindow::layoutControls()
{
    const int w = mContent->width();
    const int h = mContent->height();
    // Left, top and right edges keep their distance; the list keeps its bottom 20 pixels up.
    MainToolbar->setGeometry(0, 0, w, 60);
    LabelFilter()->layoutFor(w);
    // The list starts under the filter, which a larger interface font makes higher.
    const int top = LabelFilter()->ListTop();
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
    // was claimed and the claim, the bytes tell: a file written meanwhile is read again.
    if (mOpeningBegun && loaded && !opening->Document()->fileUnchangedOnDisk()) {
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
        if (SelectLabel->currentIndex() < 0)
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
    if (QAction* item = getViewShowCompleted())
        item->setChecked(showsCompleted());
}

void BasicListWindow::BuildSelectLabelMenu()
{
    FillLabelRows();
}

QAction* BasicListWindow::getViewShowCompleted() const
{
    return MainMenu()->Child(QStringLiteral("ViewShowCompleted"));
}

// ---------------------------------------------------------------------------------------------
// Commands

void BasicListWindow::DoPrint()
{
    if (!Document)
        return;
    // A title or new item still being typed belongs on the page, as it would after a reload.
    MainList->EndEdit();
    mServices->Print(this, Document, MainList->getObjectStore(), getLabelList());
}

bool BasicListWindow::ShouldDeleteItem()
{
    QMessageBox box(this);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.setText(DeleteConfirmationText());
    QPushButton* deleteButton = box.addButton(QStringLiteral("Delete"), QMessageBox::AcceptRole);
    QPushButton* cancelButton = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(deleteButton);
    box.setEscapeButton(cancelButton);
    box.exec();
    return box.clickedButton() == deleteButton;
}

QList<LabelListItem::Ptr> BasicListWindow::getLabelList() const
{
    return Document ? Document->getLabelList() : QList<LabelListItem::Ptr>();
}

void BasicListWindow::DoEditLabels()
{
    if (!Document)
        return;
    // The window may have been closed (a quit) while the sheet was open.
    QPointer<BasicListWindow> alive(this);
    mServices->EditLabels(this, Document, [alive] {
        if (alive)
            alive->BuildSelectLabelMenu();
    });
}

void BasicListWindow::DoGetInfo()
{
    showInfo(false);
}

void BasicListWindow::showInfo(bool enterIfShown)
{
    // With several rows selected there is no one item to show.
    HTMLTag::Ptr item =
        MainList->GetSelCount() == 1 ? MainList->getObjectAtIndex(MainList->ListIndex()) : nullptr;
    if (InfoWindowLink* info = mServices->InfoWindow()) {
        const bool shown = item && info->shownItem() == item;
        info->setup(item, MainList);
        if (enterIfShown && shown)
            info->setTitleFieldForEditing();
    }
}

bool BasicListWindow::isItemRowSelected() const
{
    const int s = MainList->ListIndex();
    return s >= 0 && s < MainList->ListCount() - 1;
}

void BasicListWindow::deleteItems(const QList<HTMLTag::Ptr>& items)
{
    // A search reload while the user was asked leaves nothing selected: the records asked
    // about go all the same.
    if (MainList->SelectedRecords() == items) {
        MainList->markSelectedAsDeleted();
    } else {
        for (const HTMLTag::Ptr& item : items)
            item->MarkAsDeleted = true;
    }
    MainList->removeRecordRows(items);
}

// ---------------------------------------------------------------------------------------------
// Menu commands

bool BasicListWindow::FileClose_Action()
{
    close();
    return true;
}

bool BasicListWindow::ViewShowCompleted_Action()
{
    QAction* item = getViewShowCompleted();
    if (!item)
        return true;
    item->setChecked(!item->isChecked());
    if (Document)
        Document->SetValue(QStringLiteral("completed"),
                           item->isChecked() ? QStringLiteral("true") : QStringLiteral("false"));
    MainList->reload();
    return true;
}

bool BasicListWindow::FilePrint_Action()
{
    DoPrint();
    return true;
}

bool BasicListWindow::EditSelectAll_Action()
{
    if (mSelectLabelHasFocus)
        refocusSelectLabel();
    return true;
}

bool BasicListWindow::FileGetInfo_Action()
{
    // Asked again for the item it shows, the window takes the keyboard: the way into it
    // without a mouse or the window manager.
    showInfo(true);
    return true;
}

bool BasicListWindow::ViewRefresh_Action()
{
    MainList->reload();
    return true;
}

bool BasicListWindow::EditFind_Action()
{
    SelectLabel->setFocus(Qt::ShortcutFocusReason);
    if (QLineEdit* edit = SelectLabel->lineEdit())
        edit->selectAll();
    return true;
}

bool BasicListWindow::ViewLargerFont_Action()
{
    MainList->incrementFontSize();
    return true;
}

bool BasicListWindow::ViewSmallerFont_Action()
{
    MainList->decrementFontSize();
    return true;
}

bool BasicListWindow::ViewDefaultFont_Action()
{
    MainList->makeFontSizeDefault();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The list's events beyond its data source

bool BasicListWindow::MainList_CellAction(int32_t, int32_t)
{
    MainToolbar->validateItems();
    return false;
}

void BasicListWindow::MainList_Change()
{
    MainToolbar->validateItems();
    MainMenu()->UpdateEnabledStates();
}

void BasicListWindow::MainList_EnableMenuItems()
{
    if (QAction* getInfo = MainMenu()->Child(QStringLiteral("FileGetInfo")))
        getInfo->setEnabled(MainList->ListIndex() != -1);
}

// ---------------------------------------------------------------------------------------------
// The list's keys and contextual menu

bool BasicListWindow::MainList_KeyDown(const QString& key)
{
    // A PC keyboard's Delete key is the Backspace of the original keyboard.
    const bool deleteKey = key == QString(QChar(8)) || key == QString(QChar(127));
    if (!deleteKey || !isItemRowSelected())
        return false;
    const bool bypass = MainList->KeyModifiers().testFlag(Qt::ControlModifier)
        || MiscTools::BypassConfirmationKey();
    // Taken before asking: a search reload may empty the selection while the question is up.
    const QList<HTMLTag::Ptr> selected = MainList->SelectedRecords();
    if (bypass || ShouldDeleteItem())
        deleteItems(selected);
    return true;
}

bool BasicListWindow::MainList_ConstructContextualMenu(QMenu* base, int, int)
{
    if (!base)
        return false;
    // What acts on the selected item waits for one.
    const bool onItem = isItemRowSelected();
    if (MainList->GetSelCount() <= 1) {
        base->addAction(QStringLiteral("Delete Item..."))->setEnabled(onItem);
        base->addSeparator();
    }
    base->addAction(QStringLiteral("Edit Labels..."));
    for (const LabelListItem::Ptr& label : getLabelList()) {
        if (!label)
            continue;
        // The entry shows a long name shortened, so the menu keeps its width; it carries the
        // label's number, since names may differ only in spaces or letter case.
        QAction* action =
            base->addAction(plainMenuText(kLabelIndent + ShownText::MenuEntry(label->getText())));
        action->setData(QVariant::fromValue(label->getRefNum()));
        action->setEnabled(onItem);
    }
    base->addAction(QStringLiteral("Clear Label"))->setEnabled(onItem);
    return false;
}

bool BasicListWindow::MainList_ContextualMenuAction(QAction* item)
{
    if (!item)
        return true;
    if (item->data().typeId() == qMetaTypeId<int32_t>()) {
        HTMLTag::Ptr record = MainList->getObjectAtIndex(MainList->ListIndex());
        LabelListItem::Ptr label =
            Document ? Document->findLabelByRefNum(item->data().value<int32_t>()) : nullptr;
        // Without an item or with the label gone there is nothing to change.
        if (record && label) {
            ItemRecord(*record).setLabel(label->getRefNum());
            MainList->reload();
        }
        return true;
    }
    QString text = item->data().toString();
    if (text.isEmpty()) {
        text = item->text();
        text.replace(QLatin1String("&&"), QLatin1String("&"));
    }
    const auto is = [&](const char* name) { return TextKit::EqualsCI(text, QLatin1String(name)); };
    if (is("Delete Item...")) {
        const QList<HTMLTag::Ptr> selected = MainList->SelectedRecords();
        if (isItemRowSelected() && ShouldDeleteItem())
            deleteItems(selected);
    } else if (is("Edit Labels...")) {
        DoEditLabels();
    } else if (is("Clear Label")) {
        if (HTMLTag::Ptr record = MainList->getObjectAtIndex(MainList->ListIndex())) {
            ItemRecord(*record).setLabel(0);
            MainList->reload();
        }
    } else if (is("Get Info...")) {
        DoGetInfo();
    }
    return true;
}

// The list never raises it: its menu is built by MainList_ConstructContextualMenu.
void BasicListWindow::MainList_BuildContextualMenu(QZContextualMenu*) {}

// ---------------------------------------------------------------------------------------------
// The toolbar

void BasicListWindow::MainToolbar_Open()
{
    struct ToolItem {
        const char* identifier;
        const char* label;
        const char* helpTag;
        QImage (*icon)();
    };
    static const ToolItem items[] = {
        {"newitem", "New Item", "Add new item to the list.", &Pictures::newItemPic},
        {"getinfo", "Get Info", "View and edit memo.", &Pictures::InfoIcon},
        {"removeitem", "Delete Item", "Permanently delete selected items.", &Pictures::removeIcon},
        {"showlabels", "Edit Labels", "Show and edit labels.", &Pictures::labelsIcon},
        {"printlist", "Print List", "", &Pictures::printPic},
    };
    for (const ToolItem& tool : items) {
        auto item = std::make_unique<QZToolbarItem>();
        item->identifier = QString::fromLatin1(tool.identifier);
        item->setIcon(QZGraphics::PictureAndMask(tool.icon()));
        item->Label = QString::fromLatin1(tool.label);
        item->HelpTag = QString::fromLatin1(tool.helpTag);
        MainToolbar->AppendItem(std::move(item));
    }
    MainToolbar->SetupBorders(QStringLiteral("b"));
    MainToolbar->setDisplayMode(1);
}

void BasicListWindow::MainToolbar_Action(QZToolbarItem* item)
{
    if (!item)
        return;
    const auto is = [&](const char* id) {
        return TextKit::EqualsCI(item->identifier, QLatin1String(id));
    };
    if (is("showlabels")) {
        DoEditLabels();
    } else if (is("printlist")) {
        DoPrint();
    } else if (is("getinfo")) {
        DoGetInfo();
    } else if (is("removeitem")) {
        const QList<HTMLTag::Ptr> selected = MainList->SelectedRecords();
        if (ShouldDeleteItem())
            deleteItems(selected);
    } else if (is("newitem")) {
        MainList->setFocus(Qt::OtherFocusReason);
        MainList->EditCell(MainList->ListCount() - 1);
    }
}

bool BasicListWindow::MainToolbar_ValidateItem(QZToolbarItem* item)
{
    if (!item)
        return false;
    const auto is = [&](const char* id) {
        return TextKit::EqualsCI(item->identifier, QLatin1String(id));
    };
    if (is("showlabels") || is("printlist") || is("getinfo"))
        return true;
    if (is("removeitem"))
        return isItemRowSelected();
    if (is("newitem"))
        return MainList->ListIndex() != MainList->ListCount() - 1;
    return false;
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
    const int selected = SelectLabel->currentIndex();
    if (selected == 0) {
        Document->SetValue(QStringLiteral("label"), QStringLiteral("0"));
    } else if (selected > 0) {
        if (LabelListItem::Ptr label = SelectLabelTag(selected))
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
    ReloadTimer->stop();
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
        mSearchPendingAtClose = ReloadTimer->isActive();
        ReloadTimer->stop();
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
            ReloadTimer->start();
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
    if (Event_KeyDown(key)) {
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
    if (MainList && !mOpeningDocument && !mSaving->EditsEnded())
        MainList->reload();
}

DocumentOwner::RemoveLabelAnswer BasicListWindow::shouldRemoveLabel(int count)
{
    return mServices->RemoveLabel(this, count);
}

void BasicListWindow::selectLabelByText(const QString& name)
{
    if (SelectLabel)
        SelectLabel->selectByText(name);
}

void BasicListWindow::EnableMenuItems()
{
    MainList_EnableMenuItems();
}

QString BasicListWindow::RecoveredCopiesText(const QString& displayName, const QString& copies)
{
    return QStringLiteral("Tavlin was ended while it was saving \u201C%1\u201D. The copy it had "
                          "written is kept beside the document as %2; the document itself is "
                          "as it was before that save.")
        .arg(displayName, copies);
}

QString BasicListWindow::DeleteConfirmationText()
{
    return QStringLiteral("This action will permanently delete this entry.");
}
