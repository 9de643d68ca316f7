// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestKit.h"

#include "framework/FileKit.h"
#include "framework/FileStamp.h"
#include "framework/Platform.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestKit {
namespace {
// Counts the living ExpectsDialogs objects. While it is above zero, every guarded window is
// expected and no one-shot allowance is used up.
int gDialogsExpected = 0;
// One-shot allowances added by ExpectOne. Each is used up by one TakeExpected call made while no
// ExpectsDialogs lives. ForgetExpectedOnes drops them all at a test's end.
int gExpectedOnes = 0;
}

ExpectsDialogs::ExpectsDialogs()
{
    ++gDialogsExpected;
}

ExpectsDialogs::~ExpectsDialogs()
{
    --gDialogsExpected;
}

void ExpectsDialogs::ExpectOne()
{
    ++gExpectedOnes;
}

void ExpectsDialogs::ForgetExpectedOnes()
{
    gExpectedOnes = 0;
}

// A living ExpectsDialogs wins and uses nothing up. For example, with none alive after two
// ExpectOne calls, the first two windows return true and the third returns false.
bool ExpectsDialogs::TakeExpected()
{
    if (gDialogsExpected > 0)
        return true;
    if (gExpectedOnes == 0)
        return false;
    --gExpectedOnes;
    return true;
}

// Null and non-window widgets never count. A message box counts whatever its modality. Another
// dialog counts only when it is application modal, so window-modal and modeless dialogs pass
// unguarded.
bool ExpectsDialogs::IsGuarded(const QWidget* window)
{
    if (!window || !window->isWindow())
        return false;
    if (qobject_cast<const QMessageBox*>(window))
        return true;
    return qobject_cast<const QDialog*>(window) && window->windowModality() == Qt::ApplicationModal;
}

WhenShown::WhenShown(std::function<void(QWidget*)> shown) : mShown(std::move(shown))
{
    // The filter sits on the application, so it sees the Show events of every object in the
    // program. An application object must already exist.
    QCoreApplication::instance()->installEventFilter(this);
}

WhenShown::~WhenShown()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool WhenShown::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        // A QPointer, so a window deleted before the queued call runs reads as null and is
        // skipped.
        QPointer<QWidget> window = static_cast<QWidget*>(watched);
        if (window->isWindow()) {
            // Queued: the show (and a dialog's exec) goes on first.
            QTimer::singleShot(0, this, [this, window] {
                // The window may have been hidden or closed between the show and the queued call.
                if (window && window->isVisible())
                    mShown(window);
            });
        }
    }
    // The event always goes on unchanged; the filter only watches.
    return QObject::eventFilter(watched, event);
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

bool changeFile(const QString& path, OutsideChange change, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    switch (change) {
    case OutsideChange::None:
        return true;
    case OutsideChange::RenameReplace: {
        // The bytes go to a sibling file that is then renamed over the path. The path gets a new
        // file, while anyone holding the old one open keeps its contents.
        const QString written = path + QStringLiteral(".other");
        return writeBytes(written, bytes)
            && ::rename(QFile::encodeName(written).constData(), name.constData()) == 0;
    }
    case OutsideChange::SameSizeRewrite: {
        struct stat before {};
        if (::stat(name.constData(), &before) != 0)
            return false;
        // Truncating leftJustified keeps the size. A 10-byte file given "abc" gets "abc" and 7
        // blanks; 12 bytes are cut to 10.
        const QByteArray same = bytes.leftJustified(qsizetype(before.st_size), ' ', true);
        const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        // The write goes at offset 0 without O_TRUNC, so the file's size never changes.
        const bool written =
            ::pwrite(fd, same.constData(), size_t(same.size()), 0) == ssize_t(same.size());
        // The times read before the write are put back after it, since the write itself moved the
        // modification time.
        const timespec times[2] = {before.st_atim, before.st_mtim};
        const bool timed = ::futimens(fd, times) == 0;
        // close comes first in the expression, so the descriptor is closed even when the write or
        // the time reset failed.
        return ::close(fd) == 0 && written && timed;
    }
    case OutsideChange::Append: {
        QFile file(path);
        return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
    }
    case OutsideChange::Delete:
        return QFile::remove(path);
    }
    return false;
}

bool keepsExtendedAttributes(const QString& folder)
{
    const QString probe = QDir(folder).filePath(QStringLiteral(".xattr-probe"));
    if (!writeBytes(probe, "x"))
        return false;
    FileKit::SetMacCodes(probe, QStringLiteral("TEST"), QString());
    // False also when the probe could not be written.
    const bool kept = FileKit::MacType(probe) == QStringLiteral("TEST");
    QFile::remove(probe);
    return kept;
}

FixedClock::FixedClock(const QDateTime& now)
{
    Platform::SetClock([now] { return now; });
}

FixedClock::~FixedClock()
{
    Platform::SetClock({});
}

CoarseFileTimes::CoarseFileTimes()
{
    FileStamp::SetCoarseTimesForTests(true);
}

CoarseFileTimes::~CoarseFileTimes()
{
    FileStamp::SetCoarseTimesForTests(false);
}

FifoFeeder::FifoFeeder(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    // The mode given to mkfifo is cut by the umask; the chmod that follows is not.
    if (::mkfifo(name.constData(), 0600) != 0 || ::chmod(name.constData(), 0666) != 0)
        return;
    // Kept to reach the pipe itself later, also when something has taken its name.
    mPipe = ::open(name.constData(), O_PATH | O_CLOEXEC);
    mValid = mPipe >= 0;
    if (!mValid)
        return;
    // The thread captures name and bytes by value, so it uses none of the feeder's members. Its
    // open blocks until a reader opens the pipe.
    mWriter = std::thread([name, bytes] {
        // A reader that leaves early must not end the whole test program.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        // With SIGPIPE blocked, a write after the reader left fails, and the loop stops on n <= 0.
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::close(fd);
    });
}

FifoFeeder::~FifoFeeder()
{
    // Not joinable when construction failed before the thread started.
    if (!mWriter.joinable())
        return;
    // Opening the reading end lets a writer still waiting for a reader go on; the pipe takes
    // the little it writes.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(mPipe);
    // The O_PATH descriptor reached through /proc reaches the pipe even if its name was moved.
    // O_NONBLOCK keeps this open from waiting for a writer.
    const int fd = ::open(self.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The join comes before closing the read end. Closed earlier, a writer not yet past its open
    // would block there again.
    mWriter.join();
    if (fd >= 0)
        ::close(fd);
    ::close(mPipe);
}

CapturedStderr::CapturedStderr()
{
    // Flushed first, so text buffered before the capture goes to the real standard error.
    std::fflush(stderr);
    mFile = std::tmpfile();
    if (!mFile)
        return;
    // The original descriptor is kept here. After the dup2, anything writing to descriptor 2 lands
    // in the temporary file. If tmpfile failed, nothing is captured.
    mSaved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(mFile), STDERR_FILENO);
}

CapturedStderr::~CapturedStderr()
{
    restore();
    if (mFile)
        std::fclose(mFile);
}

void CapturedStderr::restore()
{
    // mSaved of -1 means not capturing, so the restore happens once even though text() and the
    // destructor both call it.
    if (mSaved < 0)
        return;
    std::fflush(stderr);
    ::dup2(mSaved, STDERR_FILENO);
    ::close(mSaved);
    mSaved = -1;
}

QString CapturedStderr::text()
{
    restore();
    if (!mFile)
        return QString();
    QByteArray bytes;
    // The read starts from the beginning. A second text() call reads the same whole file again.
    std::rewind(mFile);
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, mFile)) > 0)
        bytes.append(buffer, qsizetype(n));
    return QString::fromUtf8(bytes);
}

WithoutRootAccess::WithoutRootAccess()
{
    // An effective user other than root changes nothing.
    if (::geteuid() != 0)
        return;
    // The file system identity is per thread, and leaving 0 drops the capabilities that let
    // root read and write anything.
    ::setfsuid(65534);
    mSwitched = true;
}

WithoutRootAccess::~WithoutRootAccess()
{
    if (mSwitched)
        ::setfsuid(0);
}
}
