// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpKit.h"

#include "appkit/MainMenu.h"
#include "framework/ContrastKit.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

namespace HelpKit {

// The label's parent owns it. Vertical centring is always added to the caller's horizontal
// alignment, and plain-text format shows a '<' in the text as it is.
QLabel* MakeStaticText(QWidget* parent, const char* name, const QString& text, const QRect& place,
                       const QFont& font, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setText(text);
    ContrastKit::SetCaptionColour(label, Qt::black);
    return label;
}

// The given size is used rather than the window's own. For example, 550×300 on a screen whose
// available centre is (960,520) puts the top-left at (685,370). With no primary screen the window
// is not moved.
void CentreOnMainScreen(QWidget* window, const QSize& size)
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center()
                     - QPoint(size.width() / 2, size.height() / 2));
}

void CloseOnEscapeAndCtrlW(QWidget* window)
{
    // The shortcut's parent is the window, so it goes when the window is deleted; it closes the
    // window without asking.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
    // Ctrl+W is the menus' Close, which closes this window; Quit, Help and the other items'
    // keys work here too.
    MainMenu()->TakeKeysIn(window);
}

}
