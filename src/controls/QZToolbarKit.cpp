// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZToolbarKit.h"

#include "framework/Platform.h"
#include "framework/TextKit.h"

#include <QFontDatabase>

namespace QZToolbarKit {

namespace {
constexpr int kSmallSystemFrom = 0xA00;
}

QString LabelTextFontFor(bool queryOK, int version)
{
    return queryOK && version >= kSmallSystemFrom ? QStringLiteral("SmallSystem")
                                                  : QStringLiteral("Helvetica");
}

int LabelTextSizeFor(bool queryOK, int version)
{
    return queryOK && version >= kSmallSystemFrom ? 0 : 11;
}

QString QZToolbarLabelTextFont()
{
    return LabelTextFontFor(true, Platform::SystemVersion());
}

int QZToolbarLabelTextSize()
{
    return LabelTextSizeFor(true, Platform::SystemVersion());
}

QFont FontNamed(const QString& name, int size)
{
    QFont font;
    if (TextKit::EqualsCI(name, QStringLiteral("System"))) {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    } else if (TextKit::EqualsCI(name, QStringLiteral("SmallSystem"))) {
        const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
        // Many desktops answer the small font with something no smaller than the general one:
        // then the general face one point smaller stands in for it.
        if (font.pointSizeF() <= 0 || font.pointSizeF() >= general.pointSizeF()) {
            font = general;
            if (general.pointSizeF() > 0)
                font.setPointSizeF(qMax(7.0, general.pointSizeF() - 1.0));
        }
    } else {
        font = QFont(name);
    }
    if (size > 0)
        font.setPointSize(size);
    return font;
}

}
