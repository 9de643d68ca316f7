// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalHttpServer.h"
#include "ResidentMemory.h"
#include "TestKit.h"
#include "appkit/MakerSite.h"
#include "framework/Platform.h"
#include "help/Check4UpdateThread.h"
#include "help/XmlDocument.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An answer listing the given versions of the product.
QByteArray Answer(const QByteArray& versions)
{
    // Wraps the given version elements in a products document whose product carries the identifier
    // that the check looks for.
    return "<?xml version=\"1.0\"?><products><product><identifier>tavlin</identifier>" + versions
        + "</product></products>";
}

// Builds one version element. The build element is left out when build is null, and the info page
// defaults to an address on the maker's site.
QByteArray VersionXml(const char* stage, const char* major, const char* minor, const char* revision,
                      const char* build = nullptr,
                      const char* info = "https://www.morvanta.com/tavlin/new.html")
{
    QByteArray v = QByteArray("<version><stage>") + stage + "</stage><major>" + major
        + "</major><minor>" + minor + "</minor><revision>" + revision + "</revision>";
    if (build)
        v += QByteArray("<build>") + build + "</build>";
    v += QByteArray("<urls><info>") + info + "</info></urls></version>";
    return v;
}

// One answer-reading case: the version that runs, the server's answer, and whether that answer
// should lead to an offer.
struct Case {
    const char* name;
    AppVersion running;
    QByteArray answer;
    bool offered;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class AnswerReading : public ::testing::TestWithParam<Case> {};

// InfoPageFromAnswer returns the info address of an offered newer version, or an empty string when
// nothing is offered; only whether it is empty is checked here.
TEST_P(AnswerReading, OffersOnlyANewerVersionOfTheRunningStage)
{
    const Case& c = GetParam();
    Check4UpdateThread check(c.running);
    const QString info = check.InfoPageFromAnswer(c.answer);
    EXPECT_EQ(!info.isEmpty(), c.offered) << c.name;
}

// With the fourth and fifth fields left out, the version reads as final with build 0, as the query
// string tests show.
const AppVersion k123 = AppVersion{1, 2, 3};

// Versions compare as numbers in the order major, minor, revision, build, and only against the
// same stage. For example, running final 1.2.3 build 1 against an answer of 1.2.3 without a build
// element: the missing build counts as 0, so it is older and not offered. Element names and words
// match in any case, the product identifier must match exactly, and when a child repeats, the
// later non-empty one wins. The info page must be on the maker's host with its scheme and port.
INSTANTIATE_TEST_SUITE_P(
    Versions, AnswerReading,
    ::testing::Values(
        Case{"same version", k123, Answer(VersionXml("final", "1", "2", "3", "0")), false},
        Case{"build 1", k123, Answer(VersionXml("final", "1", "2", "3", "1")), true},
        Case{"1.2.4", k123, Answer(VersionXml("final", "1", "2", "4")), true},
        Case{"1.3.0", k123, Answer(VersionXml("final", "1", "3", "0")), true},
        Case{"2.0.0", k123, Answer(VersionXml("final", "2", "0", "0")), true},
        Case{"1.2.2", k123, Answer(VersionXml("final", "1", "2", "2", "9")), false},
        Case{"1.1.9", k123, Answer(VersionXml("final", "1", "1", "9")), false},
        Case{"0.9.9", k123, Answer(VersionXml("final", "0", "9", "9")), false},
        Case{"numbers, not text", AppVersion{1, 9, 5}, Answer(VersionXml("final", "1", "10", "0")),
             true},
        Case{"no build element counts 0", AppVersion{1, 2, 3, 3, 1},
             Answer(VersionXml("final", "1", "2", "3")), false},
        Case{"a final build is not offered a beta", k123, Answer(VersionXml("beta", "9", "9", "9")),
             false},
        Case{"a beta build is not offered a final", AppVersion{1, 2, 3, 2, 4},
             Answer(VersionXml("final", "9", "9", "9")), false},
        Case{"beta build, newer beta", AppVersion{1, 2, 3, 2, 4},
             Answer(VersionXml("beta", "1", "2", "3", "5")), true},
        Case{"unknown stage matches only unknown", AppVersion{1, 2, 3, 7},
             Answer(VersionXml("final", "2", "0", "0") + VersionXml("unknown", "1", "2", "4")),
             true},
        Case{"only the first version of the stage counts", k123,
             Answer(VersionXml("final", "1", "0", "0") + VersionXml("final", "2", "0", "0")),
             false},
        Case{"other stages before it are passed over", k123,
             Answer(VersionXml("beta", "1", "0", "0") + VersionXml("final", "2", "0", "0")), true},
        Case{"a second stage child with another word", k123,
             Answer("<version><stage>final</stage><stage>beta</stage><major>2</major>"
                    "<urls><info>https://www.morvanta.com/i</info></urls></version>"),
             false},
        Case{"the later major counts", k123,
             Answer("<version><stage>final</stage><major>2</major><major>1</major>"
                    "<minor>2</minor><revision>3</revision>"
                    "<urls><info>https://www.morvanta.com/i</info></urls></version>"),
             false},
        Case{"an empty major leaves the earlier one", k123,
             Answer("<version><stage>final</stage><major>2</major><major></major>"
                    "<urls><info>https://www.morvanta.com/i</info></urls></version>"),
             true},
        Case{"names and words ignore letter case", k123,
             "<PRODUCTS><Product><IDENTIFIER>Tavlin</IDENTIFIER><Version><Stage>FINAL</Stage>"
             "<Major>2</Major><URLS><Info>https://www.morvanta.com/i</Info></URLS></Version>"
             "</Product></PRODUCTS>",
             true},
        Case{"a blank around the id is no match", k123,
             "<products><product><identifier> tavlin</identifier>"
                 + VersionXml("final", "2", "0", "0") + "</product></products>",
             false},
        Case{"the product found first must be named product", k123,
             "<products><item><identifier>tavlin</identifier></item><product>"
             "<identifier>tavlin</identifier>"
                 + VersionXml("final", "2", "0", "0") + "</product></products>",
             false},
        Case{"other products are passed over", k123,
             "<products><product><identifier>other</identifier>"
                 + VersionXml("final", "9", "0", "0")
                 + "</product><product>"
                   "<identifier>tavlin</identifier>"
                 + VersionXml("final", "2", "0", "0") + "</product></products>",
             true},
        Case{"document element not products", k123,
             "<answer><product><identifier>tavlin</identifier>" + VersionXml("final", "2", "0", "0")
                 + "</product></answer>",
             false},
        Case{"no urls", k123, Answer("<version><stage>final</stage><major>2</major></version>"),
             false},
        Case{"no info", k123,
             Answer("<version><stage>final</stage><major>2</major><urls></urls></version>"), false},
        Case{"an empty info is passed over", k123,
             Answer("<version><stage>final</stage><major>2</major><urls><info/>"
                    "<info>https://www.morvanta.com/i</info></urls></version>"),
             true},
        Case{"only the first urls is looked at", k123,
             Answer("<version><stage>final</stage><major>2</major><urls><info/></urls>"
                    "<urls><info>https://www.morvanta.com/i</info></urls></version>"),
             false},
        Case{"empty answer", k123, QByteArray(), false},
        Case{"malformed XML", k123, "<products><product><identifier>tavlin</product>", false},
        Case{"not XML at all", k123, "<html><body>Not found</body>", false},
        Case{"info on another host", k123,
             Answer(VersionXml("final", "2", "0", "0", nullptr, "https://evil.example/x")), false},
        Case{"info as a file URL", k123,
             Answer(VersionXml("final", "2", "0", "0", nullptr, "file:///etc/passwd")), false},
        Case{"info as script", k123,
             Answer(VersionXml("final", "2", "0", "0", nullptr, "javascript:alert(1)")), false},
        Case{"info with a user name", k123,
             Answer(VersionXml("final", "2", "0", "0", nullptr, "https://user@www.morvanta.com/x")),
             false},
        Case{"info over plain http on the maker's https host", k123,
             Answer(VersionXml("final", "2", "0", "0", nullptr, "http://www.morvanta.com/x")),
             false},
        Case{"info on another port of the maker's host", k123,
             Answer(VersionXml("final", "2", "0", "0", nullptr, "https://www.morvanta.com:8443/x")),
             false},
        Case{"info with the maker's port written out", k123,
             Answer(VersionXml("final", "2", "0", "0", nullptr, "https://WWW.morvanta.com:443/x")),
             true}),
    [](const ::testing::TestParamInfo<Case>& testInfo) {
        // A test name may hold only letters, digits and underscores, so each other character
        // becomes an underscore; for example "1.2.4" gives "1_2_4".
        QString name = QString::fromLatin1(testInfo.param.name);
        for (QChar& ch : name) {
            if (!ch.isLetterOrNumber())
                ch = QLatin1Char('_');
        }
        return name.toStdString();
    });

TEST(UpdateCheck, QueryStringHasTheStageWordAndPlainNumbers)
{
    // The fourth AppVersion field is the stage code: as these cases show, 0 is development, 1
    // alpha, 2 beta and 3 final, and the fifth is the build. The query string gives app, major,
    // minor, revision, build and stage in that order.
    EXPECT_EQ(Check4UpdateThread(AppVersion{1, 2, 3, 2, 4})
                  .getFormDataString(MyCheck4Update::product_identifier()),
              QStringLiteral("?app=tavlin&major=1&minor=2&revision=3&build=4&stage=beta"));
    EXPECT_EQ(Check4UpdateThread(AppVersion{0, 0, 0, 0, 0}).getFormDataString("x"),
              QStringLiteral("?app=x&major=0&minor=0&revision=0&build=0&stage=development"));
    EXPECT_EQ(Check4UpdateThread(AppVersion{10, 0, 1, 1, 12}).getStageName(), "alpha");
    EXPECT_EQ(Check4UpdateThread(AppVersion{1, 0, 0, 3}).getStageName(), "final");
    // -1 and 4 both fall outside the known codes, so both read as unknown.
    EXPECT_EQ(Check4UpdateThread(AppVersion{1, 0, 0, -1}).getStageName(), "unknown");
    EXPECT_EQ(Check4UpdateThread(AppVersion{1, 0, 0, 4}).getStageName(), "unknown");
}

TEST(UpdateCheck, RequestGoesToTheMakersSiteOverHttpsByDefault)
{
    // The address is the site's home plus the update path plus the query string, which begins with
    // its own question mark, so the full address carries two.
    const QUrl request = Check4UpdateThread(AppVersion{1, 2, 3}).RequestAddress();
    EXPECT_EQ(request.scheme(), "https");
    EXPECT_EQ(request.host(), "www.morvanta.com");
    EXPECT_EQ(request.toString(QUrl::FullyEncoded),
              "https://www.morvanta.com/update/check.php??app=tavlin&major=1&minor=2"
              "&revision=3&build=0&stage=final");
}

TEST(XmlReading, DeepNestingIsCutAndTextsJoin)
{
    // 5000 nested elements, far deeper than the reader keeps.
    QByteArray deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    for (int i = 0; i < 5000; ++i)
        deep += "</a>";
    XmlDocument document;
    ASSERT_TRUE(document.LoadXml(deep));
    int depth = 0;
    // Following first children counts the levels kept. Exactly kMaxDepth shows that deeper levels
    // are cut while the document still loads.
    for (const XmlNode* n = document.DocumentElement(); n; n = n->FirstChild())
        ++depth;
    EXPECT_EQ(depth, XmlDocument::kMaxDepth);

    // The entity is decoded and the text on both sides of it joins into one node, "x & y"; the
    // CDATA section and comment after it are not part of that first child.
    ASSERT_TRUE(document.LoadXml("<a>x &amp; y<![CDATA[z]]><!--c--></a>"));
    const XmlNode* a = document.DocumentElement();
    ASSERT_GE(a->ChildCount(), 1);
    EXPECT_EQ(a->FirstChild()->Value(), "x & y");

    // A failed load leaves no document element, even though an earlier load on the same object
    // succeeded.
    EXPECT_FALSE(document.LoadXml(""));
    EXPECT_EQ(document.DocumentElement(), nullptr);
    EXPECT_FALSE(document.LoadXml("<a><b></a>"));
    EXPECT_EQ(document.DocumentElement(), nullptr);
}

TEST(XmlReading, WellFormedTextsAreReadAndOthersRefused)
{
    struct XmlCase {
        const char* name;
        QByteArray text;
        bool read;
        const char* firstText; // the root's first child's value, when read
    };
    // One start tag with 10000 attributes, showing that a tag's width is not capped the way
    // nesting depth is.
    QByteArray wide = "<a";
    for (int i = 0; i < 10000; ++i)
        wide += " n" + QByteArray::number(i) + "='" + QByteArray::number(i) + "'";
    wide += ">w</a>";
    // The accepted texts include a byte order mark, a declaration, a DOCTYPE whose internal subset
    // quotes "]>", comments and processing instructions around the root, and character references
    // beyond the basic plane. CR and CRLF both become LF, and a declared Latin-1 encoding is
    // honoured. The refused ones include repeated or run-together attributes, unquoted values, '<'
    // in a value, unknown or unfinished references, a surrogate code point, mismatched or unclosed
    // tags, two roots, text outside the root and a DOCTYPE inside an element.
    const std::vector<XmlCase> cases = {
        {"declaration, type and misc",
         "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n"
         "<!DOCTYPE a [ <!ENTITY e \"]>\"> ]>\n<a>t</a>\n<?pi x?>\n",
         true, "t"},
        {"references", "<a b=\"&lt;&#65;\">&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&#x1F600;</a>", true,
         "&<>\"'AB\U0001F600"},
        {"line ends", "<a>x\r\ny\rz</a>", true, "x\ny\nz"},
        {"cdata keeps markup", "<a><![CDATA[<b>&amp;]]></a>", true, "<b>&amp;"},
        {"empty root", "<a/>", true, nullptr},
        {"Latin-1 by declaration", "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xe9</a>", true,
         "\xc3\xa9"},
        {"wide tag", wide, true, "w"},
        {"end tag with space", "<a>x</a >", true, "x"},
        {"attribute given twice", "<a b='1' b='2'/>", false, nullptr},
        {"attributes run together", "<a b='1'c='2'/>", false, nullptr},
        {"unquoted attribute", "<a b=1/>", false, nullptr},
        {"< in an attribute", "<a b='<'/>", false, nullptr},
        {"unknown entity", "<a>&e;</a>", false, nullptr},
        {"& without ;", "<a>&amp</a>", false, nullptr},
        {"bad character reference", "<a>&#xD800;</a>", false, nullptr},
        {"wrong end tag", "<a><b></a>", false, nullptr},
        {"unclosed root", "<a><b/>", false, nullptr},
        {"two roots", "<a/><b/>", false, nullptr},
        {"text after the root", "<a/>x", false, nullptr},
        {"text before the root", "x<a/>", false, nullptr},
        {"unfinished comment", "<a><!-- x</a>", false, nullptr},
        {"markup declaration inside", "<a><!DOCTYPE a></a>", false, nullptr},
        {"empty", "", false, nullptr},
    };
    for (const XmlCase& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument document;
        // The load result and the presence of a root must agree: a refused text leaves no root
        // behind.
        EXPECT_EQ(document.LoadXml(c.text), c.read);
        const XmlNode* root = document.DocumentElement();
        EXPECT_EQ(root != nullptr, c.read);
        // Cases with a null firstText check only whether the text was read.
        if (root && c.firstText) {
            ASSERT_NE(root->FirstChild(), nullptr);
            EXPECT_EQ(root->FirstChild()->Value(), QString::fromUtf8(c.firstText));
        }
    }
}

// ---------------------------------------------------------------------------------------
// Against a local server

class UpdateCheckServer : public ::testing::Test {
protected:
    // Every check ends in a message or an offer, which these tests read and answer.
    const TestKit::ExpectsDialogs expectsMessages;

    // Points the maker's site at the local server so the check's request reaches it, and makes the
    // URL opener record addresses instead of opening them.
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        MakerSite::SetHome(server.site());
        Platform::SetURLOpener([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }
    void TearDown() override
    {
        // Nothing may stay open for the next test.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        // A check that outlives its test would show its message during the next one, so each test
        // waits up to 20 s for the running check to end.
        ASSERT_TRUE(
            TestKit::waitUntil([&] { return Check4UpdateThread::Running() == nullptr; }, 20000));
        Platform::SetURLOpener({});
        MakerSite::SetHome(QUrl());
    }

    // Waits for the check's message or offer; null when none came.
    QMessageBox* WaitForBox()
    {
        QMessageBox* box = nullptr;
        const auto found = [&] {
            // The check's result is a modal message box, so the active modal widget is polled
            // until it is one.
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box != nullptr;
        };
        // qWaitFor keeps the event loop running while it waits, which the network reply and the
        // box both need in order to arrive.
        EXPECT_TRUE(QTest::qWaitFor(found, 20000));
        return box;
    }

    void Press(QMessageBox* box, const QString& caption)
    {
        for (QAbstractButton* b : box->buttons()) {
            // Qt marks a shortcut letter with '&' in a button's text, so it is removed before
            // comparing; "&Cancel" matches "Cancel".
            if (b->text().remove(QLatin1Char('&')) == caption) {
                b->click();
                return;
            }
        }
        // Reached only when no button carries the caption; the test fails and the box stays open
        // for TearDown to close.
        ADD_FAILURE() << "no button " << caption.toStdString();
    }

    // Runs one check and returns the text it showed. Its dialog is answered with the button of
    // that caption when it has one, else with its escape button.
    QString CheckOnce(const AppVersion& version, const QString& caption = QString())
    {
        // Start returns at once and the request runs in the background. timeLimit is how long it
        // may wait for the answer, in milliseconds.
        Check4UpdateThread::Start(version, timeLimit);
        QMessageBox* box = WaitForBox();
        if (!box)
            return QString();
        const QString text = box->text();
        // The escape button is the fallback, replaced by a button whose caption matches.
        QAbstractButton* chosen = box->escapeButton();
        for (QAbstractButton* b : box->buttons()) {
            if (!caption.isEmpty() && b->text().remove(QLatin1Char('&')) == caption)
                chosen = b;
        }
        EXPECT_NE(chosen, nullptr);
        if (chosen)
            chosen->click();
        // The check ends only after its box is answered, and waiting here keeps two checks from
        // overlapping.
        EXPECT_TRUE(
            QTest::qWaitFor([] { return Check4UpdateThread::Running() == nullptr; }, 20000));
        return text;
    }

    // An info page on the local server, which counts as the maker's site because SetHome points
    // there.
    QString Info() const { return server.site().toString() + QStringLiteral("/tavlin/info.html"); }

    LocalHttpServer server;
    QList<QUrl> opened;
    // How long a check started by CheckOnce waits for its answer (ms).
    int timeLimit = Check4UpdateThread::kTimeLimitMs;
};

TEST_F(UpdateCheckServer, SendsTheRequestLineWithTwoQuestionMarks)
{
    // An empty body ends the check quickly with the no-update message; only the request line
    // matters here.
    server.setBody(QByteArray());
    CheckOnce(AppVersion{1, 2, 3, 2, 4});
    ASSERT_EQ(server.requestLines().size(), 1);
    // Both question marks reach the server: the one that ends the path's query part and the one
    // that opens the query string.
    EXPECT_EQ(server.requestLines()[0],
              "GET /update/check.php??app=tavlin&major=1&minor=2&revision=3&build=4&stage=beta"
              " HTTP/1.1");
}

TEST_F(UpdateCheckServer, RequestKeepsThePathOfTheMakersSite)
{
    // Each site path must stay as the prefix of the update path, with or without a trailing slash,
    // and its percent escape must stay encoded.
    const QList<std::pair<QString, QByteArray>> cases = {
        {QStringLiteral("/mirror/"), "/mirror/update/check.php"},
        {QStringLiteral("/mirror"), "/mirror/update/check.php"},
        {QStringLiteral("/a/b%20c/"), "/a/b%20c/update/check.php"},
    };
    for (const auto& [sitePath, requested] : cases) {
        QUrl site = server.site();
        // TolerantMode keeps "%20" as an escape instead of encoding its '%' again.
        site.setPath(sitePath, QUrl::TolerantMode);
        MakerSite::SetHome(site);
        server.setBody(QByteArray());
        // The server keeps the lines of every earlier case, so the count is taken before this
        // check.
        const qsizetype before = server.requestLines().size();
        CheckOnce(AppVersion{1, 2, 3});
        ASSERT_EQ(server.requestLines().size(), before + 1);
        EXPECT_EQ(server.requestLines().last(),
                  "GET " + requested
                      + "??app=tavlin&major=1&minor=2&revision=3&build=0&stage=final HTTP/1.1")
            << sitePath.toStdString();
    }
}

TEST_F(UpdateCheckServer, NewerVersionIsOfferedAndMoreInfoOpensItsPage)
{
    // Answers 1.10.0 to a client running 1.9.5: 10 is greater than 9 as a number, so it is
    // offered.
    server.setBody(Answer(VersionXml("final", "1", "10", "0", nullptr, Info().toUtf8().data())));
    const QString text = CheckOnce(AppVersion{1, 9, 5}, QStringLiteral("More Info"));
    EXPECT_EQ(text, "An newer version is available for download.");
    ASSERT_EQ(opened.size(), 1);
    // Pressing More Info passes exactly the answer's info address to the URL opener.
    EXPECT_EQ(opened[0], QUrl(Info()));
}

TEST_F(UpdateCheckServer, OfferHasMoreInfoAsDefaultAndCancelOpensNothing)
{
    server.setBody(Answer(VersionXml("final", "2", "0", "0", nullptr, Info().toUtf8().data())));
    // No time limit is passed, so the default limit applies.
    Check4UpdateThread::Start(AppVersion{1, 2, 3});
    QMessageBox* box = WaitForBox();
    ASSERT_NE(box, nullptr);
    // Plain text format means any markup in the message is shown as it stands.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), "More Info");
    ASSERT_NE(box->escapeButton(), nullptr);
    EXPECT_EQ(box->escapeButton()->text(), "Cancel");
    Press(box, QStringLiteral("Cancel"));
    ASSERT_TRUE(TestKit::waitUntil([&] { return Check4UpdateThread::Running() == nullptr; }));
    // Cancel ends the check without asking the opener for any address.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateCheckServer, NotNewerMissingPartsAndBadAnswersSayNoUpdateFound)
{
    const QByteArray info = Info().toUtf8();
    // The same version, another stage, no urls, an empty info, cut-off XML, non-XML bytes and an
    // empty body each end in the no-update message.
    const QList<QByteArray> answers = {
        Answer(VersionXml("final", "1", "2", "3", "0", info.data())),
        Answer(VersionXml("beta", "9", "0", "0", nullptr, info.data())),
        Answer("<version><stage>final</stage><major>2</major></version>"),
        Answer("<version><stage>final</stage><major>2</major><urls><info/></urls></version>"),
        "<products><product><identifier>tavlin</identifier><version>",
        "\x00\xff\xfe garbage",
        QByteArray(),
    };
    for (const QByteArray& answer : answers) {
        server.setBody(answer);
        EXPECT_EQ(CheckOnce(AppVersion{1, 2, 3}), "No Update Found.") << answer.toStdString();
    }
    // An error page is read like any other answer.
    server.setBody(Answer(VersionXml("final", "2", "0", "0", nullptr, info.data())), 404);
    EXPECT_EQ(CheckOnce(AppVersion{1, 2, 3}), "An newer version is available for download.");
    // Every check here was answered with its escape button, so nothing was opened.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateCheckServer, PageOnAnotherHostIsNeverOffered)
{
    // A page on another host, a file, a script address and a path with no host are all refused.
    // With no offer there is no More Info button, and CheckOnce falls back to the escape button.
    for (const char* info : {"https://evil.example/tavlin.html", "file:///etc/passwd",
                             "javascript:alert(1)", "/tavlin/info.html"}) {
        server.setBody(Answer(VersionXml("final", "2", "0", "0", nullptr, info)));
        EXPECT_EQ(CheckOnce(AppVersion{1, 2, 3}, QStringLiteral("More Info")), "No Update Found.")
            << info;
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateCheckServer, AnswerJustUnderTheCapIsReadAndOneOverItIsCutOff)
{
    const QByteArray info = Info().toUtf8();
    const QByteArray head = "<products><!--";
    const QByteArray tail = "--><product><identifier>tavlin</identifier>"
        + VersionXml("final", "2", "0", "0", nullptr, info.data()) + "</product></products>";
    // fill makes the whole body exactly kMaxAnswerBytes; the filler sits inside a comment, so the
    // XML stays valid. The head alone is 14 bytes.
    const qint64 fill = Check4UpdateThread::kMaxAnswerBytes - head.size() - tail.size();

    server.setBody(head + QByteArray(fill, 'x') + tail);
    EXPECT_EQ(CheckOnce(AppVersion{1, 2, 3}), "An newer version is available for download.");

    // One byte over the cap: the answer is cut, the XML is left unfinished, and nothing is
    // offered.
    server.setBody(head + QByteArray(fill + 1, 'x') + tail);
    EXPECT_EQ(CheckOnce(AppVersion{1, 2, 3}), "No Update Found.");
}

class EndlessAnswer : public UpdateCheckServer,
                      public ::testing::WithParamInterface<LocalHttpServer::Mode> {};

TEST_P(EndlessAnswer, IsCutOffAtTheCapWithMemoryBounded)
{
    // A first check pays for what any message costs (fonts, style), so that the peak below
    // is the answer's.
    server.setBody(QByteArray());
    EXPECT_EQ(CheckOnce(AppVersion{1, 2, 3}), "No Update Found.");

    server.setMode(GetParam());
    // VmRSS is the current resident size. Restarting the peak makes VmHWM afterwards measure only
    // this check.
    const qint64 before = ResidentMemory::StatusKB("VmRSS");
    // If the peak cannot be restarted, VmHWM would include everything since the process began, so
    // the test is skipped instead of judged.
    if (!ResidentMemory::RestartPeak())
        GTEST_SKIP() << "the resident peak cannot be restarted here";
    EXPECT_EQ(CheckOnce(AppVersion{1, 2, 3}), "No Update Found.");
    // Growth of the resident peak over the size before the check, in kB.
    const qint64 grown = ResidentMemory::StatusKB("VmHWM") - before;
    // Recorded in the test report so the growth can be read even when the test passes.
    RecordProperty("resident_growth_kB", std::to_string(grown));
    // The server sends without end at full speed: what the client kept of it is bounded.
    EXPECT_LT(grown, 16 * 1024) << "kB";
    // The client hung up: the server stops sending, after more than the cap.
    ASSERT_TRUE(TestKit::waitUntil([&] { return server.openConnections() == 0; }, 20000));
    // bytesSent counts body bytes handed to the socket, so reaching the cap shows the body ran
    // past it rather than ending early.
    EXPECT_GE(server.bytesSent(), Check4UpdateThread::kMaxAnswerBytes);
}

INSTANTIATE_TEST_SUITE_P(Sent, EndlessAnswer,
                         ::testing::Values(LocalHttpServer::Endless,
                                           LocalHttpServer::EndlessChunked),
                         [](const ::testing::TestParamInfo<LocalHttpServer::Mode>& sent) {
                             // Names the two cases after how the endless body is sent.
                             return sent.param == LocalHttpServer::Endless
                                 ? std::string("WithoutLength")
                                 : std::string("Chunked");
                         });

TEST_F(UpdateCheckServer, SilentServerTimesOut)
{
    // A 100 ms limit makes the check give up quickly against a server that never answers.
    timeLimit = 100;
    server.setMode(LocalHttpServer::Silent);
    EXPECT_EQ(CheckOnce(AppVersion{1, 2, 3}), "No Update Found.");
    // At most one request line: the check may give up before the request is recorded, and it does
    // not send again.
    EXPECT_LE(server.requestLines().size(), 1);
}

TEST_F(UpdateCheckServer, UnreachableHostSaysNoUpdateFound)
{
    quint16 port = 0;
    {
        // The server takes a free port and is destroyed at the end of the block, so nothing
        // listens there afterwards and the connection is refused.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        port = closed.serverPort();
    }
    MakerSite::SetHome(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    Check4UpdateThread::Start(AppVersion{1, 2, 3});
    QMessageBox* box = WaitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "No Update Found.");
    // Closing the box ends the check, and TearDown waits for that.
    box->close();
}

TEST_F(UpdateCheckServer, SecondCheckWhileOneRunsStartsNoSecondRequest)
{
    // Silent mode holds the request unanswered, so the first check keeps running.
    server.setMode(LocalHttpServer::Silent);
    Check4UpdateThread* first = Check4UpdateThread::Start(AppVersion{1, 2, 3});
    // Waits until the request has reached the server before the second Start.
    TestKit::waitUntil([&] { return server.requestLines().size() == 1; });
    ASSERT_EQ(server.requestLines().size(), 1);
    // Start returns the check that is already running instead of making a new one.
    EXPECT_EQ(Check4UpdateThread::Start(AppVersion{1, 2, 3}), first);
    // Answers the held request with an empty body, which leads to the no-update message.
    server.releaseHeld(QByteArray());
    QMessageBox* box = WaitForBox();
    ASSERT_NE(box, nullptr);
    // While its message is open the check still runs.
    EXPECT_EQ(Check4UpdateThread::Start(AppVersion{1, 2, 3}), first);
    box->close();
    ASSERT_TRUE(TestKit::waitUntil([&] { return Check4UpdateThread::Running() == nullptr; }));
    // Still one request: neither later Start call sent anything.
    EXPECT_EQ(server.requestLines().size(), 1);

    // Once it has ended, the next choice asks again.
    server.setBody(QByteArray());
    EXPECT_EQ(CheckOnce(AppVersion{1, 2, 3}), "No Update Found.");
    // The new check sent its own, second request.
    EXPECT_EQ(server.requestLines().size(), 2);
}

// ---------------------------------------------------------------------------------------
// Redirects

TEST_F(UpdateCheckServer, RedirectAwayFromTheMakersSiteEndsTheCheck)
{
    // Another server would offer a newer version, and so would the maker's own server if the
    // redirect were taken to it under another name or scheme.
    LocalHttpServer other;
    ASSERT_TRUE(other.isListening());
    const QByteArray info = Info().toUtf8();
    const QByteArray offer = Answer(VersionXml("final", "2", "0", "0", nullptr, info.data()));
    other.setBody(offer);
    // The targets reuse the server's own port, so only the name, scheme or address form differs
    // from the site.
    const QByteArray port = QByteArray::number(server.site().port());
    const QList<QByteArray> targets = {
        other.site().toEncoded() + "/update/check.php",    // another port
        "http://localhost:" + port + "/update/check.php",  // another host name
        "https://127.0.0.1:" + port + "/update/check.php", // another scheme
        "ftp://127.0.0.1:" + port + "/update/check.php",   // not a web page
        "//localhost:" + port + "/update/check.php",       // another host, scheme kept
    };
    int connections = 0;
    for (const QByteArray& target : targets) {
        server.setBody(offer);
        // Only the first request is redirected. Any request that followed the redirect to this
        // server would get the offer.
        server.redirectTo(target, 1);
        EXPECT_EQ(CheckOnce(AppVersion{1, 2, 3}, QStringLiteral("More Info")), "No Update Found.")
            << target.toStdString();
        ++connections;
        // One connection per check shows that the redirect was not followed, not even back to this
        // server under another name or scheme.
        EXPECT_EQ(server.connectionCount(), connections) << target.toStdString();
    }
    // The other server, which would have offered, was never contacted.
    EXPECT_EQ(other.connectionCount(), 0);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateCheckServer, RedirectLoopEndsAfterFiveFollowedRedirects)
{
    // Every request is redirected to the same path, with no limit on the count.
    server.redirectTo("/update/check.php");
    EXPECT_EQ(CheckOnce(AppVersion{1, 2, 3}), "No Update Found.");
    // The request and five redirects followed; the sixth is not.
    ASSERT_EQ(server.requestLines().size(), 6);
    // Each request after the first went to the redirect target.
    for (qsizetype i = 1; i < server.requestLines().size(); ++i)
        EXPECT_EQ(server.requestLines()[i], "GET /update/check.php HTTP/1.1");
}

struct RedirectCase {
    const char* name;
    // hops is how many requests are redirected before the server sends the body; status is the
    // redirect's status code.
    bool absolute; // the location names the site in full
    int hops;
    int status;
    bool offered;
};

void PrintTo(const RedirectCase& c, std::ostream* os)
{
    *os << c.name;
}

class RedirectOnTheSite : public UpdateCheckServer,
                          public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(RedirectOnTheSite, IsFollowedAtMostFiveTimes)
{
    const RedirectCase& c = GetParam();
    const QByteArray path = "/update/moved.php";
    // A relative location is resolved against the site; the absolute one names the same site in
    // full.
    server.redirectTo(c.absolute ? server.site().toEncoded() + path : path, c.hops, c.status);
    server.setBody(Answer(VersionXml("final", "2", "0", "0", nullptr, Info().toUtf8().data())));
    const QString text = CheckOnce(AppVersion{1, 2, 3});
    EXPECT_EQ(text,
              c.offered ? Check4UpdateThread::NewerVersionText()
                        : Check4UpdateThread::NoUpdateText());
    // When the body is reached, there is one request per redirect plus the one that gets it.
    // Otherwise there are six: the first request and five followed redirects, with the sixth
    // redirect ending the check. So six hops give six requests and no offer.
    const qsizetype requests = c.offered ? c.hops + 1 : 6;
    ASSERT_EQ(server.requestLines().size(), requests);
    // The last request went to the redirect path, not to the update path.
    EXPECT_EQ(server.requestLines().last(), "GET " + path + " HTTP/1.1");
}

// The 301, 302, 303, 307 and 308 codes are all followed. Five hops still reach the body; six do
// not.
INSTANTIATE_TEST_SUITE_P(Redirects, RedirectOnTheSite,
                         ::testing::Values(RedirectCase{"one_relative", false, 1, 302, true},
                                           RedirectCase{"one_absolute_301", true, 1, 301, true},
                                           RedirectCase{"five_relative_307", false, 5, 307, true},
                                           RedirectCase{"five_absolute_308", true, 5, 308, true},
                                           RedirectCase{"six_relative", false, 6, 302, false},
                                           RedirectCase{"six_absolute_303", true, 6, 303, false}),
                         [](const ::testing::TestParamInfo<RedirectCase>& testInfo) {
                             // These case names already hold only letters, digits and underscores,
                             // so they serve as test names unchanged.
                             return std::string(testInfo.param.name);
                         });

}
