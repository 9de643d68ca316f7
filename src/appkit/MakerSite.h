// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <QUrl>

// The maker's web site. Its address is a setting (https by default) so that a test or a
// packager can point it elsewhere, also to a folder of a host (a mirror); only http and https
// pages with the site's scheme, host and port are ever opened.
namespace MakerSite {

inline constexpr const char* kDefaultHome = "https://www.morvanta.com";

// The home page: the site's own path, ending in "/".
QUrl Home();
// Sets the site; an empty URL restores the default. An address that is not http or https with
// a host is refused (the site stays as it was). Its query and fragment are dropped.
void SetHome(const QUrl& home);
// The page at the path, taken below the site's own path ("/x" on "http://h/m/" is
// "http://h/m/x").
QUrl Page(const QString& path);
// True for an http or https URL with the site's scheme, host and port (any path).
bool IsMakerURL(const QUrl& url);
// Opens a page of the maker's site in the browser; false (and nothing opened) for any other URL.
bool Open(const QUrl& url);

}
