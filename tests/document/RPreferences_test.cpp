// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/RPreferences.h"

#include "common/TestKit.h"
#include "framework/FileKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Each test gets a fresh temporary directory. path() names the preferences file in it, and bytes()
// and write() read or replace that file's raw contents, so tests compare exact bytes rather than
// parsed records.
class PrefsFile : public ::testing::Test {
protected:
    // Every path the tests use lies in this directory, so the test stops at once if it could not
    // be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path() const { return dir.filePath(QStringLiteral("Tavlin Preferences")); }
    QByteArray bytes() const { return TestKit::readBytes(path()); }
    void write(const QByteArray& b) const { ASSERT_TRUE(TestKit::writeBytes(path(), b)); }

    QTemporaryDir dir;
};

// The exact record the store writes for a number: key, then type, then value, with no space or
// line break after it.
const QByteArray kFontSize13 =
    "<RPReferenceData0100 key=\"todolistfontsize\" type=\"Number\" value=\"13\">";
// Booleans are written with key and value only and no type attribute.
const QByteArray kUseColour = "<RPReferenceData0100 key=\"useColorPref\" value=\"true\">";

QStringList keysOf(RPreferences& p)
{
    // Keys in list order, including empty ones for records that have no key attribute.
    QStringList keys;
    for (const auto& r : p.GetAllData())
        keys << r->GetKey();
    return keys;
}

}

TEST_F(PrefsFile, MissingFileOpensEmptyAndFirstCommitWritesOnlyTheRecord)
{
    // Open on a missing file succeeds with no records. The first Commit creates the file holding
    // only the record, with no header or separator, and clears the change mark. The creator code
    // is checked only where the file system keeps extended attributes.
    RPreferences p;
    ASSERT_TRUE(p.Open(path()));
    EXPECT_TRUE(p.GetAllData().isEmpty());
    p.SetFileCreator(QStringLiteral("pref"));
    p.SetNumber(QStringLiteral("todolistfontsize"), 13);
    EXPECT_TRUE(p.isChanged());
    ASSERT_TRUE(p.Commit());
    EXPECT_EQ(bytes(), kFontSize13);
    EXPECT_FALSE(p.isChanged());
    if (TestKit::keepsExtendedAttributes(dir.path())) {
        EXPECT_EQ(FileKit::MacCreator(path()), QStringLiteral("pref"));
    }
}

TEST_F(PrefsFile, ExactBytesOfEveryKind)
{
    // Commit writes records in the order their keys were first set, each as one tag with nothing
    // between them. The string keeps "é" as two UTF-8 bytes and escapes only the quote, "<", ">"
    // and carriage return. Colour (65, 66, 67) is written as "ABC" with no type. The smallest
    // int32 is written in full, and the date gives the same 3292488000 as a single record does.
    RPreferences p;
    p.SetFile(path());
    p.SetNumber(QStringLiteral("todolistfontsize"), 13);
    p.SetBoolean(QStringLiteral("useColorPref"), true);
    p.SetString(QStringLiteral("name"), QStringLiteral("Caf\u00e9 \"<x>\"\r\n50%"));
    p.SetDate(QStringLiteral("when"), QDateTime(QDate(2008, 5, 1), QTime(12, 0), Qt::LocalTime));
    p.SetColor(QStringLiteral("tint"), QColor(65, 66, 67));
    p.SetBoolean(QStringLiteral("off"), false);
    p.SetNumber(QStringLiteral("low"), std::numeric_limits<int32_t>::min());
    ASSERT_TRUE(p.Commit());
    const QByteArray expected = kFontSize13 + kUseColour
        + "<RPReferenceData0100 key=\"name\" type=\"String\" value=\"Caf\xc3\xa9 "
          "%34%60x%62%34%13\n50%\">"
          "<RPReferenceData0100 key=\"when\" type=\"Date\" value=\"3292488000\">"
          "<RPReferenceData0100 key=\"tint\" value=\"ABC\">"
          "<RPReferenceData0100 key=\"off\" value=\"false\">"
          "<RPReferenceData0100 key=\"low\" type=\"Number\" value=\"-2147483648\">";
    EXPECT_EQ(bytes(), expected);
}

TEST_F(PrefsFile, WindowLocationBytes)
{
    // Keys are the window name plus ".window", with the place stored as a comma-separated string.
    // With the last argument true only left and top are written; with false, width and height
    // follow.
    const QRect place(0, 44, 400, 300);
    RPreferences p;
    p.SetFile(path());
    p.SaveWindowLocation(place, QStringLiteral("InfoWindow"), false);
    p.SaveWindowLocation(place, QStringLiteral("Help"), true);
    ASSERT_TRUE(p.Commit());
    EXPECT_EQ(
        bytes(),
        QByteArray("<RPReferenceData0100 key=\"InfoWindow.window\" type=\"String\" "
                   "value=\"0,44,400,300\">"
                   "<RPReferenceData0100 key=\"Help.window\" type=\"String\" value=\"0,44\">"));
}

TEST_F(PrefsFile, TextOutsideRecordsIsDroppedAndRecordsWrittenBackToBack)
{
    // Text outside any "<...>" record, such as blank lines and stray words, is skipped on load
    // without marking the store changed. Commit then writes just the two records back to back.
    write("\n  junk " + kFontSize13 + "\r\n-- between --\n" + kUseColour + "\ntrailer\n");
    RPreferences p;
    ASSERT_TRUE(p.Open(path()));
    EXPECT_EQ(keysOf(p), (QStringList{"todolistfontsize", "useColorPref"}));
    EXPECT_FALSE(p.isChanged());
    EXPECT_EQ(p.GetNumber(QStringLiteral("todolistfontsize"), 18), 13);
    EXPECT_TRUE(p.GetBoolean(QStringLiteral("useColorPref"), false));
    ASSERT_TRUE(p.Commit());
    EXPECT_EQ(bytes(), kFontSize13 + kUseColour);
}

TEST_F(PrefsFile, DamagedFiles)
{
    struct Case {
        const char* name;
        QByteArray file;
        QStringList keys;
    };
    // A record cut off before its ">" is lost while the records before it stay. Stray ">"
    // characters before, between or after records add nothing, and a file that is empty or holds
    // only ">" loads no records.
    const std::vector<Case> cases = {
        {"unfinished last record",
         kFontSize13 + "<RPReferenceData0100 key=\"lost\" value=\"1",
         {"todolistfontsize"}},
        {"stray > first", ">" + kFontSize13 + kUseColour, {"todolistfontsize", "useColorPref"}},
        {"stray >> between", kFontSize13 + ">>" + kUseColour, {"todolistfontsize", "useColorPref"}},
        {"stray > last", kFontSize13 + ">", {"todolistfontsize"}},
        {"only stray", ">>>", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.file);
        RPreferences p;
        ASSERT_TRUE(p.Open(path()));
        EXPECT_EQ(keysOf(p), c.keys);
    }
}

TEST_F(PrefsFile, NestedTagStaysInsideItsRecord)
{
    // A "<" inside a record opens a nested tag whose ">" does not end the record. The outer record
    // closes at the second ">", keeps value "1", and the record after it is still read.
    write("<RPReferenceData0100 key=\"a\" value=\"1\" <inner x=\"2\">>" + kUseColour);
    RPreferences p;
    ASSERT_TRUE(p.Open(path()));
    ASSERT_EQ(p.GetAllData().size(), 2);
    EXPECT_EQ(p.GetString(QStringLiteral("a"), QStringLiteral("none")), QStringLiteral("1"));
    EXPECT_TRUE(p.GetBoolean(QStringLiteral("useColorPref"), false));
}

namespace {

// Every record as one line: tag name, close mark, then each attribute's name and stored value.
QString recordsOf(RPreferences& p)
{
    QStringList out;
    for (const auto& r : p.GetAllData()) {
        // A close tag is marked by "/" after its tag name, so a commit that turned it into an open
        // tag would show here.
        QString line = r->GetTagName() + (r->isClose() ? u"/"_s : u""_s);
        for (qsizetype i = 0; i < r->AttributeNames().size(); ++i)
            line += u" ["_s + r->AttributeNames()[i] + u"]=["_s + r->StoredValues()[i] + u']';
        // The count from TagCount with an empty name is included, so whatever it counts must also
        // survive a commit and reload.
        line += u" children "_s + QString::number(r->TagCount(QString()));
        out.append(line);
    }
    return out.join(u'\n');
}

}

// Whatever a file holds, what the store loads from it is written by Commit so that it loads
// back to the same records, and a damaged record never takes the records after it along.
TEST_F(PrefsFile, WhatLoadsIsWrittenSoThatItLoadsTheSame)
{
    // Each case goes through load, commit, reload and commit again. The second load must match the
    // first record for record, and the second commit must write the same bytes, so the first
    // commit's output is stable under further cycles. Empty keys come from a close tag or comment
    // that loads as a record without a key.
    struct Case {
        const char* name;
        QByteArray file;
        QStringList keys;
    };
    // A record left without its closing ">", used to show which following text it takes in and
    // which it leaves.
    const QByteArray a = "<RPReferenceData0100 key=\"a\" value=\"1\"";
    const std::vector<Case> cases = {
        {"nested tag", a + " <inner x=\"2\">>" + kUseColour, {"a", "useColorPref"}},
        {"stray < between records",
         kFontSize13 + "<" + kUseColour,
         {"todolistfontsize", "useColorPref"}},
        {"stray < before records",
         "< <" + kFontSize13 + kUseColour,
         {"todolistfontsize", "useColorPref"}},
        {"unfinished record before others", a + kUseColour, {"useColorPref"}},
        {"unescaped < in a value",
         "<RPReferenceData0100 key=\"a\" value=\"x<y\">>" + kUseColour,
         {"a", "useColorPref"}},
        {"further tags inside a record",
         a + " <b> <c d=\"1\">>" + kUseColour,
         {"a", "useColorPref"}},
        {"close tag",
         "</RPReferenceData0100 key=\"a\" value=\"1\">" + kUseColour,
         {"a", "useColorPref"}},
        {"close tag with white space after the slash",
         "</\x0b\x0b-x>" + kUseColour,
         {"", "useColorPref"}},
        {"close tag that trims to a comment's name",
         "</\t!-- x=\"1\">" + kUseColour,
         {"useColorPref"}},
        {"nameless attribute",
         "<RPReferenceData0100 =\"x\" key=\"a\" value=\"1\">" + kUseColour,
         {"a", "useColorPref"}},
        {"tag name with <", "<<Other key=\"a\" value=\"1\">>" + kUseColour, {"useColorPref"}},
        {"written record inside < and >",
         "<<RPReferenceData0100 key=\"a\" value=\"1\">>" + kUseColour,
         {"a", "useColorPref"}},
        {"comment", "<!-- a <note> -->" + kUseColour, {"", "useColorPref"}},
        {"< in a value that ends its record",
         "<RPReferenceData0100 key=\"a\" value=\"x<y\">",
         {"a"}},
        {"< in values of several records",
         "<RPReferenceData0100 key=\"a\" value=\"x<y\">" + kUseColour
             + "<RPReferenceData0100 key='b' value='<<'>",
         {"a", "useColorPref", "b"}},
        {"< in an unquoted value",
         "<RPReferenceData0100 key=a value=x<y>" + kUseColour,
         {"a", "useColorPref"}},
        {"< in a comment's quotes", "<!-- a=\"<\" -->" + kUseColour, {"", "useColorPref"}},
        {"close tag whose name is U+FEFF", "</\xef\xbb\xbf>" + kUseColour, {"", "useColorPref"}},
        {"names and values that begin with U+FEFF",
         "<\xef\xbb\xbfR key=\"\xef\xbb\xbf\xef\xbb\xbf\" \xef\xbb\xbfv=\xef\xbb\xbfx>",
         {u"\ufeff\ufeff"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.file);
        RPreferences first;
        ASSERT_TRUE(first.Open(path()));
        // Keys joined by "|" make one readable failure message, including the empty keys.
        EXPECT_EQ(keysOf(first).join(u'|'), c.keys.join(u'|'));
        // What the commit keeps of them.
        ASSERT_TRUE(first.Commit());
        const QString loaded = recordsOf(first);
        const QByteArray written = bytes();

        RPreferences second;
        ASSERT_TRUE(second.Open(path()));
        // On a mismatch the bytes the first commit wrote are printed, since they are what the
        // second load read.
        EXPECT_EQ(recordsOf(second), loaded) << written.toStdString();
        ASSERT_TRUE(second.Commit());
        EXPECT_EQ(bytes(), written);
    }
}

// Records that no key of the program reads and that the store never writes in that form are
// damage (random bytes make many): the first commit drops them. Well-formed records of other
// keys stay for the versions that read them, and a record of a key the program reads stays
// whatever its form, unless a whole record of its key is there.
TEST_F(PrefsFile, JunkRecordsGoAtTheFirstCommit)
{
    struct Case {
        const char* name;
        QByteArray record;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"other key", "<RPReferenceData0100 key=\"other\" type=\"String\" value=\"x\">", true},
        {"key alone", "<RPReferenceData0100 key=\"other\">", true},
        {"value before type", "<RPReferenceData0100 key=\"b\" value=\"x\" type=\"String\">", true},
        {"key and value", "<RPReferenceData0100 key=\"c\" value=\"true\">", true},
        {"read key, other tag", "<Other key=\"MakerSite\" value=\"13\">", true},
        {"read key, other tag, beside a whole record",
         "<Other key=\"todolistfontsize\" value=\"13\">", false},
        {"read key, extra attribute",
         "<RPReferenceData0100 key=\"HELPWINDOW.TOP\" value=\"9\" x=\"1\">", true},
        {"other tag", "<Other key=\"other\" value=\"1\">", false},
        {"tag name in other letters", "<rpreferencedata0100 key=\"other\" value=\"1\">", false},
        {"no attributes", "<RPReferenceData0100>", false},
        {"key not first", "<RPReferenceData0100 value=\"1\" key=\"other\">", false},
        {"attribute twice", "<RPReferenceData0100 key=\"o\" value=\"1\" value=\"2\">", false},
        {"unknown attribute", "<RPReferenceData0100 key=\"o\" colour=\"1\">", false},
        {"attribute in other letters", "<RPReferenceData0100 KEY=\"other\">", false},
        {"comment", "<!-- a note -->", false},
        {"bare text", "<%$ 12 ab>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(kFontSize13 + c.record + kUseColour);
        RPreferences p;
        ASSERT_TRUE(p.Open(path()));
        // Loading alone changes nothing.
        EXPECT_EQ(p.GetAllData().size(), 3);
        ASSERT_TRUE(p.Commit());
        EXPECT_EQ(bytes(), kFontSize13 + (c.kept ? c.record : QByteArray()) + kUseColour);
        // Commit drops the record from the in-memory list too, not only from the file.
        EXPECT_EQ(p.GetAllData().size(), c.kept ? 3 : 2);
    }
}

TEST_F(PrefsFile, RandomBytesLeaveNothingAfterTheFirstCommit)
{
    // Bytes rich in the characters that make records.
    QRandomGenerator random(20261215);
    // Nine characters, so the remainder by 9 picks one. "<" and ">" appear twice to make them
    // likelier.
    const char kSome[] = "<<>>\"= ak";
    QByteArray noise;
    for (int i = 0; i < 200000; ++i) {
        const quint32 r = random.generate();
        // An odd r takes a character from the table and an even r takes bits 8 to 15 as an
        // arbitrary byte, so about half the noise is record syntax.
        noise += (r & 1) ? kSome[(r >> 1) % (sizeof(kSome) - 1)] : char(r >> 8);
    }
    write(kFontSize13 + kUseColour + noise);
    RPreferences p;
    ASSERT_TRUE(p.Open(path()));
    // The noise must really form many records, over 100, for the test to show that the first
    // Commit drops them all while both whole records stay.
    ASSERT_GT(p.GetAllData().size(), 100);
    ASSERT_TRUE(p.Commit());
    EXPECT_EQ(bytes(), kFontSize13 + kUseColour);
}

namespace {

// Bytes rich in the characters that make records, as damage leaves them.
QByteArray noise(quint32 seed, int size)
{
    QRandomGenerator random(seed);
    // The earlier table plus a single quote, ten characters, so values opened with either quote
    // mark are exercised.
    const char kSome[] = "<<>>\"'= ak";
    QByteArray bytes;
    for (int i = 0; i < size; ++i) {
        const quint32 r = random.generate();
        bytes += (r & 1) ? kSome[(r >> 1) % (sizeof(kSome) - 1)] : char(r >> 8);
    }
    return bytes;
}

}

// A record in the form the store writes is kept wherever damage stands around it: a "<", a
// quote or an "=" left open before it never takes it in, nor does a ">" after it.
TEST_F(PrefsFile, AWellFormedRecordIsKeptWhateverJunkStandsAroundIt)
{
    struct Case {
        std::string name;
        QByteArray before;
        QByteArray after;
    };
    // Hand-made cases put open constructs right before or after the record: unmatched "<", open
    // quotes, an unquoted value, or a tag of the record's own form left open. The expected output
    // is always the record alone.
    std::vector<Case> cases = {
        {"unmatched < before, > after", "< junk <", "> junk >"},
        {"unmatched < after", "", "<a b=\"c <<"},
        {"unmatched < before", "<<x <", ""},
        {"> around", ">>", ">>"},
        {"open double quote before", "<x a=\"", "\">"},
        {"open single quote before", "<x a='", "'>"},
        {"open unquoted value before", "<x a=", ">"},
        {"open quote after", "", "<x a=\"<"},
        {"quote outside records", "\" '", "' \""},
        {"inside a tag name", "<", ">"},
        {"inside a record of its own form", "<RPReferenceData0100 key=\"x\" value=\"", "\">"},
    };
    // Eight seeds give 24 random cases. Offsets of 100, 200 and 300 keep the noise before and
    // after within one case from being the same bytes.
    for (quint32 seed = 1; seed <= 8; ++seed) {
        const std::string n = std::to_string(seed);
        cases.push_back(
            {"random bytes before and after, " + n, noise(seed, 3000), noise(seed + 100, 3000)});
        cases.push_back({"random bytes before, " + n, noise(seed + 200, 3000), ""});
        cases.push_back({"random bytes after, " + n, "", noise(seed + 300, 3000)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.before + kFontSize13 + c.after);
        RPreferences p;
        ASSERT_TRUE(p.Open(path()));
        EXPECT_EQ(p.GetNumber(QStringLiteral("todolistfontsize"), 18), 13);
        ASSERT_TRUE(p.Commit());
        // The junk is gone, the record stays.
        EXPECT_EQ(bytes(), kFontSize13);
        // A reload of the committed file checks that the value also survives a second load.
        RPreferences again;
        ASSERT_TRUE(again.Open(path()));
        EXPECT_EQ(again.GetNumber(QStringLiteral("todolistfontsize"), 18), 13);
    }
}

// A "<" typed into a value by hand is a character of that value: the record is read whole,
// and nothing after the "<" becomes a record of its own that every later save keeps.
TEST_F(PrefsFile, LessThanInAValueKeepsItsRecordWhole)
{
    struct Case {
        const char* name;
        QByteArray file;
        QString value;
    };
    // A "<" inside double quotes, single quotes or an unquoted value stays in the value, and
    // several in a row do too. After Commit only the two tag openers remain as "<", because the
    // value's "<" is written as %60.
    const std::vector<Case> cases = {
        {"double quotes", "<RPReferenceData0100 key=\"k\" value=\"a<b\">", u"a<b"_s},
        {"single quotes", "<RPReferenceData0100 key='k' value='a<b'>", u"a<b"_s},
        {"no quotes", "<RPReferenceData0100 key=k value=a<b>", u"a<b"_s},
        {"several", "<RPReferenceData0100 key=\"k\" value=\"<a<<b<\">", u"<a<<b<"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.file + kUseColour);
        RPreferences p;
        ASSERT_TRUE(p.Open(path()));
        EXPECT_EQ(keysOf(p), (QStringList{"k", "useColorPref"}));
        EXPECT_EQ(p.GetString(QStringLiteral("k"), QString()), c.value);
        ASSERT_TRUE(p.Commit());
        // Written escaped, as any value holding "<" is.
        EXPECT_EQ(bytes().count('<'), 2) << bytes().toStdString();

        RPreferences again;
        ASSERT_TRUE(again.Open(path()));
        EXPECT_EQ(keysOf(again), (QStringList{"k", "useColorPref"}));
        EXPECT_EQ(again.GetString(QStringLiteral("k"), QString()), c.value);
    }
}

// A name or value that begins with U+FEFF (which a decoder takes for a byte order mark at the
// start of a text) keeps it through every save.
TEST_F(PrefsFile, LeadingZeroWidthNoBreakSpaceSurvivesRewrites)
{
    // A close tag whose name is U+FEFF loads with that name and is written back as an open tag,
    // without the slash. Three load and commit rounds must give the same bytes, so the leading
    // U+FEFF is never dropped on rereading.
    write("</\xef\xbb\xbf key=\"MakerSite\">" + kUseColour);
    QByteArray previous;
    for (int save = 1; save <= 3; ++save) {
        SCOPED_TRACE(save);
        RPreferences p;
        ASSERT_TRUE(p.Open(path()));
        ASSERT_EQ(p.GetAllData().size(), 2);
        EXPECT_EQ(p.GetAllData()[0]->GetTagName(), u"\ufeff"_s);
        ASSERT_TRUE(p.Commit());
        EXPECT_EQ(bytes(), "<\xef\xbb\xbf key=\"MakerSite\">" + kUseColour);
    }

    RPreferences p;
    p.SetFile(path());
    // The same holds for a key and value set through the store rather than read from a file.
    p.SetString(QStringLiteral("\ufeffkey"), QStringLiteral("\ufeffvalue"));
    ASSERT_TRUE(p.Commit());
    RPreferences back;
    ASSERT_TRUE(back.Open(path()));
    ASSERT_EQ(back.GetAllData().size(), 1);
    EXPECT_EQ(back.GetAllData()[0]->GetKey(), u"\ufeffkey"_s);
    EXPECT_EQ(back.GetString(QStringLiteral("\ufeffkey"), QString()), u"\ufeffvalue"_s);
}

TEST_F(PrefsFile, UnescapedLessThanReadsAsItStood)
{
    // The unescaped "<" stays in the value, and the extra ">" at the end loads nothing. Commit
    // writes the value with %60 and drops the stray ">".
    write("<RPReferenceData0100 key=\"a\" type=\"String\" value=\"x<y\">>");
    RPreferences p;
    ASSERT_TRUE(p.Open(path()));
    EXPECT_EQ(p.GetString(QStringLiteral("a"), QString()), QStringLiteral("x<y"));
    ASSERT_TRUE(p.Commit());
    EXPECT_EQ(bytes(), "<RPReferenceData0100 key=\"a\" type=\"String\" value=\"x%60y\">");
}

TEST_F(PrefsFile, ValuesWithDelimitersSurviveAFileRoundTrip)
{
    const QString tricky = QStringLiteral("<b>bold</b> and \"quotes\"\rline");
    {
        RPreferences p;
        p.SetFile(path());
        p.SetString(QStringLiteral("a"), tricky);
        p.SetNumber(QStringLiteral("b"), 7);
        ASSERT_TRUE(p.Commit());
    }
    RPreferences back;
    ASSERT_TRUE(back.Open(path()));
    EXPECT_EQ(back.GetString(QStringLiteral("a"), QString()), tricky);
    EXPECT_EQ(back.GetNumber(QStringLiteral("b"), 0), 7);
}

TEST_F(PrefsFile, ValidUtf8StaysUtf8BesideOldBytes)
{
    // Valid UTF-8 is read as UTF-8. Bytes that are not, 0x9F and 0x8A here, are read through a
    // single-byte mapping that gives "ü" and "ä", even in a value that also holds valid UTF-8.
    // Commit writes the whole value back as UTF-8.
    const std::pair<QByteArray, const char*> cases[] = {
        {"Z\xC3\xBCrich", "Z\xC3\xBCrich"},
        {"Z\x9Frich", "Z\xC3\xBCrich"},
        {"Z\xC3\xBCrich \x8A", "Z\xC3\xBCrich \xC3\xA4"},
    };
    for (const auto& [stored, read] : cases) {
        SCOPED_TRACE(read);
        write("<RPReferenceData0100 key=\"city\" type=\"String\" value=\"" + stored + "\">");
        RPreferences p;
        ASSERT_TRUE(p.Open(path()));
        EXPECT_EQ(p.GetString(QStringLiteral("city"), QString()), QString::fromUtf8(read));
        ASSERT_TRUE(p.Commit());
        EXPECT_EQ(bytes(),
                  "<RPReferenceData0100 key=\"city\" type=\"String\" value=\"" + QByteArray(read)
                      + "\">");
    }
}

TEST_F(PrefsFile, DuplicateKeysFirstIsReadAndWrittenBothKept)
{
    const QByteArray first =
        "<RPReferenceData0100 key=\"HelpWindow.Top\" type=\"Number\" value=\"40\">";
    const QByteArray second =
        "<RPReferenceData0100 key=\"HelpWindow.Top\" type=\"Number\" value=\"90\">";
    write(first + second);
    RPreferences p;
    ASSERT_TRUE(p.Open(path()));
    // Lookups and setters use the first record of a key. A later duplicate is neither read nor
    // changed, and it is still written back after the first.
    EXPECT_EQ(p.GetNumber(QStringLiteral("HelpWindow.Top"), 0), 40);
    p.SetNumber(QStringLiteral("HelpWindow.Top"), 55);
    EXPECT_EQ(p.GetNumber(QStringLiteral("HelpWindow.Top"), 0), 55);
    ASSERT_TRUE(p.Commit());
    EXPECT_EQ(bytes(),
              "<RPReferenceData0100 key=\"HelpWindow.Top\" type=\"Number\" value=\"55\">" + second);
}

// Damage may leave a cut copy of a record beside the whole one: the record in the written form
// with a value is read wherever it stands, and the damaged ones of its key go at the next commit.
TEST_F(PrefsFile, AWellFormedRecordWinsOverDamagedOnesOfItsKey)
{
    // The whole record. Each damaged copy of its key is tried both before and after it.
    const QByteArray good =
        "<RPReferenceData0100 key=\"todolistfontsize\" type=\"Number\" value=\"23\">";
    struct Case {
        const char* name;
        QByteArray damaged;
    };
    const std::vector<Case> cases = {
        {"no value", "<RPReferenceData0100 key=\"todolistfontsize\" type=\"Number\">"},
        {"key alone", "<RPReferenceData0100 key=\"todolistfontsize\">"},
        {"cut copy",
         "<RPReferenceData0100 key=\"todolistfontsize\" value=\"type' <todolistfontsize\" !-->"},
        {"cut copy, once written back",
         "<RPReferenceData0100 key=\"todolistfontsize\" value=\"type' %60todolistfontsize\">"},
        {"cut value", "<RPReferenceData0100 key=\"todolistfontsize\" type=\"Number\" value=>"},
        {"no number, written back",
         "<RPReferenceData0100 key=\"todolistfontsize\" type=\"Number\" value=\"type' \">"},
        {"extra attribute",
         "<RPReferenceData0100 key=\"todolistfontsize\" value=\"9\" type=\"Number\" x=\"1\">"},
        {"other tag", "<Other key=\"todolistfontsize\" value=\"9\">"},
    };
    for (const Case& c : cases) {
        // Testing both orders shows the well-formed record is chosen wherever it stands, unlike
        // plain duplicates, where the first one wins.
        for (const bool before : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (before ? ", before" : ", after"));
            write(before ? c.damaged + good + kUseColour : good + c.damaged + kUseColour);
            RPreferences p;
            ASSERT_TRUE(p.Open(path()));
            EXPECT_EQ(p.GetNumber(QStringLiteral("todolistfontsize"), 18), 23);
            ASSERT_TRUE(p.Commit());
            EXPECT_EQ(bytes(), good + kUseColour);
            RPreferences again;
            ASSERT_TRUE(again.Open(path()));
            EXPECT_EQ(again.GetNumber(QStringLiteral("todolistfontsize"), 18), 23);
            // After the reload only one record of the key remains, so the new value 24 lands in it
            // and the file holds a single record for the key.
            again.SetNumber(QStringLiteral("todolistfontsize"), 24);
            ASSERT_TRUE(again.Commit());
            EXPECT_EQ(bytes(),
                      "<RPReferenceData0100 key=\"todolistfontsize\" type=\"Number\" value=\"24\">"
                          + kUseColour);
        }
    }
}

TEST_F(PrefsFile, KeysIgnoreCaseAndTakeTheLatestWritersCase)
{
    // Key lookups ignore letter case but not spaces. Setting a key in other letters updates the
    // existing record and renames its key to the setter's spelling, rather than adding a second
    // record.
    write("<RPReferenceData0100 key=\"HelpWindow.Top\" type=\"Number\" value=\"40\">");
    RPreferences p;
    ASSERT_TRUE(p.Open(path()));
    EXPECT_TRUE(p.KeyExists(QStringLiteral("HELPWINDOW.TOP")));
    EXPECT_FALSE(p.KeyExists(QStringLiteral(" HelpWindow.Top")));
    EXPECT_EQ(p.GetNumber(QStringLiteral("helpwindow.top"), 0), 40);
    p.SetNumber(QStringLiteral("helpwindow.top"), 41);
    ASSERT_EQ(p.GetAllData().size(), 1);
    ASSERT_TRUE(p.Commit());
    EXPECT_EQ(
        bytes(),
        QByteArray("<RPReferenceData0100 key=\"helpwindow.top\" type=\"Number\" value=\"41\">"));
}

TEST(RPreferences, GettersAcrossKindsAndDefaults)
{
    // The getters convert between kinds: "1" reads as true, but "true" reads as the number 0.
    // Numbers outside the int32 range clamp to its limits, a fraction truncates toward zero (-7.9
    // gives -7), and a word gives 0 rather than the default.
    RPreferences p;
    p.SetString(QStringLiteral("one"), QStringLiteral("1"));
    p.SetBoolean(QStringLiteral("flag"), true);
    p.SetString(QStringLiteral("big"), QStringLiteral("99999999999"));
    p.SetString(QStringLiteral("small"), QStringLiteral("-99999999999"));
    p.SetString(QStringLiteral("frac"), QStringLiteral("-7.9"));
    p.SetString(QStringLiteral("word"), QStringLiteral("twelve"));

    EXPECT_TRUE(p.GetBoolean(QStringLiteral("one"), false));
    EXPECT_EQ(p.GetNumber(QStringLiteral("flag"), 5), 0);
    EXPECT_EQ(p.GetString(QStringLiteral("flag"), QString()), QStringLiteral("true"));
    EXPECT_EQ(p.GetNumber(QStringLiteral("big"), 0), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(p.GetNumber(QStringLiteral("small"), 0), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(p.GetNumber(QStringLiteral("frac"), 0), -7);
    EXPECT_EQ(p.GetNumber(QStringLiteral("word"), 3), 0);
    EXPECT_FALSE(p.GetBoolean(QStringLiteral("word"), true));

    // Defaults apply only to missing keys. GetDate without a default returns an empty optional,
    // and GetColor without one returns black.
    EXPECT_EQ(p.GetNumber(QStringLiteral("missing"), 18), 18);
    EXPECT_TRUE(p.GetBoolean(QStringLiteral("missing"), true));
    EXPECT_EQ(p.GetString(QStringLiteral("missing"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_FALSE(p.GetDate(QStringLiteral("missing")).has_value());
    const QDateTime fallback(QDate(2000, 1, 2), QTime(3, 4), Qt::LocalTime);
    EXPECT_EQ(p.GetDate(QStringLiteral("missing"), fallback), fallback);
    EXPECT_EQ(p.GetColor(QStringLiteral("missing")), QColor(0, 0, 0));
    EXPECT_EQ(p.GetColor(QStringLiteral("missing"), QColor(1, 2, 3)), QColor(1, 2, 3));
    EXPECT_FALSE(p.KeyExists(QStringLiteral("missing")));
    EXPECT_EQ(p.GetDataFromKey(QStringLiteral("missing")), nullptr);
}

TEST(RPreferences, DatesAndColours)
{
    RPreferences p;
    const QDateTime when(QDate(1999, 12, 31), QTime(8, 30, 15), Qt::LocalTime);
    // A date round-trips to the second through both GetDate forms. The colour uses 13 and 62,
    // which are escaped codes.
    p.SetDate(QStringLiteral("d"), when);
    ASSERT_TRUE(p.GetDate(QStringLiteral("d")).has_value());
    EXPECT_EQ(*p.GetDate(QStringLiteral("d")), when);
    EXPECT_EQ(p.GetDate(QStringLiteral("d"), QDateTime()), when);

    p.SetColor(QStringLiteral("c"), QColor(200, 13, 62));
    EXPECT_EQ(p.GetColor(QStringLiteral("c")), QColor(200, 13, 62));
    EXPECT_EQ(p.GetColor(QStringLiteral("c"), QColor(1, 1, 1)), QColor(200, 13, 62));

    // The default only stands in for a missing record: a record's value is read as it is.
    const QColor fallback(9, 8, 7);
    // A stored string reads as colour by character codes, so "true" gives (116, 114, 117). An
    // empty value gives black, not the fallback.
    const std::pair<QString, QColor> stored[] = {
        {QStringLiteral("ab"), QColor(97, 98, 0)},
        {QString(), QColor(0, 0, 0)},
        {QStringLiteral("true"), QColor(116, 114, 117)},
    };
    for (const auto& [value, colour] : stored) {
        p.SetString(QStringLiteral("other"), value);
        EXPECT_EQ(p.GetColor(QStringLiteral("other"), fallback), colour) << value.toStdString();
        EXPECT_EQ(p.GetColor(QStringLiteral("other")), colour) << value.toStdString();
    }
    // A record created with no value also reads as black rather than the fallback.
    p.CreateNewPreferenceData(QStringLiteral("novalue"));
    EXPECT_EQ(p.GetColor(QStringLiteral("novalue"), fallback), QColor(0, 0, 0));
}

TEST_F(PrefsFile, ColoursSurviveTheFile)
{
    // Black is three NUL characters; 13, 34, 60 and 62 are escaped; above 127 is two bytes.
    const QColor colours[] = {QColor(0, 0, 0), QColor(13, 34, 60), QColor(62, 200, 255)};
    {
        RPreferences p;
        p.SetFile(path());
        for (int i = 0; i < 3; ++i)
            p.SetColor(QStringLiteral("c%1").arg(i), colours[i]);
        ASSERT_TRUE(p.Commit());
    }
    // The first record is 42 bytes: 37 for the tag name, key and the opening of the value, 3 NUL
    // characters for black, then the closing quote and ">".
    EXPECT_EQ(bytes().left(42),
              QByteArray("<RPReferenceData0100 key=\"c0\" value=\"\0\0\0\">", 42));
    RPreferences back;
    ASSERT_TRUE(back.Open(path()));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back.GetColor(QStringLiteral("c%1").arg(i), Qt::magenta), colours[i]) << i;
}

TEST(RPreferences, AllDataIsTheLiveList)
{
    // GetAllData returns the live list. Removing from it removes the key, and a record appended to
    // it is found by a lookup in other letters and returned by CreateNewPreferenceData instead of
    // a new record.
    RPreferences p;
    p.SetNumber(QStringLiteral("a"), 1);
    p.GetAllData().removeFirst();
    EXPECT_FALSE(p.KeyExists(QStringLiteral("a")));
    auto r = std::make_shared<RPreferenceData>();
    r->SetKey(QStringLiteral("b"));
    r->SetString(QStringLiteral("x"));
    p.GetAllData().append(r);
    EXPECT_EQ(p.GetDataFromKey(QStringLiteral("B")), r);
    EXPECT_EQ(p.CreateNewPreferenceData(QStringLiteral("b")), r);
}

TEST(RPreferences, StoreWithoutFileWorksInMemory)
{
    // Without a file, Commit fails and keeps the change mark. Rollback and Open with an empty name
    // both leave the in-memory records as they are.
    RPreferences p;
    p.SetNumber(QStringLiteral("a"), 1);
    EXPECT_FALSE(p.Commit());
    EXPECT_TRUE(p.isChanged());
    p.Rollback();
    EXPECT_EQ(p.GetNumber(QStringLiteral("a"), 0), 1);
    EXPECT_FALSE(p.Open(QString()));
    EXPECT_EQ(p.GetNumber(QStringLiteral("a"), 0), 1);
}

TEST_F(PrefsFile, OpenOnMissingFileKeepsRecordsAndRollbackReplacesThem)
{
    // Open on a missing file keeps the records already set. Rollback rereads the file now present
    // and replaces them, and a second Rollback gives the same list.
    RPreferences p;
    p.SetNumber(QStringLiteral("kept"), 1);
    ASSERT_TRUE(p.Open(path()));
    EXPECT_TRUE(p.KeyExists(QStringLiteral("kept")));

    write(kUseColour);
    p.Rollback();
    EXPECT_EQ(keysOf(p), QStringList{"useColorPref"});
    p.Rollback();
    EXPECT_EQ(keysOf(p), QStringList{"useColorPref"});
}

TEST_F(PrefsFile, SetupDefaultOnlyWhenNothingToLoad)
{
    // The callback passed to the constructor runs once when there is nothing to load, for a
    // missing file or an empty name, and never when the file exists.
    int raised = 0;
    auto count = [&] { ++raised; };
    RPreferences missing(path(), count);
    EXPECT_EQ(raised, 1);
    RPreferences unnamed(QString(), count);
    EXPECT_EQ(raised, 2);
    write(kUseColour);
    RPreferences present(path(), count);
    EXPECT_EQ(raised, 2);
    EXPECT_TRUE(present.GetBoolean(QStringLiteral("useColorPref"), false));
}

TEST_F(PrefsFile, EmptyStoreCommitsEmptyFileWithCodes)
{
    // Committing an empty store replaces old contents with an empty file rather than leaving them.
    // Type and creator codes are checked only where extended attributes are kept.
    write("old contents");
    RPreferences p;
    p.SetFile(path());
    p.SetFileType(QStringLiteral("TEXT"));
    p.SetFileCreator(QStringLiteral("pref"));
    ASSERT_TRUE(p.Commit());
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_EQ(bytes(), QByteArray());
    if (TestKit::keepsExtendedAttributes(dir.path())) {
        EXPECT_EQ(FileKit::MacType(path()), QStringLiteral("TEXT"));
        EXPECT_EQ(FileKit::MacCreator(path()), QStringLiteral("pref"));
    }
}

TEST_F(PrefsFile, CommitThatCannotWriteReportsItAndKeepsMarks)
{
    // For paths under a regular file or a missing folder, Open treats the file as missing and
    // succeeds. Commit then fails without creating anything, keeps the change mark, and leaves the
    // regular file untouched.
    write("a regular file");
    const QString underFile = path() + QStringLiteral("/Tavlin Preferences");
    const QString underMissing = dir.filePath(QStringLiteral("no such folder/Tavlin Preferences"));
    for (const QString& bad : {underFile, underMissing}) {
        SCOPED_TRACE(bad.toStdString());
        RPreferences p;
        ASSERT_TRUE(p.Open(bad));
        p.SetNumber(QStringLiteral("todolistfontsize"), 13);
        EXPECT_FALSE(p.Commit());
        EXPECT_TRUE(p.isChanged());
        EXPECT_FALSE(QFile::exists(bad));
    }
    EXPECT_EQ(bytes(), QByteArray("a regular file"));
}

// A preferences file that exists but could not be read is never replaced: it may hold
// everything the user set, and the next start may read it again.
TEST_F(PrefsFile, FileThatCannotBeReadIsNeverOverwritten)
{
    // Sets every Qt permission flag on the directory, so the directory can still be listed and
    // entered in the checks below.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(TestKit::writeBytes(locked, kFontSize13));
    // An empty permission set leaves the file unreadable by its owner, its group and others.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    // The pipe path is not a regular file, as checked at the end. It holds the same record, yet
    // the store must still treat it as unreadable.
    TestKit::FifoFeeder feeder(pipe, kFontSize13);
    ASSERT_TRUE(feeder.isValid());

    TestKit::WithoutRootAccess ordinaryUser;
    for (const QString& file : {locked, pipe}) {
        SCOPED_TRACE(file.toStdString());
        RPreferences p;
        // Open still succeeds but loads nothing. Commit then refuses to replace the file and keeps
        // the change mark.
        ASSERT_TRUE(p.Open(file));
        EXPECT_TRUE(p.GetAllData().isEmpty());
        p.SetNumber(QStringLiteral("todolistfontsize"), 20);
        EXPECT_FALSE(p.Commit());
        EXPECT_TRUE(p.isChanged());
    }
    // Owner, group and others; the "user" bits are worked out for the real user, root.
    EXPECT_EQ(QFileInfo(locked).permissions() & QFileDevice::Permissions(0x7077),
              QFileDevice::Permissions());
    EXPECT_FALSE(QFileInfo(pipe).isFile());
    // The listing shows only the two entries, so Commit left no temporary or replacement file
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("locked"), QStringLiteral("pipe")}));
}
