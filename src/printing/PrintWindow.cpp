// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintWindow.h"

#include "LimitedTextArea.h"
#include "LittleArrows.h"
#include "PrintJob.h"
#include "PrintProgressWindow.h"
#include "PrintSettings.h"
#include "controls/NamedComboBoxAccessible.h"
#include "controls/QZDefaultButton.h"
#include "controls/QZListBox.h"
#include "document/RPreferences.h"
#include "document/TavlinPortableFormat.h"
#include "framework/DateKit.h"
#include "framework/FitKit.h"
#include "framework/Platform.h"
#include "framework/TextKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {

const QString kUseColorPref = QStringLiteral("useColorPref");
constexpr int kMemoLimit = 2048;

QLabel* staticText(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                   Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setGeometry(geometry);
    return label;
}

// A one-line field of at most 512 characters.
QLineEdit* textField(QWidget* parent, const char* name, const QRect& geometry,
                     const QString& helpTag)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setGeometry(geometry);
    field->setMaxLength(512);
    field->setToolTip(helpTag);
    // A full field keeps what it holds and says no to more.
    QObject::connect(field, &QLineEdit::inputRejected, field, [] { Platform::Beep(); });
    return field;
}

// A large toggle button whose caption sits under an empty picture area.
QToolButton* layoutButton(QWidget* parent, const char* name, const QString& caption,
                          const QRect& geometry, bool on)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setCheckable(true);
    button->setChecked(on);
    // Tab reaches it and Space presses it; a click leaves the keyboard where it was.
    button->setFocusPolicy(Qt::TabFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QPixmap blank(64, 64);
    blank.fill(Qt::transparent);
    button->setIcon(QIcon(blank));
    button->setIconSize(blank.size());
    button->setGeometry(geometry);
    return button;
}

}

PrintWindow::PrintWindow(QWidget* parent, RPreferences* preferences)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      mPreferences(preferences), mPreview(kPreviewPictures)
{
    setWindowTitle(QStringLiteral("Tavlin Print Settings"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(673, 480);
    NamedComboBoxAccessible::InstallFactory();
    CreateControls();
    // A larger interface font widens the captions' column and then the settings' column.
    FitKit::GrowToText(StaticText1);
    FitKit::FitAcross(this, {400, 500, 600});
    // ... and each row of settings grows as high as its text needs; the preview deepens beside
    // them, its pages with it.
    FitKit::FitDown(this, {24, 56, 89, 121, 220, 338, 373, 405, 450});
    PreviewBox_Open();
}

PrintWindow::~PrintWindow()
{
    // A job still running is abandoned before the window it reports to is gone.
    if (mPrintJob) {
        mPrintJob->disconnect(this);
        delete mPrintJob;
    }
}

void PrintWindow::CreateControls()
{
    _CreateControls0();
}

void PrintWindow::_CreateControls0()
{
    PrintBtn = new QZDefaultButton(QStringLiteral("Print"), this);
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    PrintBtn->setGeometry(573, 440, 80, 20);
    PrintBtn->setDefault(true);
    connect(PrintBtn, &QPushButton::clicked, this, [this] { PrintBtn_Action(); });

    PushButton2 = new QPushButton(QStringLiteral("Cancel"), this);
    PushButton2->setObjectName(QStringLiteral("PushButton2"));
    PushButton2->setGeometry(481, 440, 80, 20);
    PushButton2->setAutoDefault(false);
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    // Escape reaches reject() by itself; Command-period is the Mac's other cancel key.
    auto* cancelKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+.")), this);
    connect(cancelKey, &QShortcut::activated, this, [this] { PushButton2_Action(); });

    PreviewBox = new QZListBox(this);
    PreviewBox->setObjectName(QStringLiteral("PreviewBox"));
    PreviewBox->setGeometry(20, 46, 323, 390);
    PreviewBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    PreviewBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PreviewBox->setSelectionMode(QAbstractItemView::SingleSelection);
    PreviewBox->setDragEnabled(false);
    PreviewBox->setAccessibleName(QStringLiteral("Preview"));
    PreviewBox->RowAccessibleText = [](int row) { return QStringLiteral("Page %1").arg(row + 1); };
    PreviewBox->CellBackgroundPaint = [this](QPainter& g, int row, int column, const QRect& cell) {
        return PreviewBox_CellBackgroundPaint(g, row, column, cell);
    };
    PreviewBox_Open();

    StaticText1 = staticText(this, "StaticText1", QStringLiteral("Print Preview"),
                             QRect(20, 14, 100, 20), Qt::AlignLeft);

    ShowPreviewBox = new QCheckBox(QStringLiteral("Show Preview"), this);
    ShowPreviewBox->setObjectName(QStringLiteral("ShowPreviewBox"));
    ShowPreviewBox->setGeometry(20, 440, 116, 20);
    ShowPreviewBox->setChecked(true);
    ShowPreviewBox->hide();

    StaticText2 = staticText(this, "StaticText2", QStringLiteral("Title:"), QRect(355, 46, 80, 20),
                             Qt::AlignRight);
    EditTitleField = textField(this, "EditTitleField", QRect(447, 45, 206, 22),
                               QStringLiteral("Edit the main title of the printed tavlin."));
    connect(EditTitleField, &QLineEdit::textChanged, this, [this] { EditTitleField_TextChange(); });

    StaticText3 = staticText(this, "StaticText3", QStringLiteral("Date:"), QRect(355, 79, 80, 20),
                             Qt::AlignRight);
    EditDateField = textField(this, "EditDateField", QRect(447, 78, 99, 22),
                              QStringLiteral("Enter the date shown on the printed tavlin."));
    connect(EditDateField, &QLineEdit::textChanged, this, [this] { EditDateField_TextChange(); });

    StaticText4 = staticText(this, "StaticText4", QStringLiteral("Memo:"), QRect(355, 112, 80, 20),
                             Qt::AlignRight);
    EditMemoField = new LimitedTextArea(kMemoLimit, this);
    EditMemoField->setObjectName(QStringLiteral("EditMemoField"));
    EditMemoField->setGeometry(447, 111, 206, 88);
    EditMemoField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EditMemoField->setTabChangesFocus(true);
    EditMemoField->setToolTip(QStringLiteral("Enter a memo to show at the top of the page."));
    connect(EditMemoField, &QPlainTextEdit::textChanged, this,
            [this] { EditMemoField_TextChange(); });
    // Screen readers name each field by its caption.
    StaticText2->setBuddy(EditTitleField);
    StaticText3->setBuddy(EditDateField);
    StaticText4->setBuddy(EditMemoField);

    BevelButton1 = new QPushButton(QStringLiteral("Tomorrow"), this);
    BevelButton1->setObjectName(QStringLiteral("BevelButton1"));
    BevelButton1->setGeometry(558, 77, 95, 22);
    BevelButton1->setFocusPolicy(Qt::TabFocus);
    BevelButton1->setAutoDefault(false);
    BevelButton1->setToolTip(QStringLiteral("Set the date for tomorrow."));
    connect(BevelButton1, &QPushButton::clicked, this, [this] { BevelButton1_Action(); });

    StaticText5 = staticText(this, "StaticText5", QStringLiteral("Customization Options"),
                             QRect(447, 14, 206, 20), Qt::AlignLeft);
    StaticText6 = staticText(this, "StaticText6", QStringLiteral("Layout:"),
                             QRect(355, 211, 80, 20), Qt::AlignRight);

    FullPageBtn = layoutButton(this, "FullPageBtn", QStringLiteral("Full Page"),
                               QRect(447, 211, 95, 105), true);
    FullPageBtn->installEventFilter(this);
    connect(FullPageBtn, &QToolButton::clicked, this, [this] { FullPageBtn_Action(); });
    FoldedPageBtn = layoutButton(this, "FoldedPageBtn", QStringLiteral("Folded"),
                                 QRect(558, 211, 95, 105), false);
    FoldedPageBtn->installEventFilter(this);
    connect(FoldedPageBtn, &QToolButton::clicked, this, [this] { FoldedPageBtn_Action(); });

    StaticText8 = staticText(this, "StaticText8", QStringLiteral("Font & Size:"),
                             QRect(355, 329, 80, 20), Qt::AlignRight);
    FontPopup = new QComboBox(this);
    FontPopup->setObjectName(QStringLiteral("FontPopup"));
    FontPopup->setGeometry(447, 329, 181, 20);
    // Named for what it chooses, not by the font it shows.
    FontPopup->setAccessibleName(QStringLiteral("Font"));
    connect(FontPopup, &QComboBox::currentIndexChanged, this, [this] { FontPopup_Change(); });

    mLayoutTurn = new QTimer(this);
    mLayoutTurn->setSingleShot(true);
    mLayoutTurn->setInterval(0);
    connect(mLayoutTurn, &QTimer::timeout, this, [this] { continueLayout(); });

    // The progress of a long lay-out, under the preview; the window keeps taking input.
    mLayoutProgress = new QWidget(this);
    mLayoutProgress->setObjectName(QStringLiteral("LayoutProgress"));
    mLayoutProgress->setGeometry(20, 440, 450, 20);
    auto* progressRow = new QHBoxLayout(mLayoutProgress);
    progressRow->setContentsMargins(0, 0, 0, 0);
    mLayoutProgressBar = new QProgressBar(mLayoutProgress);
    mLayoutProgressBar->setTextVisible(false);
    mLayoutProgressBar->setFixedWidth(120);
    mLayoutProgressText = new QLabel(mLayoutProgress);
    mLayoutProgressText->setTextFormat(Qt::PlainText);
    progressRow->addWidget(mLayoutProgressBar);
    progressRow->addWidget(mLayoutProgressText, 1);
    mLayoutProgress->hide();

    PreviewRefresher = new QTimer(this);
    PreviewRefresher->setObjectName(QStringLiteral("PreviewRefresher"));
    PreviewRefresher->setSingleShot(true);
    PreviewRefresher->setInterval(RefresherPeriod);
    connect(PreviewRefresher, &QTimer::timeout, this, [this] { PreviewRefresher_Action(); });

    NotesFillBox = new QCheckBox(QStringLiteral("Fill space with lines"), this);
    NotesFillBox->setObjectName(QStringLiteral("NotesFillBox"));
    NotesFillBox->setGeometry(447, 364, 206, 20);
    connect(NotesFillBox, &QCheckBox::clicked, this, [this] { NotesFillBox_Action(); });

    LittleArrows1 = new LittleArrows(this);
    LittleArrows1->setObjectName(QStringLiteral("LittleArrows1"));
    LittleArrows1->setGeometry(640, 329, 13, 23);
    LittleArrows1->setAccessibleName(QStringLiteral("Size"));
    LittleArrows1->Up = [this] { LittleArrows1_Up(); };
    LittleArrows1->Down = [this] { LittleArrows1_Down(); };

    UseColorOption = new QCheckBox(QStringLiteral("Print Items In Color"), this);
    UseColorOption->setObjectName(QStringLiteral("UseColorOption"));
    UseColorOption->setGeometry(447, 396, 176, 20);
    UseColorOption_Open();
    connect(UseColorOption, &QCheckBox::clicked, this, [this] { UseColorOption_Action(); });

    // Tab goes down the options as they stand: title, date, "Tomorrow", memo, the layout
    // buttons, font, size arrows, check boxes, Cancel, Print.
    setTabOrder(EditTitleField, EditDateField);
    setTabOrder(EditDateField, BevelButton1);
    setTabOrder(BevelButton1, EditMemoField);
    setTabOrder(EditMemoField, FullPageBtn);
    setTabOrder(FullPageBtn, FoldedPageBtn);
    setTabOrder(FoldedPageBtn, FontPopup);
    setTabOrder(FontPopup, LittleArrows1);
    setTabOrder(LittleArrows1, NotesFillBox);
    setTabOrder(NotesFillBox, UseColorOption);
    setTabOrder(UseColorOption, PushButton2);
    setTabOrder(PushButton2, PrintBtn);
}

void PrintWindow::Open(QWidget* parent, const std::shared_ptr<TavlinPortableFormat>& document,
                       const RowStore& rows, const LabelList& labels, RPreferences* preferences)
{
    if (!document)
        return;
    PrintWindow window(parent, preferences);
    window.Document = document;
    window.setup(rows, labels);
    // Shown application-modal and waited for in a loop of our own, not exec(): hiding the
    // window while its pages print would end exec() and the job with it.
    QEventLoop loop;
    connect(&window, &QDialog::finished, &loop, &QEventLoop::quit);
    if (window.isVisible())
        loop.exec();
    // The keyboard goes back to the document's window, whichever way this one closed: after a
    // print the system dialog and this window close one right after the other, and a window
    // manager then hands the keyboard on to no window at all.
    if (parent && parent->window()->isVisible())
        parent->window()->activateWindow();
}

// ---------------------------------------------------------------------------------------------
// Setting up and laying out

bool PrintWindow::useColorPreference() const
{
    const RPreferences* prefs = mPreferences;
    return prefs ? prefs->GetBoolean(kUseColorPref, true) : true;
}

void PrintWindow::setup(const RowStore& store, const LabelList& labels)
{
    mSetupComplete = false;
    const PrintSettings settings = Document ? PrintSettings::Read(*Document) : PrintSettings{};
    mFontSize = settings.sizeOffset;
    LittleArrows1->setValue(mFontSize, PrintSettings::kMinSizeOffset,
                            PrintSettings::kMaxSizeOffset);
    setupFontMenu();
    EditDateField->setText(DateKit::ShortDate(DateKit::Today()));
    if (settings.folded) {
        FoldedPageBtn->setChecked(*settings.folded);
        FullPageBtn->setChecked(!*settings.folded);
    }
    NotesFillBox->setChecked(settings.fillerLines);
    EditTitleField->setText(Document ? Document->getDisplayName() : QString());

    mComposition.buildBlocks(store, labels, useColorPreference(), EditTitleField->text(),
                             getDateText(), EditMemoField->toPlainText());

    mSetupComplete = true;
    drawPreview();
    // Centred on the main screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
}

void PrintWindow::drawPreview()
{
    // While a print job runs, the pages it prints stay as they are.
    if (!mSetupComplete || mPrintJob)
        return;
    mLayoutClock.start();
    changeFont(FontPopup->currentText());
    mComposition.setHeaderTexts(EditTitleField->text(), getDateText(),
                                EditMemoField->toPlainText());
    // A lay-out still under way starts again from page 1 with the new settings.
    mComposition.beginLayOut(FoldedPageBtn->isChecked(), NotesFillBox->isChecked());
    mLayoutTurn->stop();
    mPreview.clear();
    PreviewBox->SetRows({});
    mRowsClock.invalidate();
    continueLayout();
}

void PrintWindow::ResumeLayoutForTests()
{
    mHoldLayoutAtPage = 0;
    if (std::exchange(mLayoutHeld, false) && mComposition.layingOut())
        mLayoutTurn->start();
}

void PrintWindow::continueLayout()
{
    // A short list is laid out at once. A long one goes on in slices, one per turn of the
    // event loop: the window keeps answering, a change of setting starts it again, the pages
    // already there show in the preview and the progress shows after half a second.
    mLayoutHeld = mHoldLayoutAtPage > 0 && mComposition.pageCount() >= mHoldLayoutAtPage;
    if (mLayoutHeld)
        return;
    QElapsedTimer slice;
    slice.start();
    bool done = mComposition.layOutNextPage();
    while (!done && slice.elapsed() < LayoutSlice)
        done = mComposition.layOutNextPage();

    // Rows follow the pages in batches: a new row repaints the list.
    if (done || !mRowsClock.isValid() || mRowsClock.elapsed() >= kRowsPeriod) {
        mRowsClock.start();
        // Pictures are drawn when their rows come into view.
        if (ShowPreviewBox->isChecked() && PreviewBox->ListCount() == 0)
            PreviewBox->SetRows(std::vector<QZListBoxRow>(size_t(mComposition.pageCount())));
        else if (ShowPreviewBox->isChecked())
            for (int page = PreviewBox->ListCount(); page < mComposition.pageCount(); ++page)
                PreviewBox->AddRow(QString());
    }

    if (!done) {
        // "Print" stays enabled: pressed now, it prints once the last page is there.
        if (mLayoutClock.elapsed() >= ProgressDelay) {
            const int total = int(mComposition.objectList().size());
            mLayoutProgressBar->setRange(0, total);
            mLayoutProgressBar->setValue(total - mComposition.blocksPending());
            mLayoutProgressText->setText(
                QStringLiteral("Laying out page %1...").arg(mComposition.pageCount() + 1));
            mLayoutProgress->show();
        }
        mLayoutTurn->start();
        return;
    }

    mLayoutProgress->hide();
    emit previewDrawn();
    if (mPrintWhenLaidOut) {
        mPrintWhenLaidOut = false;
        QTimer::singleShot(0, this, [this] { PrintBtn_Action(); });
    }
}

QImage PrintWindow::Preview(int index)
{
    if (QImage* held = mPreview.object(index))
        return *held;
    auto* picture = new QImage(mComposition.renderPage(index));
    const QImage copy = *picture;
    mPreview.insert(index, picture);
    return copy;
}

void PrintWindow::setupFontMenu()
{
    const QSignalBlocker quiet(FontPopup);
    FontPopup->clear();
    FontPopup->addItem(QStringLiteral("System"));
    FontPopup->insertSeparator(1);
    const QString stored =
        Document ? Document->GetValue(QStringLiteral("printfont"), QString()) : QString();
    int selected = 0;
    const QStringList families = QFontDatabase::families();
    for (int i = 0; i < families.size(); ++i) {
        if (TextKit::EqualsCI(families.at(i), stored))
            selected = i + 2;
        FontPopup->addItem(families.at(i));
    }
    FontPopup->setCurrentIndex(selected);
}

void PrintWindow::updatePreviewSoon()
{
    if (!mSetupComplete)
        return;
    PreviewRefresher->start(RefresherPeriod);
}

QString PrintWindow::getDateText() const
{
    const QString text = EditDateField->text();
    if (const auto date = DateKit::ParseDate(text))
        return DateKit::LongDate(*date);
    return text;
}

void PrintWindow::changeFont(const QString& fontName)
{
    mComposition.changeFont(fontName, mFontSize);
}

LabelListItem::Ptr PrintWindow::labelForRefNum(int32_t refNum, const LabelList& labels)
{
    return PrintComposition::labelForRefNum(refNum, labels);
}

void PrintWindow::UpdateColorPref(bool suppressColor)
{
    mComposition.setSuppressColor(suppressColor);
    drawPreview();
}

void PrintWindow::flushPendingPreview()
{
    if (!PreviewRefresher->isActive())
        return;
    PreviewRefresher->stop();
    drawPreview();
}

// ---------------------------------------------------------------------------------------------
// Handlers

QString PrintWindow::printDocumentName(const QString& title)
{
    // The print dialog offers the name for a PDF file: no folder separators or control
    // characters, and short enough for any file system (255 bytes, ".pdf" included).
    QString name;
    for (const QChar c : title)
        name +=
            (c == QLatin1Char('/') || c.category() == QChar::Other_Control) ? QLatin1Char('-') : c;
    // A leading dot would make the file a hidden one.
    qsizetype start = 0;
    while (start < name.size() && (name.at(start) == QLatin1Char('.') || name.at(start).isSpace()))
        ++start;
    name = name.mid(start).trimmed();
    while (name.toUtf8().size() > 200)
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    name = name.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    return name;
}

QString PrintWindow::pdfFileName(const QString& title)
{
    return printDocumentName(title) + QStringLiteral(".pdf");
}

void PrintWindow::PrintBtn_Action()
{
    if (mPrintJob)
        return;
    // What was typed a moment ago is on paper too, not only what the refresher had laid out.
    flushPendingPreview();
    if (mComposition.layingOut()) {
        // The dialog comes once every page is there.
        mPrintWhenLaidOut = true;
        return;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The dialog offers the document name as the PDF file's name, less whatever follows its
    // last dot: named with ".pdf" already, a title with dots of its own keeps them all.
    printer->setDocName(pdfFileName(EditTitleField->text()));
    QPrintDialog dialog(printer.get(), this);
    // Page numbers are sheets: a folded sheet is one page.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies);
    dialog.setMinMax(1, std::max(1, mComposition.pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The job itself carries the title alone.
    printer->setDocName(printDocumentName(EditTitleField->text()));
    flushPendingPreview();

    hide();
    mPrintJob = new PrintJob(mComposition, std::move(printer), this);
    mPrintJob->ProgressDelay = ProgressDelay;
    connect(mPrintJob, &PrintJob::finished, this, [this](PrintJob::Result result) {
        mPrintJob->deleteLater();
        mPrintJob = nullptr;
        printFinished(result);
    });
    mPrintJob->start();
}

void PrintWindow::printFinished(PrintJob::Result result)
{
    switch (result) {
    case PrintJob::Result::Printed:
        done(QDialog::Accepted);
        return;
    case PrintJob::Result::Cancelled:
        // Back to the settings, as after cancelling the print dialog.
        show();
        return;
    case PrintJob::Result::Failed: {
        show();
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        QStringLiteral("The list could not be printed."), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    }
}

void PrintWindow::PushButton2_Action()
{
    reject();
}

void PrintWindow::PreviewBox_Open()
{
    PreviewBox->SetDefaultRowHeight(PreviewBox->height() - 10);
}

bool PrintWindow::PreviewBox_CellBackgroundPaint(QPainter& g, int row, int, const QRect& cell)
{
    if (row < 0 || row > PreviewBox->ListCount() - 1)
        return false;
    g.fillRect(cell, Qt::white);
    const QRect target(cell.left() + 10, cell.top() + 10, cell.width() - 20, cell.height() - 20);
    g.save();
    // A white page on the white list needs an edge and a shadow to show where it ends.
    g.fillRect(target.translated(3, 3), QColor(0, 0, 0, 70));
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(target, Preview(row));
    g.setPen(QPen(QColor(150, 150, 150), 1));
    g.setBrush(Qt::NoBrush);
    g.drawRect(target.adjusted(0, 0, -1, -1));
    g.restore();
    return true;
}

void PrintWindow::EditTitleField_TextChange()
{
    updatePreviewSoon();
}

void PrintWindow::EditDateField_TextChange()
{
    updatePreviewSoon();
}

void PrintWindow::EditMemoField_TextChange()
{
    updatePreviewSoon();
}

void PrintWindow::BevelButton1_Action()
{
    EditDateField->setText(DateKit::ShortDate(DateKit::Today().addDays(1)));
    drawPreview();
    PreviewRefresher->stop();
}

bool PrintWindow::FullPageBtn_MouseDown()
{
    return FullPageBtn->isChecked();
}

void PrintWindow::FullPageBtn_Action()
{
    layoutButtonPressed(FullPageBtn, FoldedPageBtn);
}

bool PrintWindow::FoldedPageBtn_MouseDown()
{
    return FoldedPageBtn->isChecked();
}

void PrintWindow::FoldedPageBtn_Action()
{
    layoutButtonPressed(FoldedPageBtn, FullPageBtn);
}

void PrintWindow::layoutButtonPressed(QToolButton* pressed, QToolButton* other)
{
    // One of the pair is always on, however the button was pressed.
    if (!pressed->isChecked()) {
        pressed->setChecked(true);
        return;
    }
    other->setChecked(false);
    drawPreview();
}

void PrintWindow::FontPopup_Change()
{
    drawPreview();
}

void PrintWindow::PreviewRefresher_Action()
{
    if (mSetupComplete)
        drawPreview();
}

void PrintWindow::NotesFillBox_Action()
{
    drawPreview();
}

void PrintWindow::LittleArrows1_Up()
{
    if (mFontSize >= PrintSettings::kMaxSizeOffset) {
        Platform::Beep();
        return;
    }
    ++mFontSize;
    LittleArrows1->setValue(mFontSize, PrintSettings::kMinSizeOffset,
                            PrintSettings::kMaxSizeOffset);
    drawPreview();
}

void PrintWindow::LittleArrows1_Down()
{
    if (mFontSize <= PrintSettings::kMinSizeOffset) {
        Platform::Beep();
        return;
    }
    --mFontSize;
    LittleArrows1->setValue(mFontSize, PrintSettings::kMinSizeOffset,
                            PrintSettings::kMaxSizeOffset);
    drawPreview();
}

void PrintWindow::UseColorOption_Open()
{
    UseColorOption->setChecked(useColorPreference());
}

void PrintWindow::UseColorOption_Action()
{
    UpdateColorPref(!UseColorOption->isChecked());
    if (RPreferences* prefs = mPreferences)
        prefs->SetBoolean(kUseColorPref, UseColorOption->isChecked());
}

bool PrintWindow::Event_CancelClose(bool)
{
    PreviewRefresher->stop();
    if (Document) {
        PrintSettings settings;
        settings.font = FontPopup->currentText();
        settings.sizeOffset = mFontSize;
        settings.folded = FoldedPageBtn->isChecked();
        settings.fillerLines = NotesFillBox->isChecked();
        settings.Write(*Document);
    }
    return false;
}

void PrintWindow::done(int result)
{
    mLayoutTurn->stop();
    mPrintWhenLaidOut = false;
    if (Event_CancelClose(false))
        return;
    QDialog::done(result);
}

bool PrintWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // A layout button that is on stays on: the click is swallowed.
        if (watched == FullPageBtn && FullPageBtn_MouseDown())
            return true;
        if (watched == FoldedPageBtn && FoldedPageBtn_MouseDown())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
