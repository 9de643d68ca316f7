// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "framework/FileLock.h"
#include "framework/LockFolder.h"

#include <QFileInfo>

#include <functional>
#include <unistd.h>

using namespace AppTestKit;

// A document is opened only under its lock: when no lock can be made, the user is told why and
// nothing is shown or written; once locks can be made again, it opens as usual.
namespace {

// Locks are made under the folder from now on.
void lockParent(const QString& folder)
{
    qputenv(LockFolder::kTestParentVariable, QFile::encodeName(folder));
}

class DocumentLockTest : public AppTest {
protected:
    void SetUp() override
    {
        mSavedParent = qgetenv(LockFolder::kTestParentVariable);
        AppTest::SetUp();
    }

    void TearDown() override
    {
        AppTest::TearDown();
        if (mSavedParent.isNull())
            qunsetenv(LockFolder::kTestParentVariable);
        else
            qputenv(LockFolder::kTestParentVariable, mSavedParent);
    }

    QByteArray mSavedParent;
};

// Why no lock can be made: the case prepares the lock parent under the test's folder and
// gives the reason the user is told about the file.
struct LockCase {
    const char* name;
    std::function<QString(const QString& parent, const QString& file)> prepare;
};

void PrintTo(const LockCase& c, std::ostream* os)
{
    *os << c.name;
}

QString lockFolderIn(const QString& parent)
{
    return parent + QStringLiteral("/tavlin-%1").arg(::getuid());
}

const LockCase kCases[] = {
    {"FolderCannotBeMade",
     [](const QString& parent, const QString&) {
         // Its parent is a plain file.
         EXPECT_TRUE(TestKit::writeBytes(parent, "not a folder"));
         return QStringLiteral("the folder %1 could not be made (Not a directory)")
             .arg(lockFolderIn(parent));
     }},
    {"FolderIsALink",
     [](const QString& parent, const QString&) {
         // To a private folder: the link itself is what someone else could have put there.
         const QString target = parent + QStringLiteral("-elsewhere");
         EXPECT_TRUE(QDir().mkpath(parent));
         EXPECT_TRUE(QDir().mkpath(target));
         EXPECT_TRUE(
             QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
         EXPECT_TRUE(QFile::link(target, lockFolderIn(parent)));
         return QStringLiteral("%1 is not a folder of its own").arg(lockFolderIn(parent));
     }},
    {"LockCannotBeMade",
     [](const QString& parent, const QString& file) {
         // The folder is made and private, but its path leaves no room for the lock's name
         // (a path has at most 4095 bytes).
         const qsizetype length = 4070 - lockFolderIn(QString()).size();
         QString deep = parent;
         while (deep.size() + 201 < length)
             deep += QLatin1Char('/') + QString(200, QLatin1Char('d'));
         deep += QLatin1Char('/') + QString(length - deep.size() - 1, QLatin1Char('e'));
         EXPECT_EQ(lockFolderIn(deep).size(), 4070);
         EXPECT_TRUE(QDir().mkpath(deep));
         lockParent(deep);
         const QString lock = FileLock::LockPathFor(file);
         EXPECT_TRUE(lock.startsWith(lockFolderIn(deep) + QLatin1Char('/'))) << lock;
         return QStringLiteral("the lock %1 could not be made").arg(lock);
     }},
};

class DocumentLockCases : public DocumentLockTest,
                          public ::testing::WithParamInterface<LockCase> {};

}

TEST_P(DocumentLockCases, WithoutALockTheDocumentIsNotOpenedAndTheUserIsToldWhy)
{
    const LockCase& c = GetParam();
    const QString parent = path(QStringLiteral("locks"));
    lockParent(parent);
    const QString file = path(QStringLiteral("errands.tavlin"));
    const QString problem = c.prepare(parent, file);
    const QByteArray bytes = DocumentBuilder()
                                 .title(QStringLiteral("Errands"))
                                 .item(DocumentItem(1001, QStringLiteral("Milk")))
                                 .bytes();
    ASSERT_TRUE(TestKit::writeBytes(file, bytes));

    {
        ModalAnswerer answerer;
        App()->Event_OpenDocument(file);
        Settle();
        ASSERT_EQ(answerer.texts().size(), 1);
        EXPECT_EQ(answerer.texts()[0],
                  App::LockUnavailableText(QStringLiteral("errands.tavlin"), problem));
    }
    EXPECT_TRUE(MainWindows().isEmpty());
    EXPECT_EQ(App::WindowForFile(file), nullptr);
    EXPECT_EQ(TestKit::readBytes(file), bytes) << "nothing is written";

    // With a lock folder that works, the same document opens, locked.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("good-locks"))));
    lockParent(path(QStringLiteral("good-locks")));
    ModalAnswerer answerer;
    App()->Event_OpenDocument(file);
    Settle();
    EXPECT_TRUE(answerer.texts().isEmpty()) << answerer.texts().join(u'\n');
    BasicListWindow* w = App::WindowForFile(file);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Rows(w->MainList), (QStringList{"Milk", ""}));
    EXPECT_TRUE(QFileInfo::exists(FileLock::LockPathFor(file)));
}

INSTANTIATE_TEST_SUITE_P(Reasons, DocumentLockCases, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });
