// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as the update endpoint's answer, read for builds of every stage. Whatever is
// offered must be a page on the maker's host.
#include "appkit/MakerSite.h"
#include "help/Check4UpdateThread.h"

#include <QUrl>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray answer(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int stage = 0; stage <= 4; ++stage) {
        AppVersion version;
        version.MajorVersion = 1;
        version.MinorVersion = 2;
        version.BugVersion = 3;
        version.StageCode = stage;
        version.NonReleaseVersion = 4;
        const Check4UpdateThread check(version);
        const QString info = check.InfoPageFromAnswer(answer);
        if (!info.isEmpty() && !MakerSite::IsMakerURL(QUrl(info, QUrl::StrictMode)))
            std::abort();
    }
    return 0;
}
