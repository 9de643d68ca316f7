// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZAboutBoxKit.h"

#include "AboutWindow.h"
#include "framework/FloatingWindow.h"

#include <QPointer>

namespace QZAboutBoxKit {

namespace {
QPointer<AboutWindow> gWindow;
}

void QZAboutShowStandardAbout(const QImage& picture, const QString& name, const QString& copyright)
{
    if (!gWindow) {
        gWindow = new AboutWindow();
        gWindow->Setup(picture, name, copyright);
        // Asked for from beside the help or info window, it comes up above them as above
        // every document window.
        FloatingWindow::FloatAboveApplication(gWindow);
    }
    // Also when the user minimised it: asking again shows it.
    FloatingWindow::BringForward(gWindow, true);
}

AboutWindow* QZAboutBoxWindow()
{
    return gWindow;
}

void QZAboutWindowDidClose()
{
    gWindow = nullptr;
}

}
