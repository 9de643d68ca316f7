#include "SingleInstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <unistd.h>

namespace {

// A request is a list of paths; nothing a real launch sends comes near this.
constexpr qint64 kMaxRequest = 1 << 20;
constexpr char kAnswer = 'K';

QString runtimeFile(const QString& suffix)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(QStringLiteral("tavlin-%1.%2").arg(::getuid()).arg(suffix));
}

}

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance()
{
    if (mServer)
        mServer->close();
}

QString SingleInstance::ServerName()
{
    return runtimeFile(QStringLiteral("socket"));
}

QString SingleInstance::LockPath()
{
    return runtimeFile(QStringLiteral("lock"));
}

SingleInstance::Role SingleInstance::Start(const QStringList& files)
{
    const QString lockPath = LockPath();
    if (lockPath.isEmpty())
        return Alone;
    auto lock = std::make_unique<QLockFile>(lockPath);
    lock->setStaleLockTime(0);
    // The running instance holds the lock for its whole life; one that ended without letting
    // go left a stale lock, which is taken over.
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError)
            return Alone;
        return handOver(files) ? HandedOver : Alone;
    }
    mLock = std::move(lock);
    mServer = new QLocalServer(this);
    // Only this user may hand files over.
    mServer->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by an instance that ended without closing it.
    QLocalServer::removeServer(ServerName());
    if (!mServer->listen(ServerName())) {
        delete mServer;
        mServer = nullptr;
        return Alone;
    }
    connect(mServer, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    return Running;
}

bool SingleInstance::handOver(const QStringList& files)
{
    // The running instance takes the lock a moment before it listens.
    QDeadlineTimer deadline(5000);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(ServerName());
        if (socket.waitForConnected(int(std::max<qint64>(deadline.remainingTime(), 1))))
            break;
        socket.abort();
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    QByteArray request;
    {
        QDataStream out(&request, QIODevice::WriteOnly);
        out << files;
    }
    QDataStream(&socket) << quint32(request.size());
    socket.write(request);
    if (!socket.waitForBytesWritten(5000))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1000))))
            return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kAnswer;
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
            socket->putChar(kAnswer);
            socket->flush();
            // Opened from the event loop: an open may ask or report with a dialog of its own.
            QTimer::singleShot(0, this, [this, files] {
                if (FilesArrived)
                    FilesArrived(files);
            });
        });
    }
}
