// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "TestKit.h"

#include <QDir>
#include <gtest/gtest.h>

// The table checks that version and help requests end parsing without running: status 0, the text
// on Output and nothing on Error. The last case shows that a help request still wins when a file
// name comes before it.
TEST(CommandLineTest, HelpAndVersionAreAnsweredAndNothingRuns)
{
    struct Case {
        QStringList arguments;
        const char* expected;
    };
    const Case cases[] = {
        {{"/usr/bin/tavlin", "--version"}, "Tavlin 9.8.7\n"},
        {{"tavlin", "-v"}, "Tavlin 9.8.7\n"},
        {{"tavlin", "--help"}, "Usage: tavlin [options] [FILE...]"},
        {{"tavlin", "-h"}, "Usage: tavlin [options] [FILE...]"},
        {{"tavlin", "notes.tavlin", "--help"}, "Usage: tavlin [options] [FILE...]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Parse takes the whole argument list, with the program path first, plus a version string
        // that the output puts after "Tavlin ": "9.8.7" gives "Tavlin 9.8.7\n", whatever the
        // program path is.
        const CommandLine line = CommandLine::Parse(c.arguments, QStringLiteral("9.8.7"));
        EXPECT_FALSE(line.Run);
        EXPECT_EQ(line.Status, 0);
        // Only the start of the output is compared, so the rest of the help text can change
        // without breaking these cases.
        EXPECT_TRUE(line.Output.startsWith(QString::fromLatin1(c.expected))) << line.Output;
        EXPECT_TRUE(line.Error.isEmpty());
    }
    // An empty version string is enough here, since only the body of the help text is looked at.
    const CommandLine help = CommandLine::Parse({"tavlin", "--help"}, QString());
    EXPECT_TRUE(help.Output.contains(QStringLiteral("--version")));
    EXPECT_FALSE(help.Output.contains(QStringLiteral("platform"))) << "Qt's options stay hidden";
}

// --help-all lists Qt's own options, such as --platform and --style, beside the program's, where
// plain --help leaves them out.
TEST(CommandLineTest, HelpAllListsQtsOwnOptions)
{
    const CommandLine all = CommandLine::Parse({"tavlin", "--help-all"}, QString());
    EXPECT_FALSE(all.Run);
    EXPECT_EQ(all.Status, 0);
    EXPECT_TRUE(all.Output.startsWith(QStringLiteral("Usage: tavlin [options] [FILE...]")));
    for (const char* option : {"--platform <name>", "--style <style>", "--display <display>",
                               "--reverse", "--version", "--help-all"})
        EXPECT_TRUE(all.Output.contains(QString::fromLatin1(option)))
            << option << all.Output.toStdString();
}

// An unknown option gives status 1, no Output and an error naming the problem and pointing to
// --help, whether it comes first or after a file name.
TEST(CommandLineTest, AnUnknownOptionIsAUsageError)
{
    for (const QStringList& arguments :
         {QStringList{"tavlin", "--bogus"}, QStringList{"tavlin", "a.tavlin", "-x"}}) {
        const CommandLine line = CommandLine::Parse(arguments, QStringLiteral("Tavlin 1"));
        EXPECT_FALSE(line.Run);
        EXPECT_EQ(line.Status, 1);
        EXPECT_TRUE(line.Output.isEmpty());
        EXPECT_TRUE(line.Error.contains(QStringLiteral("Unknown option"))) << line.Error;
        EXPECT_TRUE(line.Error.contains(QStringLiteral("Try 'tavlin --help'"))) << line.Error;
    }
}

TEST(CommandLineTest, FilesAndQtsOwnOptionsRun)
{
    // Qt's single-dash options are taken with their values rather than as files, and after "--" an
    // argument starting with a dash is a file name.
    const CommandLine line = CommandLine::Parse(
        {"tavlin", "-platform", "offscreen", "a.tavlin", "-style", "fusion", "--", "-odd.tavlin"},
        QStringLiteral("Tavlin 1"));
    EXPECT_TRUE(line.Run);
    // Files come back absolute against the current directory, in the order given.
    EXPECT_EQ(line.Files,
              (QStringList{QDir::current().absoluteFilePath("a.tavlin"),
                           QDir::current().absoluteFilePath("-odd.tavlin")}));
    // With only the program name there are no files to open.
    EXPECT_TRUE(CommandLine::Parse({"tavlin"}, QString()).Files.isEmpty());
}
