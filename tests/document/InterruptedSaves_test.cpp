// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TestKit.h"
#include "document/InterruptedSaves.h"
#include "framework/FileKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// The name a save of the document writes its new file under: as the writer makes it.
QString temporaryName(const QString& document)
{
    FileKit::AtomicFile out(document, QString());
    const QStringList names = QDir(QFileInfo(document).path())
                                  .entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    return names.size() == 1 ? names.first() : QString();
}

void setWritten(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(kWritten, QFileDevice::FileModificationTime));
}
}

// What a save ended between writing its new file and renaming it over the document leaves
// behind is kept as a recovery copy, whole or cut short; nothing is removed, and files that no
// save of the document wrote are left alone whatever they hold.
TEST(InterruptedSaves, EveryLeftoverBecomesARecoveryCopy)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool recovered; // else it stays as it is
    };
    const std::vector<Case> cases = {
        {"whole", kSaved, true},
        {"whole, labels without a label", header() + kRoot + kList + "<labels lastrefnum=\"1000\">",
         true},
        {"the document's own bytes", kOlder, true},
        {"cut after a label", kSaved.chopped(9), true},
        {"cut in the list", header() + kRoot + kList.left(30), true},
        {"cut in the header", header().left(20), true},
        {"empty", QByteArray(), true},
        {"another kind of file", "my notes", false},
        {"header not as saved", "<TAVLINPORTABLEFORMAT version=\"1.0\">" + kSaved.mid(36), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString document = dir.filePath(QStringLiteral("Errands.tavlin"));
        ASSERT_TRUE(TestKit::writeBytes(document, kOlder));
        const QString name = temporaryName(document);
        ASSERT_FALSE(name.isEmpty());
        const QString leftover = dir.filePath(name);
        ASSERT_TRUE(TestKit::writeBytes(leftover, c.bytes));
        ASSERT_NO_FATAL_FAILURE(setWritten(leftover));

        const QStringList copies = InterruptedSaves::Recover(document);

        EXPECT_EQ(TestKit::readBytes(document), kOlder);
        QStringList expectedFiles{QStringLiteral("Errands.tavlin")};
        if (c.recovered) {
            EXPECT_EQ(copies, QStringList{dir.filePath(kCopy)});
            EXPECT_EQ(TestKit::readBytes(dir.filePath(kCopy)), c.bytes);
            expectedFiles << kCopy;
        } else {
            EXPECT_TRUE(copies.isEmpty());
            EXPECT_EQ(TestKit::readBytes(leftover), c.bytes);
            expectedFiles << name;
        }
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        expectedFiles.sort();
        EXPECT_EQ(files, expectedFiles);
    }
}

// Only the names this program's saves make are taken for leftovers: the user's own copies
// beside the document and other programs' files stay as they are, even when they hold a whole
// saved document.
TEST(InterruptedSaves, FilesOfOtherNamesAreLeftAlone)
{
    const char* const others[] = {
        "Errands.tavlin.backup",
        "Errands.tavlin.before",
        "Errands.tavlin.broken",
        "Errands.tavlin.orig123",
        "Errands.tavlin~",
        "#Errands.tavlin#",
        // An earlier temporary form, which is also QSaveFile's: the name, a dot and six letters.
        "Errands.tavlin.AbCdEf",
        "Errands.tavlin.abcdef",
        // vim's swap file, GLib's and other editors' temporary files.
        ".Errands.tavlin.swp",
        ".goutputstream-ABC123",
        ".Errands.tavlin.kate-swp",
        // Close to this program's form, but not it, or another document's.
        "Errands.tavlin.tavlin-save-abcdef",
        ".Errands.tavlin.tavlin-save-abcde",
        ".Errands.tavlin.tavlin-save-abcdefg",
        ".Errands.tavlin.tavlin-save-abc-ef",
        ".Other.tavlin.tavlin-save-abcdef",
        ".Errands.tavlin.tavlin-save-abcdef.backup",
    };
    // A copy of the document as it is, a different one, and one cut short.
    for (const QByteArray& bytes : {kOlder, kSaved, kSaved.chopped(9)}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString document = dir.filePath(QStringLiteral("Errands.tavlin"));
        ASSERT_TRUE(TestKit::writeBytes(document, kOlder));
        QStringList expectedFiles{QStringLiteral("Errands.tavlin")};
        for (const char* other : others) {
            ASSERT_TRUE(TestKit::writeBytes(dir.filePath(QLatin1String(other)), bytes)) << other;
            expectedFiles << QLatin1String(other);
        }

        EXPECT_EQ(InterruptedSaves::Recover(document), QStringList());
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        expectedFiles.sort();
        EXPECT_EQ(files, expectedFiles);
        for (const char* other : others)
            EXPECT_EQ(TestKit::readBytes(dir.filePath(QLatin1String(other))), bytes) << other;
    }
}

TEST(InterruptedSaves, RecoveryCopiesNeverReplaceAnother)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString document = dir.filePath(QStringLiteral("Errands.tavlin"));
    ASSERT_TRUE(TestKit::writeBytes(document, kOlder));
    ASSERT_TRUE(TestKit::writeBytes(dir.filePath(kCopy), "earlier copy"));
    for (const char* random : {"aaaaaa", "bbbbbb"}) {
        const QString leftover = dir.filePath(FileKit::SaveTemporaryName(
            QStringLiteral("Errands.tavlin"), QString::fromLatin1(random)));
        ASSERT_TRUE(TestKit::writeBytes(leftover, kSaved));
        ASSERT_NO_FATAL_FAILURE(setWritten(leftover));
    }

    QStringList copies = InterruptedSaves::Recover(document);
    copies.sort();
    const QString stem = QStringLiteral("Errands (recovered 2026-03-04 05.06.07, %1).tavlin");
    EXPECT_EQ(copies, (QStringList{dir.filePath(stem.arg(2)), dir.filePath(stem.arg(3))}));
    EXPECT_EQ(TestKit::readBytes(dir.filePath(kCopy)), "earlier copy");
    for (const QString& copy : copies)
        EXPECT_EQ(TestKit::readBytes(copy), kSaved);
}
