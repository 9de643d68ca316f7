// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TestKit.h"
#include "document/InterruptedSaves.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray header()
{
    QByteArray h("<tavlinportableformat version=\"1.0\">");
    return h + QByteArray(128 - h.size(), ' ');
}

const QByteArray kRoot = "<document_properties label=\"0\" title=\"Errands\">";
const QByteArray kList = "<list lastrefnum=\"1001\"><listitem refnum=\"1001\" title=\"Milk\" "
                         "label=\"1001\"></list>";
const QByteArray kLabels =
    "<labels lastrefnum=\"1001\"><labelitem title=\"Home\" refnum=\"1001\" color=\"&h00BEBEFA\">"
    "</labels>";
const QByteArray kSaved = header() + kRoot + kList + kLabels;
const QByteArray kOlder = header() + kRoot + "<list lastrefnum=\"1000\">" + kLabels;

// The moment the leftover files were written; their recovery copies are named after it.
const QDateTime kWritten(QDate(2026, 3, 4), QTime(5, 6, 7));
const QString kCopy = QStringLiteral("Errands (recovered 2026-03-04 05.06.07).tavlin");

}

// What a save ended between writing its new file and renaming it over the document leaves
// behind: a whole new file becomes a recovery copy, one cut short is removed, and files that
// no save wrote are left alone.
TEST(InterruptedSaves, WholeFilesBecomeRecoveryCopiesAndCutOnesGo)
{
    struct Case {
        const char* name;
        QString file;
        QByteArray bytes;
        bool kept;      // stays under its own name
        bool recovered; // becomes the recovery copy
    };
    const std::vector<Case> cases = {
        {"whole", "Errands.tavlin.QwErTy", kSaved, false, true},
        {"whole, labels without a label", "Errands.tavlin.abcdef",
         header() + kRoot + kList + "<labels lastrefnum=\"1000\">", false, true},
        {"whole, container names in capitals", "Errands.tavlin.ABCDEF",
         header() + kRoot + kList + "<LABELS lastrefnum=\"1\"><labelitem refnum=\"1\"></LABELS>",
         false, true},
        {"whole, a \"<\" in the last start tag", "Errands.tavlin.abcdef",
         header() + kRoot + kList + "<labels lastrefnum=\"1<2\">", false, true},
        {"the document's own bytes", "Errands.tavlin.abcdef", kOlder, false, false},
        {"cut after a label", "Errands.tavlin.abcdef", kSaved.chopped(9), false, false},
        {"cut inside a tag", "Errands.tavlin.abcdef", kSaved.chopped(3), false, false},
        {"cut in the list", "Errands.tavlin.abcdef", header() + kRoot + kList.left(30), false,
         false},
        {"cut after the list", "Errands.tavlin.abcdef", header() + kRoot + kList, false, false},
        {"cut in the header", "Errands.tavlin.abcdef", header().left(20), false, false},
        {"empty", "Errands.tavlin.abcdef", QByteArray(), false, false},
        {"another kind of file", "Errands.tavlin.backup", "my notes", true, false},
        {"header not as saved", "Errands.tavlin.abcdef",
         "<TAVLINPORTABLEFORMAT version=\"1.0\">" + kSaved.mid(36), true, false},
        {"five letters", "Errands.tavlin.abcde", kSaved, true, false},
        {"seven letters", "Errands.tavlin.abcdefg", kSaved, true, false},
        {"digits", "Errands.tavlin.abc123", kSaved, true, false},
        {"another document's", "Other.tavlin.abcdef", kSaved, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString document = dir.filePath(QStringLiteral("Errands.tavlin"));
        ASSERT_TRUE(TestKit::writeBytes(document, kOlder));
        const QString leftover = dir.filePath(c.file);
        ASSERT_TRUE(TestKit::writeBytes(leftover, c.bytes));
        {
            QFile f(leftover);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(kWritten, QFileDevice::FileModificationTime));
        }

        const QStringList copies = InterruptedSaves::Recover(document);

        EXPECT_EQ(QFile::exists(leftover), c.kept);
        EXPECT_EQ(TestKit::readBytes(document), kOlder);
        QStringList expectedFiles{QStringLiteral("Errands.tavlin")};
        if (c.kept)
            expectedFiles << c.file;
        if (c.recovered) {
            EXPECT_EQ(copies, QStringList{dir.filePath(kCopy)});
            EXPECT_EQ(TestKit::readBytes(dir.filePath(kCopy)), c.bytes);
            expectedFiles << kCopy;
        } else {
            EXPECT_TRUE(copies.isEmpty());
        }
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        expectedFiles.sort();
        EXPECT_EQ(files, expectedFiles);
    }
}

TEST(InterruptedSaves, RecoveryCopiesNeverReplaceAnother)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString document = dir.filePath(QStringLiteral("Errands.tavlin"));
    ASSERT_TRUE(TestKit::writeBytes(document, kOlder));
    ASSERT_TRUE(TestKit::writeBytes(dir.filePath(kCopy), "earlier copy"));
    for (const char* name : {"Errands.tavlin.aaaaaa", "Errands.tavlin.bbbbbb"}) {
        const QString leftover = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(TestKit::writeBytes(leftover, kSaved));
        QFile f(leftover);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(kWritten, QFileDevice::FileModificationTime));
    }

    QStringList copies = InterruptedSaves::Recover(document);
    copies.sort();
    const QString stem = QStringLiteral("Errands (recovered 2026-03-04 05.06.07, %1).tavlin");
    EXPECT_EQ(copies, (QStringList{dir.filePath(stem.arg(2)), dir.filePath(stem.arg(3))}));
    EXPECT_EQ(TestKit::readBytes(dir.filePath(kCopy)), "earlier copy");
    for (const QString& copy : copies)
        EXPECT_EQ(TestKit::readBytes(copy), kSaved);
}
