// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutWindow.h"

#include "QZAboutBoxKit.h"
#include "HelpKit.h"
#include "controls/QZToolbarKit.h"
#include "framework/FitKit.h"
#include "framework/WindowAccessible.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace {

// Shows a picture from its top-left corner; a picture larger than the canvas (the icon is
// drawn at twice the size for sharp screens) is scaled down to fit. No picture shows nothing.
class IconCanvas : public QWidget {
public:
    using QWidget::QWidget;
    QImage Backdrop;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (Backdrop.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QSize size = Backdrop.size();
        if (size.width() > width() || size.height() > height())
            size.scale(this->size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint(0, 0), size), Backdrop);
    }
};

}

AboutWindow::AboutWindow()
    // A dialog, which a window manager is told what it stands above: the whole application
    // once it floats above it.
    : QWidget(nullptr,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::WindowMinimizeButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    WindowAccessible::SetRole(this, QAccessible::Dialog);
    Layout();
    CreateControls();
    AddMenuHandlers();
}

void AboutWindow::Layout()
{
    setFixedSize(kWidth, kHeight);
    HelpKit::CentreOnMainScreen(this, QSize(kWidth, kHeight));
}

void AboutWindow::CreateControls()
{
    const QFont system = QZToolbarKit::FontNamed(QStringLiteral("System"), 0);
    const QFont small = QZToolbarKit::FontNamed(QStringLiteral("SmallSystem"), 0);

    StaticAppName =
        HelpKit::MakeStaticText(this, "StaticAppName", QStringLiteral("QZApplicationName"),
                                QRect(20, 90, 245, 20), system, Qt::AlignHCenter);
    StaticAppName_Open();

    auto* icon = new IconCanvas(this);
    icon->setObjectName(QStringLiteral("IconView"));
    icon->setGeometry(110, 14, 64, 64);
    icon->setFocusPolicy(Qt::NoFocus);
    IconView = icon;

    StaticCopyright = HelpKit::MakeStaticText(this, "StaticCopyright", QStringLiteral("Copyright"),
                                              QRect(0, 150, kWidth, 16), small, Qt::AlignHCenter);

    StaticText1 = HelpKit::MakeStaticText(this, "StaticText1", QString(), QRect(20, 118, 245, 20),
                                          small, Qt::AlignHCenter);
    StaticText1_Open();
    fitTexts();
}

void AboutWindow::fitTexts()
{
    // The designed size is the least: a larger interface font widens the box, and every text
    // stays centred in it.
    int width = kWidth;
    for (const QLabel* text : {StaticAppName, StaticText1})
        width = std::max(width, FitKit::NeededWidth(text) + 40);
    // The copyright keeps the same margins from the box's edges as the lines above it.
    width = std::max(width, FitKit::NeededWidth(StaticCopyright) + 40);
    // Each line as high as its font needs; the lines below move down as much.
    const int nameHeight = std::max(20, FitKit::NeededHeight(StaticAppName));
    const int versionHeight = std::max(20, FitKit::NeededHeight(StaticText1));
    const int copyrightHeight = std::max(16, FitKit::NeededHeight(StaticCopyright));
    const int versionTop = 118 + nameHeight - 20;
    const int copyrightTop = 150 + nameHeight - 20 + versionHeight - 20;
    const QSize size(width, std::max(kHeight, copyrightTop + copyrightHeight + 13));
    StaticAppName->setGeometry(20, 90, width - 40, nameHeight);
    StaticText1->setGeometry(20, versionTop, width - 40, versionHeight);
    StaticCopyright->setGeometry(0, copyrightTop, width, copyrightHeight);
    IconView->move((width - IconView->width()) / 2, 14);
    if (size != this->size()) {
        setFixedSize(size);
        HelpKit::CentreOnMainScreen(this, size);
    }
}

void AboutWindow::StaticAppName_Open()
{
    QFont font = StaticAppName->font();
    font.setBold(true);
    StaticAppName->setFont(font);
}

void AboutWindow::StaticText1_Open()
{
    StaticText1->setText(VersionLine(AppVersion::Current()));
}

QString AboutWindow::VersionLine(const AppVersion& v)
{
    QString suffix;
    switch (v.StageCode) {
    case 0:
        suffix = QStringLiteral("dr") + QString::number(v.NonReleaseVersion);
        break;
    case 1:
        suffix = QStringLiteral("a") + QString::number(v.NonReleaseVersion);
        break;
    case 2:
        suffix = QStringLiteral("b") + QString::number(v.NonReleaseVersion);
        break;
    default:
        break;
    }
    return QStringLiteral("%1.%2 (%1.%2.%3%4)")
        .arg(v.MajorVersion)
        .arg(v.MinorVersion)
        .arg(v.BugVersion)
        .arg(suffix);
}

void AboutWindow::AddMenuHandlers()
{
    BindMenuHandler(QStringLiteral("FileClose"), [this] { return FileClose_Action(); });
    // The box has no menu bar of its own: the keys are its own.
    HelpKit::CloseOnEscapeAndCtrlW(this);
}

void AboutWindow::Setup(const QImage& picture, const QString& name, const QString& copyright)
{
    static_cast<IconCanvas*>(IconView)->Backdrop = picture;
    IconView->update();
    StaticAppName->setText(name);
    StaticCopyright->setText(copyright);
    setWindowTitle(QStringLiteral("About ") + name);
    fitTexts();
}

void AboutWindow::EnableMenuItems()
{
    Event_EnableMenuItems();
}

void AboutWindow::Event_EnableMenuItems()
{
    if (QAction* close = MainMenu()->Child(QStringLiteral("FileClose")))
        close->setEnabled(true);
}

bool AboutWindow::FileClose_Action()
{
    close();
    return true;
}

void AboutWindow::closeEvent(QCloseEvent* event)
{
    Event_Close();
    QWidget::closeEvent(event);
}

void AboutWindow::Event_Close()
{
    QZAboutBoxKit::QZAboutWindowDidClose();
}
