// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/FileTypes.h"
#include "document/MorvantaKit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include "common/TestKit.h"

namespace {

// Every folder the rule looks at lies in a temporary folder: the program's folder and the
// user's own Documents and Preferences folders.
class DataFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Test mode points QStandardPaths at test locations, so the user's real folders are not
        // touched; the base folders place the program folder at "app" and the user's Documents and
        // preferences folders under "home".
        QStandardPaths::setTestModeEnabled(true);
        QDir(root.path()).mkdir(QStringLiteral("app"));
        MorvantaKit::SetBaseFolders(app(), at(QStringLiteral("home/Documents")),
                                    at(QStringLiteral("home/.config")));
    }
    // Clearing all three base folders keeps this fixture's folders from reaching later tests.
    void TearDown() override { MorvantaKit::SetBaseFolders(QString(), QString(), QString()); }

    QString at(const QString& relative) const { return root.filePath(relative); }
    QString app() const { return at(QStringLiteral("app")); }
    bool isDir(const QString& relative) const { return QFileInfo(at(relative)).isDir(); }

    // The whole tree is removed when the fixture is destroyed.
    QTemporaryDir root;
};

TEST_F(DataFolders, WithoutPortableFolderTheUsersFoldersAreUsed)
{
    EXPECT_EQ(MorvantaKit::DocumentsFolder(), at(QStringLiteral("home/Documents")));
    EXPECT_EQ(MorvantaKit::PreferencesFolder(), at(QStringLiteral("home/.config")));
    // The user's folders are made when missing; nothing is made beside the program.
    EXPECT_TRUE(isDir(QStringLiteral("home/Documents")));
    EXPECT_TRUE(isDir(QStringLiteral("home/.config")));
    // The program folder stays empty: with no portable folder there, nothing is made beside the
    // program.
    EXPECT_TRUE(QDir(app()).isEmpty());
}

struct PortableCase {
    const char* name;
    // Each entry is created under the program folder before the case asks for its folders; the
    // expected paths are relative to the temporary root.
    QStringList folders; // made beside the program first
    const char* documents;
    const char* preferences;
};

TEST_F(DataFolders, PortableFolderRules)
{
    // A lone devuser folder is used; when both exist, "Morvanta Mobile Data" is chosen; a portable
    // folder that holds only Documents still gets its Preferences made.
    const PortableCase cases[] = {
        {"devuser only", {"devuser"}, "app/devuser/Documents", "app/devuser/Preferences"},
        {"both: Morvanta Mobile Data wins",
         {"devuser", "Morvanta Mobile Data"},
         "app/Morvanta Mobile Data/Documents",
         "app/Morvanta Mobile Data/Preferences"},
        {"Documents but no Preferences",
         {"devuser/Documents"},
         "app/devuser/Documents",
         "app/devuser/Preferences"},
    };
    for (const PortableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty program folder, so no folders are left over from earlier
        // cases.
        QDir(app()).removeRecursively();
        QDir().mkpath(app());
        for (const QString& folder : c.folders)
            ASSERT_TRUE(QDir(app()).mkpath(folder));

        EXPECT_EQ(MorvantaKit::DocumentsFolder(), at(QString::fromUtf8(c.documents)));
        EXPECT_TRUE(isDir(QString::fromUtf8(c.documents)));
        EXPECT_EQ(MorvantaKit::PreferencesFolder(), at(QString::fromUtf8(c.preferences)));
        EXPECT_TRUE(isDir(QString::fromUtf8(c.preferences)));
        // Asking again finds the same folders.
        EXPECT_EQ(MorvantaKit::DocumentsFolder(), at(QString::fromUtf8(c.documents)));
    }
    // A portable answer never makes the user's own folders.
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("home"))));
}

// Nothing is cached: adding or removing devuser changes the answer at the very next call.
TEST_F(DataFolders, RuleIsWorkedOutAtEveryCall)
{
    EXPECT_EQ(MorvantaKit::DocumentsFolder(), at(QStringLiteral("home/Documents")));
    QDir(app()).mkdir(QStringLiteral("devuser"));
    EXPECT_EQ(MorvantaKit::DocumentsFolder(), at(QStringLiteral("app/devuser/Documents")));
    QDir(at(QStringLiteral("app/devuser"))).removeRecursively();
    EXPECT_EQ(MorvantaKit::DocumentsFolder(), at(QStringLiteral("home/Documents")));
}

// The path is still returned when the folder cannot be made, so a caller cannot assume it exists.
TEST_F(DataFolders, ChildThatCannotBeMadeIsStillAnswered)
{
    // A portable "folder" that is a plain file: its children cannot be made.
    ASSERT_TRUE(TestKit::writeBytes(at(QStringLiteral("app/devuser")), "x"));
    EXPECT_EQ(MorvantaKit::DocumentsFolder(), at(QStringLiteral("app/devuser/Documents")));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("app/devuser/Documents"))));
}

TEST_F(DataFolders, ProgramFolderByDefault)
{
    // An empty program folder means the running program's own folder. The assert checks the test's
    // premise that that folder holds no devuser folder.
    MorvantaKit::SetBaseFolders(QString(), at(QStringLiteral("home/Documents")),
                                at(QStringLiteral("home/.config")));
    // The test program's folder holds no portable data folder.
    ASSERT_FALSE(QFileInfo::exists(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("devuser"))));
    EXPECT_EQ(MorvantaKit::DocumentsFolder(), at(QStringLiteral("home/Documents")));
}

TEST(FileTypes, DocumentTypeIsRegisteredOnce)
{
    // Release clears both the type pointer and the list of registered types; Initialize sets the
    // pointer to a type that carries the document's name, extension and Mac codes.
    FileTypes::Release();
    EXPECT_EQ(FileTypes::pTavlinPortableDocument, nullptr);
    FileTypes::Initialize();
    const FileType::Ptr type = FileTypes::pTavlinPortableDocument;
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->name, "Tavlin Portable Document");
    EXPECT_EQ(type->extensions, QStringList{QStringLiteral(".tavlin")});
    EXPECT_EQ(type->macType, "TvPD");
    EXPECT_EQ(type->macCreator, "Tvln");

    FileTypes::Register(type);
    // Registering the same type twice still leaves one entry.
    FileTypes::Register(type);
    EXPECT_EQ(FileTypes::RegisteredTypes(), QList<FileType::Ptr>{type});
    // Initializing again also leaves a single entry, which equals the current pointer.
    FileTypes::Initialize();
    EXPECT_EQ(FileTypes::RegisteredTypes(),
              QList<FileType::Ptr>{FileTypes::pTavlinPortableDocument});

    FileTypes::Release();
    EXPECT_EQ(FileTypes::pTavlinPortableDocument, nullptr);
    EXPECT_TRUE(FileTypes::RegisteredTypes().isEmpty());
}

// Checks that the desktop MIME description in resources names the same type, comment and file
// pattern as FileTypes.
TEST(FileTypes, DesktopMimeTypeDescribesTheDocument)
{
    // The tests' source folder as the build names it: __FILE__ may be relative to the
    // compiler's folder (ccache's base_dir), not to the one the test runs in.
    const QString file =
        QStringLiteral(QT_TESTCASE_SOURCEDIR "/../resources/application-x-tavlin.xml");
    const QByteArray xml = TestKit::readBytes(file);
    ASSERT_FALSE(xml.isEmpty()) << file.toStdString();
    QXmlStreamReader reader(xml);
    QString type, comment, glob;
    while (!reader.atEnd()) {
        // Only start elements are looked at; if a name occurs more than once, the last one read
        // wins.
        if (!reader.readNext() || !reader.isStartElement())
            continue;
        if (reader.name() == u"mime-type")
            type = reader.attributes().value(QStringLiteral("type")).toString();
        else if (reader.name() == u"comment")
            comment = reader.readElementText();
        else if (reader.name() == u"glob")
            glob = reader.attributes().value(QStringLiteral("pattern")).toString();
    }
    // A parse error would otherwise go unnoticed and leave the fields empty, so the error text is
    // shown on failure.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(type, "application/x-tavlin");
    EXPECT_EQ(comment, "Tavlin Portable Document");
    EXPECT_EQ(glob, "*.tavlin");
}

}
