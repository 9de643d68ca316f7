// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResourceCheck.h"

#ifdef TAVLIN_TEST_HOOKS
#include "appkit/Pictures.h"
#include "help/HelpBook.h"

#include <QImage>

#include <cstdio>
#include <iterator>
#endif

namespace ResourceCheck {

bool RunIfAsked(int& status)
{
#ifdef TAVLIN_TEST_HOOKS
    // An unset variable and a variable set to an empty value both count as not asked.
    if (qEnvironmentVariableIsEmpty("TAVLIN_TEST_REPORT_RESOURCES"))
        return false;
    const QImage pictures[] = {Pictures::InfoIcon(), Pictures::labelsIcon(), Pictures::removeIcon(),
                               Pictures::iconPic(),  Pictures::newItemPic(), Pictures::printPic()};
    int loaded = 0;
    for (const QImage& picture : pictures)
        loaded += picture.isNull() ? 0 : 1;
    const int total = int(std::size(pictures));
    const qsizetype topics = HelpBook::Topics(helpbook()).size();
    std::printf("resources: %s\nhelp topics: %lld\npictures: %d of %d\n",
                qPrintable(Pictures::ResourcesFolder()), static_cast<long long>(topics), loaded,
                total);
    std::fflush(stdout);
    // For example, 6 of 6 pictures with 12 topics gives 0. 5 of 6 pictures, or no topics at all,
    // gives 1.
    status = topics > 0 && loaded == total ? 0 : 1;
    return true;
#else
    (void)status;
    return false;
#endif
}

}
