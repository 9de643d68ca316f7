// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "document/HTMLTag.h"

#include <QList>
#include <QString>

// The help book's text: "helpbook.txt" in the resources folder (Pictures::ResourcesFolder),
// read on the first call and kept for the rest of the run. A missing or unreadable book is the
// empty text, and is not tried again before the program restarts.
QString helpbook();

namespace HelpBook {

// The topics of a help book text, in file order: every tag after the first (the book's own)
// that is not a closing tag, all on one level.
QList<HTMLTag::Ptr> Topics(const QString& bookText);
// A topic's "title" attribute ("" when it has none).
QString TopicTitle(const HTMLTag& topic);
// A topic's "text" attribute with its carriage returns made line ends, ready to show.
QString TopicText(const HTMLTag& topic);

// Tests forget what was read (they point the resources folder elsewhere through Pictures).
void ForgetForTesting();

}
