// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "PrintComposition.h"
#include "PrintJob.h"
#include "PrintProgressWindow.h"
#include "document/HTMLTag.h"
#include "document/LabelListItem.h"

#include <QCache>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointer>
#include <memory>

class LimitedTextArea;
class LittleArrows;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class QZListBox;
class RPreferences;
class TavlinPortableFormat;

// "Tavlin Print Settings": the current list's pages in a scrolling preview on the left, the
// title, date and memo printed on page 1, layout, font, size, filler lines and colour on the
// right. Every change lays the pages out again; "Print" sends them to the printer. Opened
// anew for every print request and shown application-modal; the font, size offset, layout and
// filler lines are stored on the document whichever way it closes.
class PrintWindow : public QDialog {
    Q_OBJECT
public:
    using RowStore = PrintComposition::RowStore;
    using LabelList = PrintComposition::LabelList;

    // The colour choice is kept in preferences (null: not kept).
    explicit PrintWindow(QWidget* parent = nullptr, RPreferences* preferences = nullptr);
    ~PrintWindow() override;

    // The whole print request: a new window on the document, set up with the rows and labels,
    // shown modally; returns once it has closed, with the keyboard back in the parent's window.
    // The colour choice is kept in preferences (null: not kept).
    static void Open(QWidget* parent, const std::shared_ptr<TavlinPortableFormat>& document,
                     const RowStore& rows, const LabelList& labels, RPreferences* preferences);

    // Restores the document's settings into the controls, builds the text blocks, lays out
    // the first preview and shows the window. Document must be set first.
    void setup(const RowStore& store, const LabelList& labels);
    // Lays every page out again from the current settings and refreshes the preview rows.
    void drawPreview();
    void setupFontMenu();
    // (Re)arms the one-shot refresher: a burst of typing lays out once, a second after it.
    void updatePreviewSoon();
    // The date field read as a date, in the long form; the field's text when it is no date.
    QString getDateText() const;
    void changeFont(const QString& fontName);
    static LabelListItem::Ptr labelForRefNum(int32_t refNum, const LabelList& labels);
    void UpdateColorPref(bool suppressColor);

    // The document name a print job carries: the title made a valid file name that is not a
    // hidden one.
    static QString printDocumentName(const QString& title);
    // The PDF file's name the print dialog offers: that name with ".pdf" added.
    static QString pdfFileName(const QString& title);
    // The job sending pages to the printer, while one runs.
    PrintJob* printJob() const { return mPrintJob; }

    // Handlers of the controls.
    void PrintBtn_Action();
    void PushButton2_Action(); // "Cancel": closes without printing
    void PreviewBox_Open();
    bool PreviewBox_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    void EditTitleField_TextChange();
    void EditDateField_TextChange();
    void EditMemoField_TextChange();
    void BevelButton1_Action(); // "Tomorrow": puts tomorrow's date in the date field
    bool FullPageBtn_MouseDown();
    void FullPageBtn_Action();
    bool FoldedPageBtn_MouseDown();
    void FoldedPageBtn_Action();
    void FontPopup_Change();
    void PreviewRefresher_Action();
    void NotesFillBox_Action();
    void LittleArrows1_Up();   // a font size step larger (a beep at the largest)
    void LittleArrows1_Down(); // a font size step smaller (a beep at the smallest)
    void UseColorOption_Open();
    void UseColorOption_Action();
    // Stores the settings on the document; never stops the close.
    // appQuitting stays in the window event's form; every close does the same, so it is unread.
    bool Event_CancelClose(bool appQuitting);

    // The pages of the latest preview, which "Print" draws.
    const PrintComposition::Pages& Pages() const { return mComposition.pages(); }
    const PrintComposition& Composition() const { return mComposition; }
    // Page picture i of the latest preview (576 × 720), drawn when first asked for and kept
    // in a small cache.
    QImage Preview(int index);
    // How many page pictures are held right now.
    int PreviewPicturesHeld() const { return int(mPreview.size()); }
    int32_t FontSizeOffset() const { return mFontSize; }

    // The document printed; its root record keeps the settings.
    std::shared_ptr<TavlinPortableFormat> Document;

    QPushButton* PrintBtn = nullptr;
    QPushButton* PushButton2 = nullptr; // "Cancel"
    QZListBox* PreviewBox = nullptr;
    QLabel* StaticText1 = nullptr; // "Print Preview"
    QCheckBox* ShowPreviewBox = nullptr;
    QLabel* StaticText2 = nullptr; // "Title:"
    QLineEdit* EditTitleField = nullptr;
    QLabel* StaticText3 = nullptr; // "Date:"
    QLineEdit* EditDateField = nullptr;
    QLabel* StaticText4 = nullptr; // "Memo:"
    LimitedTextArea* EditMemoField = nullptr;
    QPushButton* BevelButton1 = nullptr; // "Tomorrow"
    QLabel* StaticText5 = nullptr;       // "Customization Options"
    QLabel* StaticText6 = nullptr;       // "Layout:"
    QToolButton* FullPageBtn = nullptr;
    QToolButton* FoldedPageBtn = nullptr;
    QLabel* StaticText8 = nullptr; // "Font & Size:"
    QComboBox* FontPopup = nullptr;
    QTimer* PreviewRefresher = nullptr;
    QCheckBox* NotesFillBox = nullptr;
    LittleArrows* LittleArrows1 = nullptr; // up and down arrows beside the font: the size step
    QCheckBox* UseColorOption = nullptr;

    // The refresher's delay; tests shorten it.
    int RefresherPeriod = 1000;
    // How long (ms) a preview is laid out at a time before the event loop takes a turn (at
    // least a page each time); tests change it.
    int LayoutSlice = 25;
    // How long a lay-out or a print job runs before its progress shows; tests shorten it.
    int ProgressDelay = 500;
    // Whether a preview is still being laid out.
    bool isLayingOut() const { return mComposition.layingOut(); }
    // The progress of a long lay-out (a bar and a line of text in the window), while it shows.
    QWidget* layoutProgress() const
    {
        return mLayoutProgress->isVisible() ? mLayoutProgress : nullptr;
    }
    // How many page pictures the preview keeps.
    static constexpr int kPreviewPictures = 6;

    // For tests only: a lay-out holds once it has this many pages (0: never), until
    // ResumeLayoutForTests, so that a test acts while it is under way however fast it runs.
    void HoldLayoutAtPageForTests(int pages) { mHoldLayoutAtPage = pages; }
    void ResumeLayoutForTests();

signals:
    // A preview was laid out (setup's first one, and every one after).
    void previewDrawn();

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void _CreateControls0(); // creates every control and binds its handlers
    // Lays out what was typed since the last preview, if the refresher is still waiting.
    void flushPendingPreview();
    // The layout buttons act as a pair: the pressed one on, the other off.
    void layoutButtonPressed(QToolButton* pressed, QToolButton* other);
    bool useColorPreference() const;
    void printFinished(PrintJob::Result result);
    // Lays out the next slice of the preview under way; finishes it when every page is there.
    void continueLayout();
    // How often (ms) the preview takes the pages laid out meanwhile.
    static constexpr int kRowsPeriod = 200;

    RPreferences* const mPreferences;
    PrintComposition mComposition;
    int32_t mFontSize = 0;
    bool mSetupComplete = false;
    QCache<int, QImage> mPreview;
    QPointer<PrintJob> mPrintJob;
    QTimer* mLayoutTurn = nullptr;
    bool mLayoutHeld = false;
    int mHoldLayoutAtPage = 0;
    QElapsedTimer mLayoutClock;
    QElapsedTimer mRowsClock;
    QWidget* mLayoutProgress = nullptr;
    QProgressBar* mLayoutProgressBar = nullptr;
    QLabel* mLayoutProgressText = nullptr;
    bool mPrintWhenLaidOut = false;
};
