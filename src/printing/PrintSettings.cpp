// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintSettings.h"

#include "document/HTMLTag.h"
#include "framework/NumberKit.h"
#include "framework/TextKit.h"

#include <algorithm>

namespace {
// Spells a flag in the form Read tests for, so a written value reads back unchanged.
QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}
}

PrintSettings PrintSettings::Read(const HTMLTag& root)
{
    PrintSettings s;
    s.font = root.GetValue(QStringLiteral("printfont"), QString());
    // Any other number would make every page longer than the last; a file may hold anything.
    s.sizeOffset =
        std::clamp(NumberKit::IntVal(root.GetValue(QStringLiteral("printsizeoffset"), QString())),
                   kMinSizeOffset, kMaxSizeOffset);
    // An empty or absent value leaves folded unset; any other text counts only if it is "true" in
    // any case, so "TRUE" means folded and "yes" means full page.
    const QString folded = root.GetValue(QStringLiteral("folded"), QString());
    if (!folded.isEmpty())
        s.folded = TextKit::EqualsCI(folded, QStringLiteral("true"));
    // An absent value reads as false.
    s.fillerLines = TextKit::EqualsCI(root.GetValue(QStringLiteral("fillerlines"), QString()),
                                      QStringLiteral("true"));
    return s;
}

void PrintSettings::Write(HTMLTag& root) const
{
    root.SetValue(QStringLiteral("printfont"), font);
    root.SetValue(QStringLiteral("printsizeoffset"), QString::number(sizeOffset));
    // An unset layout is written as "false", so the next Read finds it set to full page.
    root.SetValue(QStringLiteral("folded"), boolText(folded.value_or(false)));
    root.SetValue(QStringLiteral("fillerlines"), boolText(fillerLines));
}
