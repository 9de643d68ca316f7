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
#include "document/MiscTools.h"
#include "document/MorvantaKit.h"
#include "document/RPreferences.h"
#include "document/TavlinPortableFormatKeys.h"
#include "framework/DialogPlace.h"
#include "framework/NumberKit.h"
#include "framework/Platform.h"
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

namespace {

const QString kAllLabels = QStringLiteral("All Labels");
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
    : mServices(std::move(services))
{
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
    if (mSaveThread) {
        mSaveThread->wait();
        delete mSaveThread;
        mSaveThread = nullptr;
    }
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
    MainList->ProvideSelectedLabel = [this] { return MainList_ProvideSelectedLabel(); };
    MainList->ObjectColorForText = [this](const HTMLTag::Ptr& item, bool& useColor) {
        return MainList_ObjectColorForText(item, useColor);
    };
    MainList->ObjectLabelName = [this](const HTMLTag::Ptr& item) {
        return MainList_ObjectLabelName(item);
    };
    MainList->ObjectChangedToCheckedValue = [this](const HTMLTag::Ptr& item, bool state) {
        MainList_ObjectChangedToCheckedValue(item, state);
    };
    MainList->ObjectAtIndex = [this](int32_t index, QString& title, bool& completed) {
        return MainList_ObjectAtIndex(index, title, completed);
    };
    MainList->ObjectNumberOfObjects = [this] { return MainList_ObjectNumberOfObjects(); };
    MainList->ObjectChangedToValue = [this](const HTMLTag::Ptr& item, const QString& text) {
        MainList_ObjectChangedToValue(item, text);
    };
    MainList->ObjectForNewValue = [this](const QString& text) {
        return MainList_ObjectForNewValue(text);
    };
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

    mLabelFilter = new LabelFilterField(mContent);
    SelectLabel = mLabelFilter->Combo;
    StaticText1 = mLabelFilter->Caption;
    ReloadTimer = mLabelFilter->Timer;
    mLabelFilter->MouseEnter = [this] { SelectLabel_MouseEnter(); };
    mLabelFilter->MouseDown = [this](int x, int y) { return SelectLabel_MouseDown(x, y); };
    mLabelFilter->GotFocus = [this] { SelectLabel_GotFocus(); };
    mLabelFilter->LostFocus = [this] { SelectLabel_LostFocus(); };
    mLabelFilter->Change = [this] { SelectLabel_Change(); };
    mLabelFilter->ChosenFromPopup = [this] { SelectLabel_ChosenFromPopup(); };
    mLabelFilter->TextChanged = [this] { SelectLabel_TextChanged(); };
    mLabelFilter->KeyDown = [this](const QString& key) { return Event_KeyDown(key); };
    mLabelFilter->TimerAction = [this] { ReloadTimer_Action(); };

    layoutControls();
    // The toolbar builds its items now, not only once it is first painted.
    MainToolbar->openControl();
    // A larger interface font widens the items' captions: the window is never narrower than
    // its toolbar (nor than the designed width).
    const int least =
        std::max({kContentWidth, MainToolbar->ItemsWidth(), mLabelFilter->LeastWidth()});
    if (least > minimumWidth()) {
        setMinimumWidth(least);
        resize(std::max(width(), least), height());
    }
}

void BasicListWindow::AddMenuHandlers()
{
    // While the document is written at close, the window takes no command: its records must
    // stay as they were written.
    const auto bind = [this](const char* name, bool (BasicListWindow::*action)()) {
        BindMenuHandler(QString::fromLatin1(name),
                        [this, action] { return !mSaveThread && (this->*action)(); });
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
    mLabelFilter->layoutFor(w);
    MainList->setGeometry(0, 100, w, qMax(0, h - 100 - 20));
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

bool BasicListWindow::BeginOpenDocument(const QString& path)
{
    if (!prepareOpen(path))
        return false;
    // Until it is built, the document is the worker's alone.
    std::shared_ptr<TavlinPortableFormat> document = std::move(Document);
    Document.reset();
    mOpeningFile = path;
    setWindowTitle(plainWindowTitle(QFileInfo(path).fileName()));
    mContent->setEnabled(false);
    mOpening = new DocumentOpening(this, std::move(document), path, OpenProgressDelay);
    connect(mOpening, &DocumentOpening::CancelRequested, this, &QWidget::close);
    connect(mOpening, &DocumentOpening::Finished, this,
            [this](bool loaded) { backgroundOpenFinished(loaded); });
    mOpening->Start();
    return true;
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
    Document = opening->Document();
    mContent->setEnabled(true);
    emit DocumentOpenFinished(finishOpen(loaded));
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
    if (mClosed)
        return;
    if (mSaveThread) {
        // A failed write goes to a recovery copy.
        takeBackgroundSave();
    } else if (HasLoadedDocument()) {
        try {
            writeRecoveryCopy();
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "Tavlin: there was no memory left to write a recovery copy of %s.\n",
                         QDir::toNativeSeparators(Document->getFile()).toLocal8Bit().constData());
        }
    }
    mClosed = true;
    Event_Close();
    close();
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

bool BasicListWindow::showsCompleted() const
{
    return Document
        && TextKit::EqualsCI(Document->GetValue(QStringLiteral("completed"), QString()),
                             QStringLiteral("true"));
}

void BasicListWindow::BuildSelectLabelMenu()
{
    if (!SelectLabel)
        return;
    // Filling a combo selects its first row by itself; only the selection below may count.
    SelectLabel->blockSignals(true);
    SelectLabel->clear();
    mSelectLabelTags.clear();
    SelectLabel->addItem(kAllLabels);
    int selected = -1;
    const int32_t stored =
        Document ? NumberKit::IntVal(Document->GetValue(QStringLiteral("label"), QString())) : 0;
    if (stored == 0)
        selected = 0;
    if (Document) {
        for (const LabelListItem::Ptr& label : Document->getLabelList()) {
            if (!label)
                continue;
            label->Target = this;
            // A long name would widen the popup off the window; the row keeps it whole.
            SelectLabel->addItem(ShownText::MenuEntry(label->getText()), label->getText());
            mSelectLabelTags.append(label);
            if (selected < 0 && label->getRefNum() == stored)
                selected = SelectLabel->count() - 1;
        }
    }
    SelectLabel->setCurrentIndex(-1);
    SelectLabel->blockSignals(false);
    if (selected >= 0)
        SelectLabel->setCurrentIndex(selected);
}

QAction* BasicListWindow::getViewShowCompleted() const
{
    return MainMenu()->Child(QStringLiteral("ViewShowCompleted"));
}

void BasicListWindow::changeView(int32_t labelRef, bool reload)
{
    if (Document)
        Document->SetValue(QStringLiteral("label"), QString::number(labelRef));
    if (reload)
        MainList->reload();
}

LabelListItem::Ptr BasicListWindow::SelectLabelTag(int row) const
{
    if (row < 1 || row > mSelectLabelTags.size())
        return nullptr;
    return mSelectLabelTags.at(row - 1);
}

int32_t BasicListWindow::SelectLabelRefNum(int row) const
{
    const LabelListItem::Ptr label = SelectLabelTag(row);
    return label ? label->getRefNum() : 0;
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
    HTMLTag::Ptr item = MainList->GetSelCount() == 1
        ? MainList->getObjectAtIndex(MainList->ListIndex())
        : nullptr;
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
    for (const HTMLTag::Ptr& item : items)
        item->MarkAsDeleted = true;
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
// The list's data source

int32_t BasicListWindow::MainList_ProvideSelectedLabel()
{
    if (!Document)
        return 0;
    return NumberKit::IntVal(Document->GetValue(QStringLiteral("label"), QString()));
}

QColor BasicListWindow::MainList_ObjectColorForText(const HTMLTag::Ptr& item, bool& useColor)
{
    const QColor black(0, 0, 0);
    if (!item)
        return black;
    const QString label = item->GetValue(QStringLiteral("label"), QString());
    if (label == QLatin1String("0")) {
        useColor = false;
        return black;
    }
    useColor = true;
    // A label that no longer exists (or no label number at all) gives a black bar.
    if (Document) {
        if (LabelListItem::Ptr found = Document->findLabelByRefNum(NumberKit::IntVal(label)))
            return found->getColor();
    }
    return black;
}

QString BasicListWindow::MainList_ObjectLabelName(const HTMLTag::Ptr& item)
{
    if (!item || !Document)
        return QString();
    const int32_t label = NumberKit::IntVal(item->GetValue(QStringLiteral("label"), QString()));
    if (label == 0)
        return QString();
    const LabelListItem::Ptr found = Document->findLabelByRefNum(label);
    return found ? found->getText() : QString();
}

void BasicListWindow::MainList_ObjectChangedToCheckedValue(const HTMLTag::Ptr& item, bool state)
{
    if (!item)
        return;
    const QString today = TavlinPortableFormatKeys::DateToString(Platform::CurrentDateTime());
    item->SetValue(QStringLiteral("completed"), state ? today : QString());
}

// The title is left unset: the list reads it from the record when the row shows, so that a
// long list keeps no copy of every title.
HTMLTag::Ptr BasicListWindow::MainList_ObjectAtIndex(int32_t index, QString& /*title*/,
                                                     bool& completed)
{
    if (index < 0 || index >= mTemporaryList.size())
        return nullptr;
    HTMLTag::Ptr item = mTemporaryList.at(index);
    if (item) {
        // Escapes never make a value empty or non-empty: the stored form tells, unread.
        const qsizetype at = item->AttributeIndex(QStringLiteral("completed"));
        completed = at >= 0 && item->StoredValueText(at).size() > 0;
    }
    // Between reloads the window keeps no records of its own.
    if (index == mTemporaryList.size() - 1)
        mTemporaryList.clear();
    return item;
}

int32_t BasicListWindow::MainList_ObjectNumberOfObjects()
{
    if (!Document)
        return 0;
    const bool withCompleted = showsCompleted();
    const int selected = SelectLabel->currentIndex();
    const QString text = SelectLabel->currentText();
    if (selected < 0 || !TextKit::EqualsCI(text, SelectLabel->itemText(selected))) {
        mTemporaryList = Document->getTavlinItemsForSearch(text, withCompleted);
    } else {
        mTemporaryList =
            Document->getTavlinItemsForLabel(SelectLabelRefNum(selected), withCompleted);
    }
    return int32_t(mTemporaryList.size());
}

void BasicListWindow::MainList_ObjectChangedToValue(const HTMLTag::Ptr& item, const QString& text)
{
    if (item)
        item->SetValue(QStringLiteral("title"), text);
}

HTMLTag::Ptr BasicListWindow::MainList_ObjectForNewValue(const QString& text)
{
    if (!Document)
        return nullptr;
    return Document->createNewListItem(text);
}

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
    if (MainList->GetSelCount() <= 1) {
        base->addAction(QStringLiteral("Delete Item..."));
        base->addSeparator();
    }
    base->addAction(QStringLiteral("Edit Labels..."));
    for (const LabelListItem::Ptr& label : getLabelList()) {
        if (!label)
            continue;
        const QString text = kLabelIndent + label->getText();
        // The entry shows a long name shortened, so the menu keeps its width; the choice
        // still names the label whole.
        QAction* action =
            base->addAction(plainMenuText(kLabelIndent + ShownText::MenuEntry(label->getText())));
        action->setData(text);
    }
    base->addAction(QStringLiteral("Clear Label"));
    return false;
}

bool BasicListWindow::MainList_ContextualMenuAction(QAction* item)
{
    if (!item)
        return true;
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
            record->SetValue(QStringLiteral("label"), QStringLiteral("0"));
            MainList->reload();
        }
    } else if (is("Get Info...")) {
        DoGetInfo();
    } else if (text.startsWith(kLabelIndent)) {
        HTMLTag::Ptr record = MainList->getObjectAtIndex(MainList->ListIndex());
        LabelListItem::Ptr label =
            Document ? Document->getLabelItemByName(text.trimmed()) : nullptr;
        // Without an item or a label of that name there is nothing to change.
        if (record && label) {
            record->SetValue(QStringLiteral("label"), QString::number(label->getRefNum()));
            MainList->reload();
        }
    }
    return true;
}

void BasicListWindow::MainList_BuildContextualMenu(QZContextualMenu*)
{
}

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
// The filter field and its search timer

void BasicListWindow::SelectLabel_MouseEnter()
{
}

bool BasicListWindow::SelectLabel_MouseDown(int x, int)
{
    if (!mSelectLabelHasFocus && x < SelectLabel->width() - 20) {
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        SelectLabel->setFocus(Qt::MouseFocusReason);
        return true;
    }
    return false;
}

void BasicListWindow::SelectLabel_LostFocus()
{
    mSelectLabelHasFocus = false;
}

void BasicListWindow::SelectLabel_GotFocus()
{
    mSelectLabelHasFocus = true;
}

void BasicListWindow::SelectLabel_Change()
{
    const int selected = SelectLabel->currentIndex();
    if (selected < 0)
        return;
    changeView(SelectLabelRefNum(selected), false);
    MainList->reload();
    // A search reload still pending would undo the chosen view.
    ReloadTimer->stop();
}

void BasicListWindow::SelectLabel_ChosenFromPopup()
{
    // A view chosen from the list is done with: typing goes on in the list and starts an item
    // there, instead of adding to the label's name as a search.
    if (SelectLabel->currentIndex() >= 0)
        MainList->setFocus(Qt::OtherFocusReason);
}

void BasicListWindow::SelectLabel_TextChanged()
{
    ReloadTimer->start();
}

void BasicListWindow::ReloadTimer_Action()
{
    MainList->reload();
}

void BasicListWindow::refocusSelectLabel()
{
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    SelectLabel->setFocus(Qt::TabFocusReason);
}

bool BasicListWindow::Event_KeyDown(const QString& key)
{
    if (mSelectLabelHasFocus) {
        if (key == QString(QChar(13))) {
            MainList->reload();
            ReloadTimer->stop();
            refocusSelectLabel();
            return true;
        }
        if (key == QString(QChar(27))) {
            const int selected = SelectLabel->currentIndex();
            if (selected >= 0) {
                // Choosing the selected row again: its text comes back and its view returns.
                SelectLabel->setEditText(SelectLabel->itemText(selected));
                SelectLabel_Change();
            }
            refocusSelectLabel();
            return true;
        }
        return false;
    }
    if (ToDoListBox::IsStartTypingKey(key))
        MainList->setFocus(Qt::OtherFocusReason);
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

bool BasicListWindow::Event_MouseDown(int, int)
{
    return false;
}

bool BasicListWindow::Event_CancelClose(bool appQuitting)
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
    // While the event loop runs, the file is written on a worker thread and the window goes on
    // painting; the close completes once the write has finished.
    if (canWriteInBackground()) {
        startBackgroundSave(appQuitting);
        return true;
    }
    if (Document->saveToFile())
        return false;
    return saveFailed(appQuitting);
}

bool BasicListWindow::saveFailed(bool appQuitting)
{
    // The old file is untouched and the edits exist only here.
    if (appQuitting || mServices->EndingUnattended()) {
        // Nobody is there to answer: the edits go to a recovery copy, and the window closes.
        writeRecoveryCopy();
        return false;
    }
    // The user is told and the window stays open, so that they can free some space or put
    // the permissions right and close it again.
    QMessageBox box(this);
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(SaveFailedText(Document->getDisplayName()));
    box.setStandardButtons(QMessageBox::Ok);
    // Over the window while the user sees it, else (minimised, hidden) mid-screen.
    DialogPlace::PlaceOver(&box, this);
    box.exec();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Writing the document at close on a worker thread

struct BasicListWindow::BackgroundSave {
    QString path;
    // Read by the worker only; nothing changes it until the worker has finished.
    std::shared_ptr<const TavlinPortableFormat> document;
    qsizetype size = -1;
    bool appQuitting = false;
    // Set by the worker; read once it has finished.
    bool written = false;
};

std::function<void(const QByteArray&)> BasicListWindow::BackgroundWriteStarting;

bool BasicListWindow::canWriteInBackground() const
{
    // Its end is heard of through the event loop; at the end of the program (the loop is over,
    // a termination signal, the end of the session) the write is waited for in place.
    return QThread::currentThread()->loopLevel() > 0 && !QCoreApplication::closingDown()
        && !mServices->EndingUnattended();
}

void BasicListWindow::startBackgroundSave(bool appQuitting)
{
    auto job = std::make_shared<BackgroundSave>();
    job->path = Document->getFile();
    // The worker makes the bytes from the records as they stand and writes them as they are
    // made: the window goes on painting from the first moment.
    job->document = Document;
    job->appQuitting = appQuitting;
    mCloseForQuit = mServices->Quitting();
    mSave = job;
    mSaveThread = QThread::create([job] {
        // The hook (tests only) is shown the bytes about to be written.
        if (BackgroundWriteStarting)
            BackgroundWriteStarting(job->document->documentBytes());
        job->size = job->document->writeToFile(job->path);
        job->written = job->size >= 0;
    });
    // A finish heard of after the write was waited for in place belongs to no write any more.
    QThread* thread = mSaveThread;
    connect(thread, &QThread::finished, this, [this, thread] {
        if (thread == mSaveThread)
            backgroundSaveFinished();
    }, Qt::QueuedConnection);
    // Nothing may change the records meanwhile: the changes would be lost with the window.
    mContent->setEnabled(false);
    setCursor(Qt::WaitCursor);
    mSaveThread->start();
}

bool BasicListWindow::takeBackgroundSave()
{
    mSaveThread->wait();
    delete mSaveThread;
    mSaveThread = nullptr;
    const std::shared_ptr<BackgroundSave> job = std::move(mSave);
    job->document.reset();
    mContent->setEnabled(true);
    unsetCursor();
    if (job->written) {
        Document->documentWritten(job->size);
        return true;
    }
    return !saveFailed(job->appQuitting || QCoreApplication::closingDown());
}

void BasicListWindow::backgroundSaveFinished()
{
    const bool forQuit = mCloseForQuit;
    mCloseForQuit = false;
    if (!takeBackgroundSave())
        return;
    mClosed = true;
    Event_Close();
    close();
    // A quit stopped at this window while it was written: it goes on with the other windows.
    if (forQuit)
        mServices->Quit();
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

QString BasicListWindow::writeRecoveryCopy()
{
    const QString file = Document->getFile();
    QString name = QFileInfo(file).completeBaseName();
    if (name.isEmpty())
        name = Document->getDisplayName();
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString folder = MorvantaKit::DocumentsFolder();
    QString copy;
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
        copy = InterruptedSaves::RecoveryCopyPath(folder, name, QDateTime::currentDateTime());
        Document->setFile(copy);
        const bool written = Document->saveToFile();
        Document->setFile(file);
        if (!written)
            copy.clear();
    }
    const QByteArray shown = QDir::toNativeSeparators(file).toLocal8Bit();
    if (!copy.isEmpty()) {
        std::fprintf(stderr,
                     "Tavlin: the document %s could not be saved; it was written to %s instead.\n",
                     shown.constData(), QDir::toNativeSeparators(copy).toLocal8Bit().constData());
    } else {
        std::fprintf(stderr,
                     "Tavlin: the document %s could not be saved, nor a recovery copy of it in %s; "
                     "its changes are lost.\n",
                     shown.constData(), QDir::toNativeSeparators(folder).toLocal8Bit().constData());
    }
    std::fflush(stderr);
    return copy;
}

void BasicListWindow::closeEvent(QCloseEvent* event)
{
    if (mClosed) {
        event->accept();
        return;
    }
    if (mSaveThread) {
        // Being written: the close completes when the write has finished, or, when that cannot
        // be heard of any more (the program ends), once it has been waited for here.
        if (canWriteInBackground() || !takeBackgroundSave()) {
            event->ignore();
            return;
        }
        mCloseForQuit = false;
        mClosed = true;
        Event_Close();
        event->accept();
        return;
    }
    // A title or new item still being typed counts, as it would after a click elsewhere.
    if (MainList)
        MainList->EndEdit();
    const bool quitting = QCoreApplication::closingDown();
    if (Event_CancelClose(quitting)) {
        event->ignore();
        return;
    }
    mClosed = true;
    Event_Close();
    event->accept();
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
    QString key = LabelFilterField::ReturnOrEscapeKey(event);
    // Alt+letter is a menu mnemonic, never typing.
    if (key.isEmpty() && !event->modifiers().testFlag(Qt::AltModifier))
        key = event->text();
    if (Event_KeyDown(key)) {
        event->accept();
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
    if (MainList && !mOpeningDocument)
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

QString BasicListWindow::SaveFailedText(const QString& displayName)
{
    return QStringLiteral("The document \u201C%1\u201D could not be saved. The file on disk "
                          "was left as it was, and the window stays open with your changes: "
                          "free some space or correct the permissions, then close it again.")
        .arg(displayName);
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
