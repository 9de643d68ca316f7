// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QFont>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// What the help windows share.
namespace HelpKit {

// A one-line static text: plain text (never read as markup), black, in the given font and
// alignment, at its place in the parent.
QLabel* MakeStaticText(QWidget* parent, const char* name, const QString& text, const QRect& place,
                       const QFont& font, Qt::Alignment alignment);
// Places a window of that (content) size in the middle of the main screen.
void CentreOnMainScreen(QWidget* window, const QSize& size);
// Escape and Ctrl+W close the window, as they close the info window and a list window; the
// menus' other keys work in it as in a list window.
void CloseOnEscapeAndCtrlW(QWidget* window);

}
