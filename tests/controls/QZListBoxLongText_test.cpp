// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/QZListBox.h"

#include "TestKit.h"
#include "TextRecorder.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

const QChar kEllipsis(0x2026);

// Some megabytes of title, which must cost a row no more than a short one.
QString hugeText()
{
    return QStringLiteral("A very long title ").repeated(250000); // 4.5 million characters
}

}

// Every cell, in every column and with or without a check box, hands the layout only what
// can show of its text, and a cut text ends with "…". The row keeps its whole text.
TEST(QZListBoxLongText, ARowLaysOutOnlyWhatCanShowOfItsText)
{
    const QString huge = hugeText();
    QZListBox list;
    ItemTextRecordingStyle style;
    list.setStyle(&style);
    list.resize(300, 120);
    list.SetColumnCount(2);
    list.SetDefaultRowHeight(20);
    list.AddRow(QStringList{huge, huge});
    list.SetCellHasCheckBox(0, 0, true);
    list.AddRow(QStringList{QStringLiteral("short"), QStringLiteral("one")});
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    TextRecorder recorder(list.viewport()->size());
    list.viewport()->render(&recorder);

    const qsizetype bound = 10 * list.viewport()->width();
    EXPECT_GT(style.longest, 0);
    EXPECT_LT(style.longest, bound) << "the style measured the whole text";
    ASSERT_FALSE(recorder.texts.empty());
    EXPECT_LT(recorder.longestText(), bound) << "the whole text was laid out";
    const QRect row0 = list.CellRect(0, 1).united(list.CellRect(0, 0));
    const QString shown = recorder.textBetween(row0.top(), row0.bottom() + 1);
    EXPECT_EQ(shown.count(kEllipsis), 2) << qPrintable(shown.left(200));
    const QRect row1 = list.CellRect(1, 0).united(list.CellRect(1, 1));
    EXPECT_EQ(recorder.textBetween(row1.top(), row1.bottom() + 1), QStringLiteral("shortone"));
    // (Compared whole, never printed.)
    EXPECT_TRUE(list.Cell(0, 0) == huge);
    EXPECT_TRUE(list.Cell(0, 1) == huge);
}
