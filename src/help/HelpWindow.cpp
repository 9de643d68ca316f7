#include "HelpWindow.h"

#include "HelpBook.h"
#include "appkit/ApplicationLink.h"
#include "appkit/MakerSite.h"
#include "controls/QZListBox.h"
#include "controls/QZToolbarKit.h"
#include "document/RPreferences.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {

QPointer<class HelpWindow> gHelpWindow;

const QString kTopKey = QStringLiteral("HelpWindow.Top");
const QString kLeftKey = QStringLiteral("HelpWindow.Left");

QLabel* staticText(QWidget* parent, const char* name, const QString& text, const QRect& place,
                   bool bold)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    QFont font = QZToolbarKit::FontNamed(QStringLiteral("System"), 0);
    font.setBold(bold);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

}

HelpWindow::HelpWindow()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    gHelpWindow = this;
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
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }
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

    MainText = new QPlainTextEdit(this);
    MainText->setObjectName(QStringLiteral("MainText"));
    MainText->setGeometry(219, 29, 321, 179);
    MainText->setFont(small);
    MainText->setReadOnly(true);
    MainText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MainText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MainText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette palette = MainText->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    MainText->setPalette(palette);

    StaticText1 = staticText(this, "StaticText1", QStringLiteral("Choose a topic below"),
                             QRect(10, 7, 530, 20), true);
    StaticText2 = staticText(this, "StaticText2",
                             QStringLiteral("Need more help?  Or want to provide feedback!"),
                             QRect(10, 220, 530, 20), true);
    StaticText3 = staticText(this, "StaticText3", QStringLiteral("Visit our web site to contact us:"),
                             QRect(32, 252, 225, 20), false);

    PushButton1 = new QPushButton(QStringLiteral("Web Site"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(246, 252, 133, 20);
    PushButton1->setAutoDefault(false);
    PushButton1->setDefault(false);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    setTabOrder(TopicList, MainText);
    setTabOrder(MainText, PushButton1);
}

void HelpWindow::Event_Open()
{
    if (RPreferences* prefs = AppPreferences()) {
        const int top = prefs->GetNumber(kTopKey, pos().y());
        const int left = prefs->GetNumber(kLeftKey, pos().x());
        // A place from another screen arrangement could leave the title bar where no one can
        // reach it: the window then keeps its default place.
        const QPoint titleBar(left + kWidth / 2, top + 10);
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen->geometry().contains(titleBar)) {
                move(left, top);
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
    QStringList titles;
    for (int i = 0; i < mHelpBook->TagCount(QString()); ++i) {
        const HTMLTag::Ptr topic = mHelpBook->TagList(i);
        mTopic.append(topic);
        titles.append(HelpBook::TopicTitle(*topic));
    }
    std::vector<QZListBoxRow> rows;
    rows.reserve(size_t(titles.size()));
    for (const QString& title : titles) {
        QZListBoxRow row;
        row.cells.push_back(QZListBoxCell{title});
        rows.push_back(std::move(row));
    }
    TopicList->SetRows(std::move(rows));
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
    if (RPreferences* prefs = AppPreferences()) {
        prefs->SetNumber(kTopKey, pos().y());
        prefs->SetNumber(kLeftKey, pos().x());
    }
}

class HelpWindow* HelpWindow()
{
    if (gHelpWindow)
        return gHelpWindow;
    return new class HelpWindow();
}

class HelpWindow* OpenHelpWindow()
{
    return gHelpWindow;
}
