// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/InfoWindow.h"

#include "appkit/MainMenu.h"
#include "appkit/WindowLocation.h"
#include "document/ItemRecord.h"
#include "document/RPreferences.h"
#include "document/TavlinPortableFormatKeys.h"
#include "framework/FitKit.h"
#include "framework/FloatingWindow.h"
#include "framework/KeyboardHandover.h"
#include "framework/ShownText.h"
#include "framework/WindowAccessible.h"
#include "listwindow/DateFieldAccessible.h"
#include "listwindow/ToDoListBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

QPointer<class InfoWindow> gInfoWindow;

QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, int w, int h)
{
    auto* label = new QLabel(text, parent);
    // Dates and captions are never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(x, y, w, h);
    return label;
}

QPushButton* MakeHiddenButton(QWidget* parent, const QString& text, int x)
{
    auto* button = new QPushButton(text, parent);
    button->setGeometry(x, -48, 69, 20);
    button->setFocusPolicy(Qt::NoFocus);
    button->hide();
    return button;
}

QString LongDate(const QString& stored)
{
    if (stored.isEmpty())
        return QString();
    return QLocale().toString(TavlinPortableFormatKeys::StringToDate(stored).date(),
                              QLocale::LongFormat);
}

} // namespace

class InfoWindow* InfoWindow(RPreferences* preferences)
{
    if (!gInfoWindow || gInfoWindow->isClosed()) {
        gInfoWindow = new class InfoWindow(preferences);
        // It shows the item of whichever main window asks, so it floats above all of them.
        FloatingWindow::FloatAboveApplication(gInfoWindow);
        gInfoWindow->show();
    } else {
        // Asked for again: back in front, also when it was minimised.
        FloatingWindow::BringForward(gInfoWindow, false);
    }
    return gInfoWindow;
}

class InfoWindow* OpenInfoWindow()
{
    return gInfoWindow && !gInfoWindow->isClosed() ? gInfoWindow.data() : nullptr;
}

InfoWindow::InfoWindow(RPreferences* preferences)
    : QWidget(nullptr,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      mPreferences(preferences)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Showing it leaves the keyboard with the main window's list, which it follows; a click
    // (or Tab at the end of a title edit) brings the keyboard here.
    setAttribute(Qt::WA_ShowWithoutActivating);
    WindowAccessible::SetRole(this, QAccessible::Window);
    Layout();
    CreateControls();
    Event_Open();
}

InfoWindow::~InfoWindow() = default;

void InfoWindow::Layout()
{
    setObjectName(QStringLiteral("InfoWindow"));
    setWindowTitle(QStringLiteral("Info"));
    setMinimumSize(kContentWidth, kContentHeight);
    setMaximumSize(kMaxSize, kMaxSize);
    resize(kContentWidth, kContentHeight);
}

void InfoWindow::CreateControls()
{
    StaticText1 = MakeLabel(this, QStringLiteral("Memo:"), 20, 136, 100, 20);

    EditMemo = new QPlainTextEdit(this);
    EditMemo->setObjectName(QStringLiteral("EditMemo"));
    EditMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    EditMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EditMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EditMemo->setTabChangesFocus(true);
    EditMemo->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette memoPalette = EditMemo->palette();
    memoPalette.setColor(QPalette::Base, Qt::white);
    memoPalette.setColor(QPalette::Text, Qt::black);
    EditMemo->setPalette(memoPalette);
    showMemoSelection(false);
    EditMemo->installEventFilter(this);
    connect(EditMemo, &QPlainTextEdit::textChanged, this, [this] {
        mMemoEdited = true;
        EditMemo_TextChange();
    });

    PushButton1 = MakeHiddenButton(this, QStringLiteral("OK"), 281);
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    PushButton2 = MakeHiddenButton(this, QStringLiteral("Cancel"), 200);
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });

    StaticText2 = MakeLabel(this, QStringLiteral("Item:"), 20, 14, 45, 20);
    StaticText3 = MakeLabel(this, QStringLiteral("Created Date:"), 20, 46, 100, 22);
    StaticText4 = MakeLabel(this, QStringLiteral("Completed On:"), 20, 80, 100, 22);
    CreatedOnDate = MakeLabel(this, QString(), 132, 46, 198, 22);
    CompletedOnDate = MakeLabel(this, QString(), 132, 80, 198, 22);

    EditTitle = new QLineEdit(this);
    EditTitle->setObjectName(QStringLiteral("EditTitle"));
    QPalette titlePalette = EditTitle->palette();
    titlePalette.setColor(QPalette::Base, Qt::white);
    titlePalette.setColor(QPalette::Text, Qt::black);
    EditTitle->setPalette(titlePalette);
    // A title has no length limit; the field's default would cut a long one at the first key.
    EditTitle->setMaxLength(std::numeric_limits<int>::max());
    connect(EditTitle, &QLineEdit::textChanged, this, [this] { EditTitle_TextChange(); });
    // Screen readers name each field by its caption.
    StaticText2->setBuddy(EditTitle);
    StaticText1->setBuddy(EditMemo);
    // The dates are read as read-only fields, each named by its caption.
    StaticText3->setBuddy(CreatedOnDate);
    StaticText4->setBuddy(CompletedOnDate);
    DateFieldAccessible::MakeField(CreatedOnDate);
    DateFieldAccessible::MakeField(CompletedOnDate);
    // The default button is invisible, so Return (and Enter) in the title presses it here.
    connect(EditTitle, &QLineEdit::returnPressed, PushButton1, &QPushButton::click);

    // The cancel button is invisible too: Escape and Ctrl+. press it.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ControlModifier | Qt::Key_Period)}) {
        auto* cancel = new QShortcut(key, this);
        cancel->setContext(Qt::WindowShortcut);
        connect(cancel, &QShortcut::activated, PushButton2, &QPushButton::click);
    }
    // The menus' keys work here as in a list window; Close closes this window as Escape does.
    BindMenuHandler(QStringLiteral("FileClose"), [this] {
        closeFromKeyboard();
        return true;
    });
    MainMenu()->TakeKeysIn(this);

    NotifyReminderTimer = new QTimer(this);
    NotifyReminderTimer->setSingleShot(true);
    NotifyReminderTimer->setInterval(kTitleNotifyDelay);
    connect(NotifyReminderTimer, &QTimer::timeout, this, [this] { NotifyReminderTimer_Action(); });

    // Only the memo and the title take the keyboard focus.
    setTabOrder(EditMemo, EditTitle);

    fillFields();
    fitCaptions();
    layoutControls();
}

void InfoWindow::fitCaptions()
{
    for (QLabel* caption : {StaticText1, StaticText2, StaticText3, StaticText4})
        FitKit::GrowToText(caption);
    mTitleLeft = std::max(77, StaticText2->geometry().right() + 13);
    mDatesLeft =
        std::max({132, StaticText3->geometry().right() + 13, StaticText4->geometry().right() + 13});
    // Each row as high as its text needs in the interface font; the rows below move down.
    mTitleHeight =
        std::max({22, FitKit::NeededHeight(EditTitle), FitKit::NeededHeight(StaticText2)});
    mDateHeight = std::max({22, FitKit::NeededHeight(CreatedOnDate),
                            FitKit::NeededHeight(StaticText3), FitKit::NeededHeight(StaticText4)});
    mMemoCaptionHeight = std::max(20, FitKit::NeededHeight(StaticText1));
    // The longest date of the year shows whole.
    int dates = 198;
    const QFontMetrics metrics = CreatedOnDate->fontMetrics();
    const QDate first(QDate::currentDate().year(), 1, 1);
    for (QDate day = first; day.year() == first.year(); day = day.addDays(1))
        dates = std::max(dates,
                         metrics.horizontalAdvance(QLocale().toString(day, QLocale::LongFormat)));
    // The designed size stays the least; the fields beside the captions keep their designed
    // widths as the least too.
    const int least = std::max({kContentWidth, mTitleLeft + 253 + 20, mDatesLeft + dates + 20});
    if (least > minimumWidth()) {
        setMinimumWidth(least);
        resize(std::max(width(), least), height());
    }
}

void InfoWindow::layoutControls()
{
    // The memo grows with the window both ways and reaches one pixel past each side; the
    // title widens with it. The dates widen too: a long date of some languages is wider than
    // the window's first width, and a wider window then shows it whole.
    const int titleExtra = mTitleHeight - 22;
    const int dateExtra = mDateHeight - 22;
    const int created = 46 + titleExtra;
    const int completed = 80 + titleExtra + dateExtra;
    const int memoCaption = 136 + titleExtra + 2 * dateExtra;
    const int memo = 160 + titleExtra + 2 * dateExtra + mMemoCaptionHeight - 20;
    EditMemo->setGeometry(-1, memo, width() + 2, std::max(0, height() - memo - 20));
    EditTitle->setGeometry(mTitleLeft, 13, std::max(0, width() - mTitleLeft - 20), mTitleHeight);
    StaticText2->setGeometry(StaticText2->x(), 14, StaticText2->width(), mTitleHeight - 2);
    CreatedOnDate->setGeometry(mDatesLeft, created, std::max(0, width() - mDatesLeft - 20),
                               mDateHeight);
    StaticText3->setGeometry(StaticText3->x(), created, StaticText3->width(), mDateHeight);
    CompletedOnDate->setGeometry(mDatesLeft, completed, std::max(0, width() - mDatesLeft - 20),
                                 mDateHeight);
    StaticText4->setGeometry(StaticText4->x(), completed, StaticText4->width(), mDateHeight);
    StaticText1->setGeometry(StaticText1->x(), memoCaption, StaticText1->width(),
                             mMemoCaptionHeight);
}

void InfoWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (EditMemo)
        layoutControls();
}

// --- setup and the link with the list ---------------------------------------------------------

void InfoWindow::setup(const HTMLTag::Ptr& item, ToDoListBox* list)
{
    if (mClosed)
        return;
    // A title being typed in a list that drives the window is committed first, so that the
    // window shows it. The keyboard stays where the user put it: the list calls this on every
    // reload, also while the user types a search. Only a field of this window lets go of it,
    // as the field is about to show another item (or none) that the typing must not reach.
    for (ToDoListBox* editing : {mWatchList.data(), list}) {
        if (editing && editing->IsEditing())
            editing->EndEdit();
    }
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    if (mTheTag)
        notifyWatchingList();
    mTheTag = item;
    fillFields();
    mWatchList = list;
    if (list)
        list->notifyInfoWindowForChanges(this);
    NotifyReminderTimer->stop();
}

void InfoWindow::fillFields()
{
    // Showing an item writes nothing into it: the change handlers stay quiet while filling.
    const QSignalBlocker blockTitle(EditTitle);
    const QSignalBlocker blockMemo(EditMemo);
    mTitleInPart = false;
    mMemoInPart = false;
    if (mTheTag) {
        const ItemRecord item(*mTheTag);
        // Only as much of a long value is read as tells it from one the field can hold whole
        // (a part may end one short of a character pair; a memo's line ends may halve it).
        const QString title = item.titlePart(kLongestEditableText + 2);
        mTitleInPart = title.size() > kLongestEditableText;
        // A title shown read-only on one line needs no more than a row shows: a field lays out
        // and paints all it holds again on each refresh (a tick), and one it holds unchanged
        // is not laid out again.
        const QString shownTitle =
            mTitleInPart ? ShownText::Prefix(title, ShownText::kRowChars) + QChar(0x2026) : title;
        if (!mTitleInPart || !EditTitle->isReadOnly() || EditTitle->text() != shownTitle)
            EditTitle->setText(shownTitle);
        const QString memo = MemoForField(item.memoPart(2 * (kLongestEditableText + 2)));
        mMemoInPart = memo.size() > kLongestEditableText;
        EditMemo->setPlainText(mMemoInPart ? shownPart(memo) : memo);
        CompletedOnDate->setText(LongDate(item.completed()));
        CreatedOnDate->setText(LongDate(item.created()));
    } else {
        EditTitle->clear();
        EditMemo->clear();
        CompletedOnDate->clear();
        CreatedOnDate->clear();
    }
    EditTitle->setCursorPosition(0);
    EditTitle->setReadOnly(mTitleInPart);
    EditMemo->setReadOnly(mMemoInPart);
    mMemoEdited = false;
    const bool enabled = mTheTag != nullptr;
    EditTitle->setEnabled(enabled);
    EditMemo->setEnabled(enabled);
    CompletedOnDate->setEnabled(enabled);
    CreatedOnDate->setEnabled(enabled);
}

ToDoListBox* InfoWindow::watchedList() const
{
    return mWatchList;
}

void InfoWindow::notifyWatchingList()
{
    if (mWatchList)
        mWatchList->infoWindowChangedItem(mTheTag);
}

void InfoWindow::setMemoFieldForEditing()
{
    if (mClosed)
        return;
    show();
    raise();
    EditMemo->setFocus(Qt::OtherFocusReason);
    // Typed on at once, the keys still reach the list's window until the keyboard has moved
    // here: they are this window's.
    KeyboardHandover::Give(this);
}

void InfoWindow::setTitleFieldForEditing()
{
    if (mClosed || !EditTitle->isEnabled())
        return;
    FloatingWindow::BringForward(this, false);
    EditTitle->setFocus(Qt::ShortcutFocusReason);
    EditTitle->selectAll();
    KeyboardHandover::Give(this);
}

// --- text forms -------------------------------------------------------------------------------

QString InfoWindow::shownPart(const QString& text)
{
    return ShownText::Prefix(text, kLongestEditableText) + QChar(0x2026);
}

QString InfoWindow::MemoForField(const QString& stored)
{
    QString text = stored;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString InfoWindow::MemoForItem(const QString& fieldText)
{
    QString text = fieldText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    // Return makes a paragraph, Shift+Return a line break: both are one line break here.
    text.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\r'));
    text.replace(QChar(QChar::LineSeparator), QLatin1Char('\r'));
    return text;
}

// --- handlers ---------------------------------------------------------------------------------

void InfoWindow::EditMemo_TextChange()
{
    if (mTheTag && !mMemoInPart)
        ItemRecord(*mTheTag).setMemo(MemoForItem(EditMemo->document()->toRawText()));
}

bool InfoWindow::EditMemo_KeyDown(QKeyEvent* event)
{
    // The keypad Enter closes the window; Return stays in the memo as a line break.
    if (event->key() == Qt::Key_Enter) {
        closeFromKeyboard();
        return true;
    }
    return false;
}

void InfoWindow::PushButton1_Action()
{
    if (mTheTag && mMemoEdited)
        EditMemo_TextChange();
    closeFromKeyboard();
}

void InfoWindow::PushButton2_Action()
{
    // Nothing is put back: what was typed stays in the item.
    closeFromKeyboard();
}

void InfoWindow::closeFromKeyboard()
{
    // The buttons are invisible: only keys in this window press them. The keyboard then
    // goes back to the list the window follows, not wherever the window manager puts it.
    QPointer<ToDoListBox> list = isActiveWindow() ? mWatchList : nullptr;
    if (list && list->isVisible()) {
        list->setFocus(Qt::OtherFocusReason);
        // Moved while this window still shows, the keyboard never passes through the window
        // manager's hands: the keys typed on are the list's.
        KeyboardHandover::Give(list->window());
    }
    // Kept until the keys still on their way here have reached the list.
    KeyboardHandover::Close(this);
}

void InfoWindow::EditTitle_TextChange()
{
    if (!mTheTag || mTitleInPart)
        return;
    ItemRecord(*mTheTag).setTitle(EditTitle->text());
    // Counted from the first change: an armed countdown is not restarted.
    if (!NotifyReminderTimer->isActive())
        NotifyReminderTimer->start();
}

void InfoWindow::NotifyReminderTimer_Action()
{
    notifyWatchingList();
}

void InfoWindow::Event_Open()
{
    RPreferences* prefs = mPreferences;
    if (!prefs)
        return;
    // A place off every screen of this session is brought onto the nearest one.
    WindowLocation::Restore(*prefs, this, PlaceName());
}

bool InfoWindow::Event_CancelClose(bool)
{
    if (RPreferences* prefs = mPreferences)
        WindowLocation::Save(*prefs, this, PlaceName(), false);
    if (!DontFightClose) {
        notifyWatchingList();
        if (mWatchList)
            mWatchList->notifyInfoWindowForChanges(nullptr);
        mWatchList = nullptr;
    }
    return false;
}

void InfoWindow::closeEvent(QCloseEvent* event)
{
    if (mClosed) {
        event->accept();
        return;
    }
    if (Event_CancelClose(false)) {
        event->ignore();
        return;
    }
    mClosed = true;
    NotifyReminderTimer->stop();
    event->accept();
}

void InfoWindow::showMemoSelection(bool show)
{
    // The memo's selection shows only while it has the focus in the active window.
    QPalette p = EditMemo->palette();
    const QPalette standard = QApplication::palette(EditMemo);
    p.setColor(QPalette::Active, QPalette::Highlight,
               show ? standard.color(QPalette::Active, QPalette::Highlight) : QColor(Qt::white));
    p.setColor(QPalette::Active, QPalette::HighlightedText,
               show ? standard.color(QPalette::Active, QPalette::HighlightedText)
                    : QColor(Qt::black));
    p.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    EditMemo->setPalette(p);
}

bool InfoWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditMemo) {
        switch (event->type()) {
        case QEvent::KeyPress:
            return EditMemo_KeyDown(static_cast<QKeyEvent*>(event));
        case QEvent::FocusIn:
            showMemoSelection(true);
            break;
        case QEvent::FocusOut:
            // A contextual menu over the memo acts on the selection: keep it in sight.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                showMemoSelection(false);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
