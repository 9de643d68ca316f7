// SPDX-License-Identifier: GPL-3.0-or-later
#include "QZToolbarKit.h"

#include "framework/Platform.h"
#include "framework/TextKit.h"

#include <QFontDatabase>
#include <QGuiApplication>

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
        // The application's font is the desktop's interface font (or the one the user chose).
        font = QGuiApplication::font();
    } else if (TextKit::EqualsCI(name, QStringLiteral("SmallSystem"))) {
        font = QGuiApplication::font();
        // As much smaller as the desktop's small font is than its general one; many desktops
        // answer the small font with something no smaller, and then one point smaller.
        const double general = QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF();
        const double smallest =
            QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont).pointSizeF();
        const double step = smallest > 0 && smallest < general ? general - smallest : 1.0;
        if (font.pointSizeF() > 0)
            font.setPointSizeF(qMax(7.0, font.pointSizeF() - step));
    } else {
        font = QFont(name);
    }
    if (size > 0)
        font.setPointSize(size);
    return font;
}

}
