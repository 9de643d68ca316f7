#include "MakerSite.h"

#include "framework/Platform.h"
#include "framework/TextKit.h"

namespace MakerSite {

namespace {
QUrl& home()
{
    static QUrl site{QString::fromLatin1(kDefaultHome)};
    return site;
}

bool isWebURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty() && url.userInfo().isEmpty();
}
}

QUrl Home()
{
    QUrl url = home();
    url.setPath(QStringLiteral("/"));
    return url;
}

void SetHome(const QUrl& site)
{
    if (site.isEmpty()) {
        home() = QUrl(QString::fromLatin1(kDefaultHome));
        return;
    }
    if (isWebURL(site))
        home() = site;
}

QUrl Page(const QString& path)
{
    QUrl url = home();
    url.setPath(path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

bool IsMakerURL(const QUrl& url)
{
    return isWebURL(url) && TextKit::EqualsCI(url.host(), home().host());
}

bool Open(const QUrl& url)
{
    if (!IsMakerURL(url))
        return false;
    return Platform::OpenURL(url);
}

}
