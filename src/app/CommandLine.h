// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <QStringList>

// The command line, read before anything needs a display: --help and --version are answered
// at once, an unknown option is a usage error, and every other argument is a file to open.
// Qt's own options (-platform, -style, -display ...) are let through for QApplication.
struct CommandLine {
    // Run: start with files. Otherwise print Output (standard output) or Error (standard
    // error) and end with Status.
    bool Run = true;
    int Status = 0;
    QString Output;
    QString Error;
    QStringList Files;

    // arguments[0] is the program; versionLine is the version that --version prints after
    // the program's name.
    static CommandLine Parse(const QStringList& arguments, const QString& versionLine);
};
