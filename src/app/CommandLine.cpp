// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

// Qt's options are registered with the parser so that parse() accepts them instead of failing on
// them as unknown options.
struct QtOption {
    const char* name;
    const char* value; // nullptr: a flag
    const char* description;
};

// QApplication's own options, taken by it from the command line.
const QtOption kQtOptions[] = {
    {"platform", "name", "Qt: the platform plugin to use (xcb, wayland, offscreen ...)."},
    {"platformpluginpath", "path", "Qt: where to look for platform plugins."},
    {"platformtheme", "name", "Qt: the platform theme to use."},
    {"plugin", "name", "Qt: loads the named input plugin."},
    {"qwindowgeometry", "geometry", "Qt: the first window's geometry."},
    {"qwindowicon", "icon", "Qt: the windows' default icon."},
    {"qwindowtitle", "title", "Qt: the first window's title."},
    {"session", "id", "Qt: restores the session with this id."},
    {"display", "display", "Qt: the X display to use."},
    {"name", "name", "Qt: the application's X resource name."},
    {"style", "style", "Qt: the widget style (fusion, windows ...)."},
    {"stylesheet", "file", "Qt: an application style sheet."},
    {"geometry", "geometry", "Qt: the first window's geometry."},
    {"title", "title", "Qt: the first window's title."},
    {"qmljsdebugger", "port", "Qt: enables the QML debugger."},
    {"reverse", nullptr, "Qt: lays out right to left."},
    {"widgetcount", nullptr, "Qt: prints how many widgets remained at the end."},
    {"nograb", nullptr, "Qt: never grabs the mouse or keyboard."},
    {"dograb", nullptr, "Qt: grabs even under a debugger."},
    {"sync", nullptr, "Qt: runs X synchronously, for debugging."},
};

// Qt's options are listed only when asked for with --help-all.
void addQtOptions(QCommandLineParser& parser, bool listed)
{
    for (const QtOption& qt : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name), QString::fromLatin1(qt.description),
                                  qt.value ? QString::fromLatin1(qt.value) : QString());
        // A hidden option is still accepted by parse(); only the help text leaves it out.
        if (!listed)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

void describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral("Keeps to-do lists with labels."));
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QStringLiteral("Documents to open, each in a window of its own. Without any, the default "
                       "document \"Tavlin Data.tavlin\" in the documents folder opens."),
        QStringLiteral("[FILE...]"));
}

}

CommandLine CommandLine::Parse(const QStringList& arguments, const QString& versionLine)
{
    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform offscreen); so may ours be (-help).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    describe(parser);
    addQtOptions(parser, false);

    // This is the name used in messages, taken from the file name of arguments[0]:
    // "/usr/bin/tavlin" gives "tavlin". An empty argument list also gives "tavlin".
    const QString program =
        arguments.isEmpty() ? QStringLiteral("tavlin") : QFileInfo(arguments.first()).fileName();
    CommandLine result;
    // Any parse failure, such as an unknown option or an option missing its value, ends with
    // status 1. The error is the parser's text followed by a hint line, for example "tavlin:
    // Unknown option 'x'." then "Try 'tavlin --help' for more information.".
    if (!parser.parse(arguments)) {
        result.Run = false;
        result.Status = 1;
        result.Error = QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
                           .arg(program, parser.errorText());
        return result;
    }
    // Help and version both set Run to false and leave Status at 0. "help-all" is looked up by
    // name because no option object is kept for it.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        result.Run = false;
        QString text = parser.helpText();
        if (parser.isSet(QStringLiteral("help-all"))) {
            // A second parser is built only for its text: the same options as the first, but with
            // Qt's listed. Only its helpText() is used.
            QCommandLineParser all;
            all.addHelpOption();
            all.addVersionOption();
            describe(all);
            addQtOptions(all, true);
            text = all.helpText();
        }
        // Qt names the program from the running application, when there is one yet.
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        const QString usage = QStringLiteral("Usage: %1 [options] [FILE...]").arg(program);
        result.Output = lineEnd < 0 ? usage : usage + text.mid(lineEnd);
        return result;
    }
    if (parser.isSet(version)) {
        result.Run = false;
        // As Qt programs do: the application's name, then its version.
        result.Output = QStringLiteral("Tavlin ") + versionLine + QLatin1Char('\n');
        return result;
    }
    // Each positional argument is made absolute against the current directory whether or not the
    // file exists. For example, "notes.tavlin" run in /home/u gives "/home/u/notes.tavlin".
    for (const QString& file : parser.positionalArguments())
        result.Files.append(QFileInfo(file).absoluteFilePath());
    return result;
}
