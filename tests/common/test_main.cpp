// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Held buttons outlive a test: QTest and the application both remember them, and every later
// mouse move in the program becomes a drag. A test that ends with one held fails here.
class HeldButtonsCheck : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const Qt::MouseButtons test = QTestPrivate::qtestMouseButtons;
        const Qt::MouseButtons application = QGuiApplication::mouseButtons();
        if (test == Qt::NoButton && application == Qt::NoButton)
            return;
        ADD_FAILURE() << "the test left mouse buttons held (QTest 0x" << std::hex << test.toInt()
                      << ", application 0x" << application.toInt()
                      << "): end each press with a release, a QTest double click too";
    }
};

}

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
    ::testing::UnitTest::GetInstance()->listeners().Append(new HeldButtonsCheck);
    return RUN_ALL_TESTS();
}
