// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Document locks and the one-Tavlin socket go to a folder of this run, never the user's.
    QTemporaryDir locks;
    if (locks.isValid())
        qputenv("TAVLIN_TEST_LOCK_PARENT", QFile::encodeName(locks.path()));
    QApplication app(argc, argv);
    QApplication::setApplicationName("TavlinTests");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
