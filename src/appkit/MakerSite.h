#pragma once
#include <QString>
#include <QUrl>

// The maker's web site. Its address is a setting (https by default) so that a test or a
// packager can point it elsewhere; only http and https pages on that host are ever opened.
namespace MakerSite {

inline constexpr const char* kDefaultHome = "https://www.morvanta.com";

// The home page (the root path of the site).
QUrl Home();
// Sets the site; an empty URL restores the default. An address that is not http or https with
// a host is refused (the default stays).
void SetHome(const QUrl& home);
// The page at the path on the maker's site.
QUrl Page(const QString& path);
// True for an http or https URL on the maker's host.
bool IsMakerURL(const QUrl& url);
// Opens a page of the maker's site in the browser; false (and nothing opened) for any other URL.
bool Open(const QUrl& url);

}
