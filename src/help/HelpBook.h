#pragma once
#include "document/HTMLTag.h"

#include <QList>
#include <QString>

// The help book's text: "helpbook.txt" in the resources folder, read on the first call and
// kept for the rest of the run. A missing or unreadable book is the empty text, and is not
// tried again before the program restarts.
QString helpbook();

namespace HelpBook {

// The topics of a help book text, in file order: every tag after the first (the book's own)
// that is not a closing tag, all on one level.
QList<HTMLTag::Ptr> Topics(const QString& bookText);
// A topic's "title" attribute ("" when it has none).
QString TopicTitle(const HTMLTag& topic);
// A topic's "text" attribute with its carriage returns made line ends, ready to show.
QString TopicText(const HTMLTag& topic);

// Tests read the book from a folder of their own (empty restores the resources folder) and
// forget what was read.
void SetFolderForTesting(const QString& folder);
void ForgetForTesting();

}
