// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <ostream>
#include <thread>
#include <QTest>

// GoogleTest prints Qt strings readably.
inline std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << s.toStdString();
}
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}
inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << '"' << b.toStdString() << '"';
}
inline void PrintTo(const QColor& c, std::ostream* os)
{
    *os << "rgba(" << c.red() << ", " << c.green() << ", " << c.blue() << ", " << c.alpha() << ')';
}
inline void PrintTo(const QDate& d, std::ostream* os)
{
    *os << (d.isValid() ? d.toString(Qt::ISODate).toStdString() : std::string("invalid date"));
}

namespace TestKit {
// Runs the event loop until the condition holds or the time is up; returns whether it held.
// QTRY_VERIFY cannot record a failure inside a GoogleTest body (it only returns), so write
// ASSERT_TRUE(TestKit::waitUntil([&] { return ...; })) instead.
template <typename Condition>
bool waitUntil(Condition condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

// A double click as the window system delivers it: QTest's own ends without the last release,
// which leaves the button held for every later QTest mouse event in the program.
inline void doubleClick(QWidget* widget, Qt::MouseButton button, QPoint pos)
{
    QTest::mouseDClick(widget, button, {}, pos);
    QTest::mouseRelease(widget, button, {}, pos);
}

// While one lives, the test expects question and message windows: a message box, or a dialog
// that holds the whole program until it is answered. Any other that shows fails the running test
// and is closed unanswered (test_main installs that guard), so that a question nobody answers
// fails at once instead of waiting forever. A WhenShown, which answers windows, holds one.
class ExpectsDialogs {
public:
    ExpectsDialogs();
    ~ExpectsDialogs();
    ExpectsDialogs(const ExpectsDialogs&) = delete;
    ExpectsDialogs& operator=(const ExpectsDialogs&) = delete;
    // The next such window of the running test is expected, for a helper that answers it once
    // it shows; one the test does not show by its end is forgotten.
    static void ExpectOne();
    static void ForgetExpectedOnes();
    // Whether the guard counts the window as a question or message window.
    static bool IsGuarded(const QWidget* window);
    // Whether a window that shows now is expected (it uses up one ExpectOne).
    static bool TakeExpected();
};

// While it lives, calls `shown` with every window (dialog, message box, popup menu, tool
// window) that shows, once the event loop has turned after the show: a modal dialog's own
// loop runs by then, so the call may answer it. Windows already shown when it is made are
// not called with.
class WhenShown : public QObject {
public:
    explicit WhenShown(std::function<void(QWidget*)> shown);
    ~WhenShown() override;
    WhenShown(const WhenShown&) = delete;
    WhenShown& operator=(const WhenShown&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(QWidget*)> mShown;
    ExpectsDialogs mExpects;
};

// Whole file as bytes; empty when missing.
QByteArray readBytes(const QString& path);
// Writes bytes, creating the file; returns false on failure.
bool writeBytes(const QString& path, const QByteArray& bytes);
// How another program changes a file after Tavlin read it.
enum class OutsideChange { None, RenameReplace, SameSizeRewrite, Append, Delete };
// Changes the file as another program would: replaced by a rename with bytes; rewritten in
// place with bytes cut or padded with blanks to the file's size, its modification time then
// set back; bytes appended; or deleted. False when that failed.
bool changeFile(const QString& path, OutsideChange change, const QByteArray& bytes);
// Whether the file system under the folder keeps extended attributes (the Mac type and creator
// codes); the probe file it writes there is removed again.
bool keepsExtendedAttributes(const QString& folder);

// While it lives, the program's clock stands still at the given moment.
class FixedClock {
public:
    explicit FixedClock(const QDateTime& now);
    ~FixedClock();
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};

// While it lives, file stamps take the file system's times as too coarse to tell a rewrite.
class CoarseFileTimes {
public:
    CoarseFileTimes();
    ~CoarseFileTimes();
    CoarseFileTimes(const CoarseFileTimes&) = delete;
    CoarseFileTimes& operator=(const CoarseFileTimes&) = delete;
};

// A named pipe whose writer waits on a thread for a reader and then writes the bytes. A test
// that never reads it lets the writer go when the feeder ends.
class FifoFeeder {
public:
    FifoFeeder(const QString& path, const QByteArray& bytes);
    ~FifoFeeder();
    FifoFeeder(const FifoFeeder&) = delete;
    FifoFeeder& operator=(const FifoFeeder&) = delete;
    bool isValid() const { return mValid; }

private:
    int mPipe = -1;
    bool mValid = false;
    std::thread mWriter;
};

// Everything written to standard error (the file descriptor) while the object lives.
class CapturedStderr {
public:
    CapturedStderr();
    ~CapturedStderr();
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;
    // Stops capturing and gives what was written.
    QString text();

private:
    void restore();
    int mSaved = -1;
    std::FILE* mFile = nullptr;
};

// File permissions bind this thread while the object lives, also when the tests run as root
// (whose file system identity it moves to an ordinary user). Files and folders the thread
// still needs must be open to everyone.
class WithoutRootAccess {
public:
    WithoutRootAccess();
    ~WithoutRootAccess();
    WithoutRootAccess(const WithoutRootAccess&) = delete;
    WithoutRootAccess& operator=(const WithoutRootAccess&) = delete;

private:
    bool mSwitched = false;
};
}
