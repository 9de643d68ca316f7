// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestKit.h"
#include "framework/FileKit.h"

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

// A write that stops short (a full disk, a file size limit) must fail and leave the old file,
// not put a truncated copy in its place.
TEST(FileKitShortWrite, AShortWriteFailsAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("doc.tavlin"));
    const QByteArray old("the old content");
    ASSERT_TRUE(TestKit::writeBytes(file, old));

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    tiny.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool written = FileKit::WriteFileAtomically(file, QByteArray(4096, 'x'), QString());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_EQ(TestKit::readBytes(file), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("doc.tavlin")});
}
