#include "CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

// QApplication's own options, taken by it from the command line; those with a value first.
const char* const kQtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme",
                                           "plugin", "qwindowgeometry", "qwindowicon",
                                           "qwindowtitle", "session", "display", "name",
                                           "style", "stylesheet", "geometry", "title",
                                           "qmljsdebugger"};
const char* const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

}

CommandLine CommandLine::Parse(const QStringList& arguments, const QString& versionLine)
{
    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform offscreen); so may ours be (-help).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral("Keeps to-do lists with labels."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QStringLiteral("Documents to open, each in a window of its own. Without any, the default "
                       "document \"Tavlin Data.tavlin\" in the documents folder opens."),
        QStringLiteral("[FILE...]"));
    for (const char* name : kQtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    const QString program = arguments.isEmpty() ? QStringLiteral("Tavlin")
                                                : QFileInfo(arguments.first()).fileName();
    CommandLine result;
    if (!parser.parse(arguments)) {
        result.Run = false;
        result.Status = 1;
        result.Error = QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
                           .arg(program, parser.errorText());
        return result;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        result.Run = false;
        // Qt names the program from the running application, when there is one yet.
        QString text = parser.helpText();
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        const QString usage = QStringLiteral("Usage: %1 [options] [FILE...]").arg(program);
        result.Output = lineEnd < 0 ? usage : usage + text.mid(lineEnd);
        return result;
    }
    if (parser.isSet(version)) {
        result.Run = false;
        result.Output = versionLine + QLatin1Char('\n');
        return result;
    }
    for (const QString& file : parser.positionalArguments())
        result.Files.append(QFileInfo(file).absoluteFilePath());
    return result;
}
