// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintTestKit.h"
#include "document/HTMLTag.h"
#include "printing/PrintSettings.h"

#include <gtest/gtest.h>

namespace {
// Parses one document_properties tag carrying the given attribute text and returns it as the root
// to read settings from.
HTMLTag::Ptr root(const QString& attributes)
{
    return HTMLTag::fromText(QStringLiteral("<document_properties %1>").arg(attributes));
}
}

TEST(PrintSettings, ReadsWhatTheDocumentHolds)
{
    struct Case {
        QString attributes;
        QString font;
        int32_t offset;
        std::optional<bool> folded;
        bool filler;
    };
    // In these rows, folded and fillerlines are true only for "true" in any case; "yes" and "1"
    // read as false. A missing folded stays nullopt. A non-numeric offset reads as 0. Offsets are
    // clamped to -8..8, and 4.9 reads as 4.
    const Case cases[] = {
        {"", "", 0, std::nullopt, false},
        {"printfont=\"DejaVu Serif\" printsizeoffset=\"-3\" folded=\"true\" fillerlines=\"true\"",
         "DejaVu Serif", -3, true, true},
        {"folded=\"TRUE\" fillerlines=\"True\"", "", 0, true, true},
        {"folded=\"false\" fillerlines=\"yes\"", "", 0, false, false},
        {"folded=\"1\"", "", 0, false, false},
        {"printsizeoffset=\"abc\"", "", 0, std::nullopt, false},
        {"printsizeoffset=\"8\"", "", 8, std::nullopt, false},
        // Offsets beyond the arrows' limits would make pages no printer ends.
        {"printsizeoffset=\"100\"", "", 8, std::nullopt, false},
        {"printsizeoffset=\"-2147483648\"", "", -8, std::nullopt, false},
        {"printsizeoffset=\"4.9\"", "", 4, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes.toStdString());
        const PrintSettings s = PrintSettings::Read(*root(c.attributes));
        EXPECT_EQ(s.font, c.font);
        EXPECT_EQ(s.sizeOffset, c.offset);
        EXPECT_EQ(s.folded, c.folded);
        EXPECT_EQ(s.fillerLines, c.filler);
    }
}

TEST(PrintSettings, WritesInOrderAndReadsBack)
{
    // The tag already holds label and folded, which shows how Write treats existing attributes.
    const auto tag = root(QStringLiteral("label=\"0\" folded=\"TRUE\""));
    PrintSettings s;
    s.font = QStringLiteral("System");
    s.sizeOffset = -8;
    s.folded = false;
    s.fillerLines = true;
    s.Write(*tag);
    // label keeps its place and folded is overwritten where it stands. printfont, printsizeoffset
    // and fillerlines are appended in that order.
    EXPECT_EQ(
        tag->GetStream(),
        QStringLiteral("<document_properties label=\"0\" folded=\"false\" printfont=\"System\" "
                       "printsizeoffset=\"-8\" fillerlines=\"true\">"));
    // Reading the written tag must give back every field unchanged.
    const PrintSettings back = PrintSettings::Read(*tag);
    EXPECT_EQ(back.font, s.font);
    EXPECT_EQ(back.sizeOffset, s.sizeOffset);
    EXPECT_EQ(back.folded, s.folded);
    EXPECT_EQ(back.fillerLines, s.fillerLines);
}
