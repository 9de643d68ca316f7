// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpWindow.h"

#include "HelpBook.h"
#include "HelpKit.h"
#include "HelpTextArea.h"
#include "appkit/MakerSite.h"
#include "controls/QZListBox.h"
#include "controls/QZToolbarKit.h"
#include "document/RPreferences.h"
#include "framework/FitKit.h"
#include "framework/FloatingWindow.h"
#include "framework/WindowPlace.h"
#include "framework/WindowAccessible.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

QPointer<class HelpWindow> gHelpWindow;

const QString kTopKey = QStringLiteral("HelpWindow.Top");
const QString kLeftKey = QStringLiteral("HelpWindow.Left");
// Room a row's text leaves on its sides: the style's item margins and the list's own.
constexpr int kTopicMargins = 12;

}

HelpWindow::HelpWindow(RPreferences* preferences)
    : QWidget(nullptr,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      mPreferences(preferences)
{
    setAttribute(Qt::WA_DeleteOnClose);
    gHelpWindow = this;
    WindowAccessible::SetRole(this, QAccessible::Window);
    // Read beside any document window, so it floats above all of them.
    FloatingWindow::FloatAboveApplication(this);
    Layout();
    CreateControls();
    Event_Open();
}

HelpWindow::~HelpWindow()
{
    if (gHelpWindow == this)
        gHelpWindow = nullptr;
}

void HelpWindow::Layout()
{
    setWindowTitle(QStringLiteral("Tavlin Help"));
    setFixedSize(kWidth, kHeight);
    // Without a stored place the window starts in the middle of the main screen.
    HelpKit::CentreOnMainScreen(this, QSize(kWidth, kHeight));
}

void HelpWindow::CreateControls()
{
    const QFont small = QZToolbarKit::FontNamed(QStringLiteral("SmallSystem"), 0);

    TopicList = new QZListBox(this);
    TopicList->setObjectName(QStringLiteral("TopicList"));
    TopicList->setGeometry(10, 29, 197, 179);
    TopicList->setFont(small);
    TopicList->SetDefaultRowHeight(QFontMetrics(small).height() + 4);
    TopicList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    TopicList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TopicList->Change = [this] { TopicList_Change(); };
    TopicList->setAccessibleName(QStringLiteral("Topics"));

    MainText = new HelpTextArea(this);
    MainText->setObjectName(QStringLiteral("MainText"));
    MainText->setGeometry(219, 29, 321, 179);
    MainText->setFont(small);
    MainText->setReadOnly(true);
    MainText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MainText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MainText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    MainText->setAccessibleName(QStringLiteral("Help text"));
    QPalette palette = MainText->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    MainText->setPalette(palette);

    const QFont system = QZToolbarKit::FontNamed(QStringLiteral("System"), 0);
    QFont bold = system;
    bold.setBold(true);
    StaticText1 =
        HelpKit::MakeStaticText(this, "StaticText1", QStringLiteral("Choose a topic below"),
                                QRect(10, 7, 530, 20), bold, Qt::AlignLeft);
    StaticText2 = HelpKit::MakeStaticText(
        this, "StaticText2", QStringLiteral("Need more help?  Or want to provide feedback!"),
        QRect(10, 220, 530, 20), bold, Qt::AlignLeft);
    StaticText3 = HelpKit::MakeStaticText(this, "StaticText3",
                                          QStringLiteral("Visit our web site to contact us:"),
                                          QRect(32, 252, 225, 20), system, Qt::AlignLeft);

    PushButton1 = new QPushButton(QStringLiteral("Web Site"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(246, 252, 133, 20);
    PushButton1->setAutoDefault(false);
    PushButton1->setDefault(false);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    // A larger interface font: the line before the button ends before it, and the headings
    // and the button show whole; the window grows to the right of the topic list.
    const int overlap = StaticText3->x() + FitKit::NeededWidth(StaticText3) + 4 - PushButton1->x();
    FitKit::WidenAt(this, 240, overlap);
    FitKit::FitAcross(this, {300, 530});
    // The headings, the line and the button grow as high as their font needs.
    FitKit::FitDown(this, {17, 230, 262});

    setTabOrder(TopicList, MainText);
    setTabOrder(MainText, PushButton1);
    HelpKit::CloseOnEscapeAndCtrlW(this);
}

void HelpWindow::Event_Open()
{
    if (RPreferences* prefs = mPreferences) {
        // The place is the content area's, as every window keeps it. The native window exists
        // already (it floats above the application), so move() would take the frame's place
        // for the content's and the window would creep by its title bar at every opening.
        const QRect content = WindowPlace::ContentRect(this);
        const int top = prefs->GetNumber(kTopKey, content.top());
        const int left = prefs->GetNumber(kLeftKey, content.left());
        // A place from another screen arrangement could leave the title bar where no one can
        // reach it: the window then keeps its default place.
        const QPoint titleBar(left + kWidth / 2, top + 10);
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen->geometry().contains(titleBar)) {
                setGeometry(QRect(QPoint(left, top), size()));
                break;
            }
        }
    }
    LoadHelp();
    show();
}

void HelpWindow::LoadHelp()
{
    mHelpBook = std::make_shared<HTMLTag>();
    mHelpBook->ParseDocument(helpbook());
    mTopic.clear();
    std::vector<QZListBoxRow> rows;
    for (int i = 0; i < mHelpBook->TagCount(QString()); ++i) {
        const HTMLTag::Ptr topic = mHelpBook->TagList(i);
        mTopic.append(topic);
        QZListBoxRow row;
        row.cell(0).text = HelpBook::TopicTitle(*topic);
        rows.push_back(std::move(row));
    }
    TopicList->SetRows(std::move(rows));
    // A larger interface font: the list widens until the longest topic shows whole (beside a
    // scroll bar it may need), and the text beside it moves right.
    int widest = 0;
    for (int row = 0; row < TopicList->ListCount(); ++row)
        widest =
            std::max(widest, TopicList->fontMetrics().horizontalAdvance(TopicList->Cell(row, 0)));
    const int needed = widest + kTopicMargins + 2 * TopicList->frameWidth()
        + TopicList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, TopicList);
    FitKit::WidenAt(this, TopicList->geometry().right() - 5, needed - TopicList->width());
    // Row 0 of an empty list is no row: the text stays empty.
    TopicList->SetListIndex(0);
    TopicList_Change();
}

void HelpWindow::TopicList_Change()
{
    const int index = TopicList->ListIndex();
    if (index < 0 || index >= mTopic.size()) {
        MainText->setPlainText(QString());
        return;
    }
    MainText->setPlainText(HelpBook::TopicText(*mTopic[index]));
}

void HelpWindow::PushButton1_Action()
{
    MakerSite::Open(MakerSite::Page(QStringLiteral("/tavlin/feedback.html")));
}

void HelpWindow::closeEvent(QCloseEvent* event)
{
    Event_Close();
    QWidget::closeEvent(event);
}

void HelpWindow::Event_Close()
{
    // Stored in memory only: the next commit of the preferences writes it.
    if (RPreferences* prefs = mPreferences) {
        const QRect content = WindowPlace::ContentRect(this);
        prefs->SetNumber(kTopKey, content.top());
        prefs->SetNumber(kLeftKey, content.left());
    }
}

class HelpWindow* HelpWindow(RPreferences* preferences)
{
    if (gHelpWindow)
        return gHelpWindow;
    return new class HelpWindow(preferences);
}

class HelpWindow* OpenHelpWindow()
{
    return gHelpWindow;
}
