// SPDX-License-Identifier: GPL-3.0-or-later
#include "MakerSite.h"

#include "framework/Platform.h"
#include "framework/TextKit.h"

namespace MakerSite {

namespace {
bool isWebURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty() && url.userInfo().isEmpty();
}

int portOf(const QUrl& url)
{
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443
                                                                                           : 80);
}

// The site as a folder: its path ends in "/", and it has no query or fragment.
QUrl asFolder(QUrl site)
{
    QString path = site.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    site.setPath(path, QUrl::TolerantMode);
    site.setQuery(QString());
    site.setFragment(QString());
    return site;
}

QUrl& home()
{
    static QUrl site = asFolder(QUrl(QString::fromLatin1(kDefaultHome)));
    return site;
}
}

QUrl Home()
{
    return home();
}

void SetHome(const QUrl& site)
{
    if (site.isEmpty()) {
        home() = asFolder(QUrl(QString::fromLatin1(kDefaultHome)));
        return;
    }
    if (isWebURL(site))
        home() = asFolder(site);
}

QUrl Page(const QString& path)
{
    // Below the site's own path, so that a site kept in a folder (a mirror) keeps it.
    QString relative = path;
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    QUrl url = home();
    url.setPath(url.path(QUrl::FullyEncoded) + relative, QUrl::TolerantMode);
    return url;
}

bool IsMakerURL(const QUrl& url)
{
    // Scheme, host and port together name the site: the same host over plain http, or on
    // another port, may be another server altogether.
    const QUrl& site = home();
    return isWebURL(url) && TextKit::EqualsCI(url.scheme(), site.scheme())
        && TextKit::EqualsCI(url.host(), site.host()) && portOf(url) == portOf(site);
}

bool Open(const QUrl& url)
{
    if (!IsMakerURL(url))
        return false;
    return Platform::OpenURL(url);
}

}
