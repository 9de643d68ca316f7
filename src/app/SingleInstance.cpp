// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include "framework/LockFolder.h"

#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <cstdio>
#include <optional>

namespace {

// A request is a list of paths; a command line never comes near this.
constexpr qint64 kMaxRequest = qint64(64) << 20;
// The answers: the files are open (or the user was told why not), or refused while quitting.
constexpr char kOpened = 'K';
constexpr char kRefused = 'Q';
// How often a waiting launch looks again whether the running instance still lives.
constexpr int kPollMs = 100;
// A refused launch asks again after this long, in case the quit was stopped (a document that
// could not be saved keeps its window open).
constexpr int kAskAgainMs = 1000;
// A launch says what it waits for once it has waited this long.
constexpr qint64 kQuietWaitMs = 3000;

QString lockFolderFile(const char* name)
{
    const QString folder = LockFolder::Get().path;
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(name);
}

}

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock: a launch that finds the lock free finds nobody to
    // hand over to either.
    if (mServer)
        mServer->close();
}

QString SingleInstance::ServerName()
{
    return lockFolderFile("instance.socket");
}

QString SingleInstance::LockPath()
{
    return lockFolderFile("instance.lock");
}

SingleInstance::Role SingleInstance::Start(const QStringList& files,
                                           std::unique_ptr<QLockFile> taken)
{
    const LockFolder::Place folder = LockFolder::Get();
    if (folder.path.isEmpty()) {
        std::fprintf(stderr, "Tavlin: %s; this copy of Tavlin runs on its own.\n",
                     folder.problem.toLocal8Bit().constData());
        return Alone;
    }
    if (!folder.notice.isEmpty()) {
        std::fprintf(stderr, "Tavlin: %s; Tavlin keeps its locks in %s instead.\n",
                     folder.notice.toLocal8Bit().constData(),
                     folder.path.toLocal8Bit().constData());
    }
    if (taken && taken->isLocked()) {
        mLock = std::move(taken);
    } else {
        auto lock = instanceLock();
        const Role role = handOver(*lock, files);
        if (role != Running)
            return role;
        mLock = std::move(lock);
    }
    if (!listen()) {
        // Held without a socket, the lock would keep every later launch waiting.
        mLock.reset();
        std::fprintf(stderr,
                     "Tavlin: the socket %s could not be made; this copy of Tavlin "
                     "runs on its own.\n",
                     ServerName().toLocal8Bit().constData());
        return Alone;
    }
    return Running;
}

std::unique_ptr<QLockFile> SingleInstance::instanceLock()
{
    auto lock = std::make_unique<QLockFile>(LockPath());
    // The running instance holds the lock for its whole life; only a lock whose process has
    // ended is stale, however old it is, and is taken over.
    lock->setStaleLockTime(0);
    return lock;
}

std::unique_ptr<QLockFile> SingleInstance::LockIfFree()
{
    if (LockFolder::Get().path.isEmpty())
        return nullptr;
    // A launch that finds it held before this one listens polls until it does.
    auto lock = instanceLock();
    return lock->tryLock(0) ? std::move(lock) : nullptr;
}

QString SingleInstance::NotAnsweringText(qint64 process)
{
    return QStringLiteral("The running Tavlin (process %1) does not answer. Wait for it, or "
                          "cancel this launch?")
        .arg(process);
}

SingleInstance::Role SingleInstance::handOver(QLockFile& lock, const QStringList& files)
{
    QByteArray request;
    {
        QDataStream out(&request, QIODevice::WriteOnly);
        out << files;
    }
    // A request that reached the running instance may have been handled unless it was
    // refused, and is then never sent again.
    enum class Step { Connect, Answer, AwaitEnd } step = Step::Connect;
    QLocalSocket socket;
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    bool refused = false;
    std::optional<Role> role;
    const auto holder = [&lock] {
        qint64 pid = 0;
        QString host;
        QString application;
        (void)lock.getLockInfo(&pid, &host, &application);
        return pid;
    };
    // One look at the running instance; gives how long to wait before the next.
    const auto look = [&]() -> int {
        if (lock.tryLock(0)) {
            role = Running;
            return 0;
        }
        if (lock.error() != QLockFile::LockFailedError) {
            std::fprintf(stderr,
                         "Tavlin: the lock %s could not be read; this copy of Tavlin "
                         "runs on its own.\n",
                         LockPath().toLocal8Bit().constData());
            role = Alone;
            return 0;
        }
        if (!told && waited.elapsed() >= kQuietWaitMs) {
            told = true;
            std::fprintf(stderr,
                         refused || step == Step::AwaitEnd
                             ? "Tavlin: waiting for the running Tavlin (process %lld) to quit.\n"
                             : "Tavlin: waiting for the running Tavlin (process %lld) to answer.\n",
                         static_cast<long long>(holder()));
            std::fflush(stderr);
        }
        switch (step) {
        case Step::Connect:
            socket.connectToServer(ServerName());
            if (socket.waitForConnected(kPollMs)) {
                QDataStream(&socket) << quint32(request.size());
                socket.write(request);
                step = Step::Answer;
                return 0;
            }
            // Not listening yet (it has just taken the lock) or any more (it ends).
            socket.abort();
            return kPollMs;
        case Step::Answer:
            if (socket.bytesToWrite() > 0)
                socket.waitForBytesWritten(kPollMs);
            else if (socket.bytesAvailable() < 1)
                socket.waitForReadyRead(kPollMs);
            if (socket.bytesAvailable() > 0) {
                char answer = 0;
                if (socket.getChar(&answer) && answer == kOpened) {
                    role = HandedOver;
                    return 0;
                }
                // Refused while it quits: this launch runs once it has ended.
                socket.abort();
                refused = true;
                step = Step::Connect;
                return kAskAgainMs;
            }
            // Closed unanswered: its event loop is over and the process ends.
            if (socket.state() == QLocalSocket::UnconnectedState)
                step = Step::AwaitEnd;
            return 0;
        case Step::AwaitEnd:
            return kPollMs;
        }
        return kPollMs;
    };

    // Without windows (no application object for them) the launch waits on.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        while (!role)
            QThread::msleep(quint64(look()));
        return *role;
    }
    QEventLoop loop;
    QTimer next;
    next.setSingleShot(true);
    connect(&next, &QTimer::timeout, &loop, [&] {
        const int delay = look();
        if (role)
            loop.quit();
        else
            next.start(delay);
    });
    // A launch from a desktop menu has no terminal to say that it waits: a window asks.
    QTimer ask;
    ask.setSingleShot(true);
    std::unique_ptr<QMessageBox> box;
    connect(&ask, &QTimer::timeout, &loop, [&] {
        box = std::make_unique<QMessageBox>();
        box->setIcon(QMessageBox::Warning);
        box->setWindowTitle(QStringLiteral("Tavlin"));
        box->setTextFormat(Qt::PlainText);
        box->setText(NotAnsweringText(holder()));
        QPushButton* wait = box->addButton(QStringLiteral("Wait"), QMessageBox::AcceptRole);
        box->addButton(QMessageBox::Cancel);
        box->setDefaultButton(wait);
        connect(box.get(), &QMessageBox::finished, &loop, [&, wait] {
            if (box->clickedButton() == wait) {
                ask.start(mAnswerWaitMs);
            } else {
                role = Cancelled;
                loop.quit();
            }
            box.release()->deleteLater();
        });
        box->open();
    });
    ask.start(mAnswerWaitMs);
    next.start(0);
    loop.exec();
    return *role;
}

bool SingleInstance::listen()
{
    mServer = new QLocalServer(this);
    // Only this user may hand files over.
    mServer->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by an instance that ended without closing it.
    QLocalServer::removeServer(ServerName());
    if (!mServer->listen(ServerName())) {
        delete mServer;
        mServer = nullptr;
        return false;
    }
    connect(mServer, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    return true;
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* socket = mServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->property("done").toBool())
                return;
            QDataStream in(socket);
            in.startTransaction();
            quint32 size = 0;
            in >> size;
            if (in.status() == QDataStream::Ok && qint64(size) > kMaxRequest) {
                socket->abort();
                return;
            }
            if (in.status() != QDataStream::Ok || socket->bytesAvailable() < qint64(size)) {
                in.rollbackTransaction();
                return;
            }
            const QByteArray request = socket->read(size);
            in.commitTransaction();
            QStringList files;
            QDataStream decoder(request);
            decoder >> files;
            socket->setProperty("done", true);
            // Opened from the event loop: an open may ask or report with a dialog of its own.
            // The launch hears only afterwards, so that it never ends before its files are open.
            QTimer::singleShot(0, this, [this, files, answerTo = QPointer<QLocalSocket>(socket)] {
                const bool opened = FilesArrived && FilesArrived(files);
                if (answerTo && answerTo->state() == QLocalSocket::ConnectedState) {
                    answerTo->putChar(opened ? kOpened : kRefused);
                    answerTo->flush();
                }
            });
        });
    }
}
