// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpBook.h"

#include "appkit/Pictures.h"
#include "framework/FileKit.h"

#include <QDir>

namespace {

// Both values are shared by every call in the run; only ForgetForTesting clears them, so the next
// helpbook() call reads the file again.
bool gLoaded = false;
QString gPermaText;
}

// The text is read at most once until reset: an empty resources folder or a failed read leaves it
// empty for the rest of the run.
QString helpbook()
{
    if (!gLoaded) {
        // Set first: a book that cannot be read is not tried again during this run.
        gLoaded = true;
        const QString folder = Pictures::ResourcesFolder();
        QByteArray bytes;
        if (!folder.isEmpty()
            && FileKit::ReadWholeFile(QDir(folder).filePath(QStringLiteral("helpbook.txt")), bytes))
            gPermaText = FileKit::DecodeFileText(bytes);
    }
    return gPermaText;
}

namespace HelpBook {

QList<HTMLTag::Ptr> Topics(const QString& bookText)
{
    HTMLTag book;
    book.ParseDocument(bookText);
    return book.Children();
}

QString TopicTitle(const HTMLTag& topic)
{
    return topic.GetValue(QStringLiteral("title"), QString());
}

// "\r\n" goes before the lone '\r', so one Windows line end becomes one "\n": "a\r\nb\rc" gives
// "a\nb\nc".
QString TopicText(const HTMLTag& topic)
{
    QString text = topic.GetValue(QStringLiteral("text"), QString());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void ForgetForTesting()
{
    gLoaded = false;
    gPermaText.clear();
}

}
