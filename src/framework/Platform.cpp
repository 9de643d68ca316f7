// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform.h"

#include <QApplication>
#include <QDesktopServices>

namespace Platform {

namespace {
// Beep and OpenURL go to a handler set through SetBeepHandler or SetURLOpener when one is set,
// otherwise to Qt's beep and QDesktopServices. Each handler lives in a function-local static made
// on first use.
std::function<void()>& beepHandler()
{
    static std::function<void()> handler;
    return handler;
}
std::function<bool(const QUrl&)>& urlOpener()
{
    static std::function<bool(const QUrl&)> opener;
    return opener;
}
}

void Beep()
{
    if (beepHandler())
        beepHandler()();
    else
        QApplication::beep();
}

void SetBeepHandler(std::function<void()> handler)
{
    beepHandler() = std::move(handler);
}

bool OpenURL(const QUrl& url)
{
    // An empty function, as set from nullptr, falls back to QDesktopServices.
    if (urlOpener())
        return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

void SetURLOpener(std::function<bool(const QUrl&)> opener)
{
    urlOpener() = std::move(opener);
}

int SystemVersion()
{
    return 0x1060;
}

}
