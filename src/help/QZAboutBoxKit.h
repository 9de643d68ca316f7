// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QImage>
#include <QString>

class AboutWindow;

// The one About box.
namespace QZAboutBoxKit {

// Shows the About box, creating and filling it when none is open; an open one is only
// brought to the front and keeps what it shows.
void QZAboutShowStandardAbout(const QImage& picture, const QString& name, const QString& copyright);
// The About box that is open; null when none is.
AboutWindow* QZAboutBoxWindow();
// Forgets the open About box (its close step).
void QZAboutWindowDidClose();

}
