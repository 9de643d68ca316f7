// SPDX-License-Identifier: GPL-3.0-or-later
#include "appkit/MakerSite.h"
#include "framework/Platform.h"

#include <QList>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The platform URL opener is replaced by one that records each URL and reports success, so Open
// never reaches a real browser and the test can count the calls.
class MakerSiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetURLOpener([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }
    void TearDown() override
    {
        // Clears the opener and sets an empty home, which puts the default site back for the next
        // test.
        Platform::SetURLOpener({});
        MakerSite::SetHome(QUrl());
    }

    QList<QUrl> opened;
};

// One row of the acceptance table: the site to set as home, a URL, and whether it counts as the
// maker's.
struct Acceptance {
    const char* site; // null: the default site
    const char* url;
    bool accepted;
};

// A page is the maker's when its scheme, host and port are the site's; its path is free.
const Acceptance kAcceptance[] = {
    {nullptr, "https://www.morvanta.com/tavlin/new.html", true},
    {nullptr, "https://WWW.Morvanta.COM/x", true},
    {nullptr, "HTTPS://www.morvanta.com/x", true},
    {nullptr, "https://www.morvanta.com:443/x", true},
    {nullptr, "http://www.morvanta.com/x", false},
    {nullptr, "http://www.morvanta.com:443/x", false},
    {nullptr, "https://www.morvanta.com:8443/x", false},
    {nullptr, "https://www.morvanta.com.evil.example/x", false},
    {nullptr, "https://evil.example/x", false},
    {nullptr, "https://user@www.morvanta.com/x", false},
    {nullptr, "https://user:pw@www.morvanta.com/x", false},
    {nullptr, "file://www.morvanta.com/etc/passwd", false},
    {nullptr, "ftp://www.morvanta.com/x", false},
    {nullptr, "javascript:alert(1)", false},
    {nullptr, "/tavlin/new.html", false},
    {nullptr, "", false},
    {"http://127.0.0.1:8080/mirror/", "http://127.0.0.1:8080/mirror/x", true},
    {"http://127.0.0.1:8080/mirror/", "http://127.0.0.1:8080/elsewhere", true},
    {"http://127.0.0.1:8080/mirror/", "http://127.0.0.1/mirror/x", false},
    {"http://127.0.0.1:8080/mirror/", "http://127.0.0.1:8081/mirror/x", false},
    {"http://127.0.0.1:8080/mirror/", "https://127.0.0.1:8080/mirror/x", false},
    {"http://127.0.0.1:8080/mirror/", "http://localhost:8080/mirror/x", false},
    {"http://example.org", "http://example.org:80/x", true},
    {"http://example.org", "http://example.org:8080/x", false},
    {"http://example.org", "https://example.org/x", false},
};

TEST_F(MakerSiteTest, OnlyPagesWithTheSitesSchemeHostAndPortAreTheMakers)
{
    for (const Acceptance& c : kAcceptance) {
        MakerSite::SetHome(c.site ? QUrl(QString::fromLatin1(c.site)) : QUrl());
        // Parsed in StrictMode, so text with characters that are not allowed gives an invalid URL
        // instead of one Qt repaired.
        const QUrl url(QString::fromLatin1(c.url), QUrl::StrictMode);
        const QString label =
            QString::fromLatin1(c.site ? c.site : "default") + " / " + QString::fromLatin1(c.url);
        EXPECT_EQ(MakerSite::IsMakerURL(url), c.accepted) << label.toStdString();
        // Cleared before each Open, so the count below is that row's calls only.
        opened.clear();
        EXPECT_EQ(MakerSite::Open(url), c.accepted) << label.toStdString();
        EXPECT_EQ(opened.size(), c.accepted ? 1 : 0) << label.toStdString();
    }
}

// One row: a site setting, the Home() it must give, and the feedback page built from it.
struct Addresses {
    const char* site;
    const char* home;
    const char* feedback;
};

// Every page lies below the site's path, whether or not the setting ends in "/".
const Addresses kAddresses[] = {
    {nullptr, "https://www.morvanta.com/", "https://www.morvanta.com/tavlin/feedback.html"},
    {"http://127.0.0.1:8123", "http://127.0.0.1:8123/",
     "http://127.0.0.1:8123/tavlin/feedback.html"},
    {"http://host/mirror/", "http://host/mirror/", "http://host/mirror/tavlin/feedback.html"},
    {"http://host/mirror", "http://host/mirror/", "http://host/mirror/tavlin/feedback.html"},
    {"https://host:8443/a/b/", "https://host:8443/a/b/",
     "https://host:8443/a/b/tavlin/feedback.html"},
    {"http://host/a%20b/", "http://host/a%20b/", "http://host/a%20b/tavlin/feedback.html"},
    {"http://host/mirror/?x=1#top", "http://host/mirror/",
     "http://host/mirror/tavlin/feedback.html"},
};

TEST_F(MakerSiteTest, HomeAndPagesKeepTheSitesPath)
{
    for (const Addresses& c : kAddresses) {
        MakerSite::SetHome(c.site ? QUrl(QString::fromLatin1(c.site)) : QUrl());
        const char* site = c.site ? c.site : "default";
        EXPECT_EQ(MakerSite::Home().toEncoded().toStdString(), c.home) << site;
        const QUrl feedback = MakerSite::Page(QStringLiteral("/tavlin/feedback.html"));
        EXPECT_EQ(feedback.toEncoded().toStdString(), c.feedback) << site;
        // What the Help menu opens passes its own check.
        EXPECT_TRUE(MakerSite::IsMakerURL(MakerSite::Home())) << site;
        // Pages built by Page must pass the same check that Open applies.
        EXPECT_TRUE(MakerSite::IsMakerURL(feedback)) << site;
    }
}

TEST_F(MakerSiteTest, AddressesThatAreNotWebSitesAreRefused)
{
    // A valid home is set first. Each bad address after it must be ignored, leaving this one in
    // place.
    MakerSite::SetHome(QUrl(QStringLiteral("http://127.0.0.1:8080/mirror/")));
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "ftp://example.com",
                            "http://user@example.com/", "/relative/path"}) {
        MakerSite::SetHome(QUrl(QString::fromLatin1(bad)));
        EXPECT_EQ(MakerSite::Home().toEncoded().toStdString(), "http://127.0.0.1:8080/mirror/")
            << bad;
    }
}

}
