#include "QZAboutBoxKit.h"

#include "AboutWindow.h"

#include <QPointer>

namespace QZAboutBoxKit {

namespace {
QPointer<AboutWindow> gWindow;
}

void QZAboutShowStandardAbout(const QImage& picture, const QString& name,
                              const QString& copyright)
{
    if (!gWindow) {
        gWindow = new AboutWindow();
        gWindow->Setup(picture, name, copyright);
    }
    gWindow->show();
    gWindow->raise();
    gWindow->activateWindow();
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
