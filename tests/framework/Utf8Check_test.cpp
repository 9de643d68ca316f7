// SPDX-License-Identifier: GPL-3.0-or-later
// The UTF-8 check that decides how a file's bytes are read, against a plain one written from
// the rules of well-formed UTF-8, on texts where every kind of sequence falls at every place
// of the blocks the check reads.
#include "framework/FileKit.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Well-formed UTF-8, one sequence at a time.
bool plainValid(const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned lead = b[i];
        int length = 0;
        unsigned lo = 0x80;
        unsigned hi = 0xBF;
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            lo = lead == 0xE0 ? 0xA0 : 0x80;
            hi = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            lo = lead == 0xF0 ? 0x90 : 0x80;
            hi = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (i + length > n)
            return false;
        for (int k = 1; k < length; ++k) {
            const unsigned c = b[i + k];
            if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

// Pieces texts are made of: ASCII, each length of sequence, the edges of each range, and
// bytes that are never right where they stand.
const QByteArray kPieces[] = {
    // Well-formed.
    "a", "<tag a=\"1\">", "\xC2\x80", "\xDF\xBF", "\xC3\xA9", "\xE0\xA0\x80", "\xED\x9F\xBF",
    "\xEF\xBF\xBF", "\xE2\x86\x92", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xF3\xBF\xBF\xBF",
    "\xEF\xBB\xBF", QByteArray(40, 'x'),
    // Wrong alone, or right only next to another piece.
    "\xE0\x9F\xBF", "\xED\xA0\x80", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xC0\x80", "\xC1\xBF",
    "\xF5\x80\x80\x80", "\xFF", "\x80", "\xBF", "\xC3", "\xE2\x86", "\xF0\x90\x80"};
constexpr qsizetype kWellFormed = 14;

TEST(Utf8Check, AgreesWithThePlainCheckWhereverSequencesFall)
{
    QRandomGenerator random(27);
    const qsizetype pieceCount = qsizetype(std::size(kPieces));
    int invalid = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray text;
        const int pieces = int(random.bounded(1, 30));
        for (int k = 0; k < pieces; ++k) {
            // Mostly well-formed pieces, so that a single wrong one is what decides.
            const qsizetype at =
                random.bounded(100) < 97 ? random.bounded(kWellFormed) : random.bounded(pieceCount);
            text += kPieces[at];
        }
        const bool expected = plainValid(text);
        invalid += expected ? 0 : 1;
        ASSERT_EQ(FileKit::IsValidUtf8(text), expected) << text.toHex(' ').toStdString();
        // Every place of the text against the blocks.
        if (round % 50 == 0) {
            for (int pad = 1; pad < 40; ++pad) {
                const QByteArray padded = QByteArray(pad, ' ') + text;
                ASSERT_EQ(FileKit::IsValidUtf8(padded), expected) << pad;
            }
        }
    }
    // Both kinds were met often.
    EXPECT_GT(invalid, 2000);
    EXPECT_LT(invalid, 18000);
}

TEST(Utf8Check, ALongValidTextWithOneWrongByteAnywhere)
{
    QByteArray text;
    for (int k = 0; k < 400; ++k)
        text += "Gr\xC3\xBC\xC3\x9F"
                "e \xE6\x97\xA5 \xF0\x9F\x98\x80 plain ";
    ASSERT_TRUE(FileKit::IsValidUtf8(text));
    for (qsizetype at = 0; at < text.size(); at += 37) {
        QByteArray broken = text;
        broken[at] = char(0xFF);
        EXPECT_FALSE(FileKit::IsValidUtf8(broken)) << at;
        // Cut short in the middle of a sequence.
        EXPECT_EQ(FileKit::IsValidUtf8(text.left(at)), plainValid(text.left(at))) << at;
    }
    EXPECT_TRUE(FileKit::IsValidUtf8(QByteArray()));
}

}
