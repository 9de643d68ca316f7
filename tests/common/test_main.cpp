// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestKit.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>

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

std::string runningTest()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string(test->test_suite_name()) + '.' + test->name() : "no test";
}

// A question or message window that no test expects would wait for an answer forever (the
// tests run without anybody there): it fails the running test, named, and is closed unanswered.
class UnexpectedDialogs : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!TestKit::ExpectsDialogs::IsGuarded(window) || TestKit::ExpectsDialogs::TakeExpected())
            return false;
        const auto* box = qobject_cast<const QMessageBox*>(window);
        ADD_FAILURE() << runningTest() << " met a window it does not expect, closed unanswered: "
                      << window->metaObject()->className() << " \""
                      << window->windowTitle().toStdString() << "\""
                      << (box ? " \"" + box->text().toStdString() + '"' : std::string());
        // Queued: a dialog's own loop runs by then, and ends with it.
        auto* dialog = static_cast<QDialog*>(window);
        QTimer::singleShot(0, dialog, [dialog] { dialog->done(QDialog::Rejected); });
        return false;
    }
};

// The windows a test expected and did not show are not expected by the next one.
class ExpectedDialogsEnd : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        TestKit::ExpectsDialogs::ForgetExpectedOnes();
    }
};

// A test that runs past the bound (a hang) ends the program, naming the test: CI otherwise
// stalls until its own limit with nothing to tell which test it was.
class Watchdog : public ::testing::EmptyTestEventListener {
public:
    explicit Watchdog(std::chrono::seconds bound) : mBound(bound)
    {
        mThread = std::thread([this] { watch(); });
    }
    ~Watchdog() override
    {
        {
            std::lock_guard lock(mMutex);
            mEnded = true;
        }
        mWake.notify_all();
        mThread.join();
    }

private:
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        std::lock_guard lock(mMutex);
        mTest = std::string(test.test_suite_name()) + '.' + test.name();
        mDeadline = std::chrono::steady_clock::now() + mBound;
        ++mStarted;
        mWake.notify_all();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::lock_guard lock(mMutex);
        mTest.clear();
        mWake.notify_all();
    }
    void watch()
    {
        std::unique_lock lock(mMutex);
        while (!mEnded) {
            if (mTest.empty()) {
                mWake.wait(lock);
                continue;
            }
            const auto started = mStarted;
            if (mWake.wait_until(lock, mDeadline,
                                 [&] { return mEnded || mStarted != started || mTest.empty(); }))
                continue;
            std::fprintf(stderr, "[  FAILED  ] %s ran past %lld s and was stopped\n", mTest.c_str(),
                         static_cast<long long>(mBound.count()));
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        }
    }

    const std::chrono::seconds mBound;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::string mTest;
    std::chrono::steady_clock::time_point mDeadline;
    unsigned long mStarted = 0;
    bool mEnded = false;
    std::thread mThread;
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
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new HeldButtonsCheck);
    listeners.Append(new ExpectedDialogsEnd);
    // Seconds one test may run; far beyond the slowest test under the sanitizers on a busy
    // machine.
    const int bound = qEnvironmentVariableIntValue("TAVLIN_TEST_TIME_LIMIT");
    listeners.Append(new Watchdog(std::chrono::seconds(bound > 0 ? bound : 600)));
    UnexpectedDialogs guard;
    app.installEventFilter(&guard);
    return RUN_ALL_TESTS();
}
