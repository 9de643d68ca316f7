#include "TestKit.h"
#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestKit {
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

FifoFeeder::FifoFeeder(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkfifo(name.constData(), 0600) != 0 || ::chmod(name.constData(), 0666) != 0)
        return;
    // Kept to reach the pipe itself later, also when something has taken its name.
    mPipe = ::open(name.constData(), O_PATH | O_CLOEXEC);
    mValid = mPipe >= 0;
    if (!mValid)
        return;
    mWriter = std::thread([name, bytes] {
        // A reader that leaves early must not end the whole test program.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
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
    if (!mWriter.joinable())
        return;
    // Opening the reading end lets a writer still waiting for a reader go on; the pipe takes
    // the little it writes.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(mPipe);
    const int fd = ::open(self.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    mWriter.join();
    if (fd >= 0)
        ::close(fd);
    ::close(mPipe);
}

WithoutRootAccess::WithoutRootAccess()
{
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
