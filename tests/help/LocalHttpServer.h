// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// A small HTTP server on 127.0.0.1 that the test runs on its own event loop. It records each
// request line and answers as the test chose.
class LocalHttpServer : public QObject {
public:
    enum Mode {
        Answer,  // the body with a Content-Length, then the connection closes
        Silent,  // reads the request and answers only when the test releases it
        Endless, // a body without end and without a length, sent as fast as the socket takes it
        EndlessChunked, // the same in 1 MiB chunks of a chunked transfer
    };

    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;
    ~LocalHttpServer() override
    {
        mStop = true;
        for (std::thread& t : mStreams)
            t.join();
    }

    LocalHttpServer()
    {
        mServer.listen(QHostAddress::LocalHost, 0);
        connect(&mServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = mServer.nextPendingConnection())
                accept(socket);
        });
    }

    bool isListening() const { return mServer.isListening(); }
    QUrl site() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(mServer.serverPort()));
    }
    void setMode(Mode mode) { mMode = mode; }
    void setBody(const QByteArray& body, int status = 200)
    {
        mBody = body;
        mStatus = status;
        mMode = Answer;
    }
    const QList<QByteArray>& requestLines() const { return mRequestLines; }
    // Answers every request held in Silent mode with the body.
    void releaseHeld(const QByteArray& body)
    {
        mBody = body;
        for (QTcpSocket* socket : std::exchange(mHeld, {})) {
            if (socket)
                answer(socket);
        }
    }
    // The next `times` requests (every one when negative) are answered with a redirect to
    // location, with a small body of their own; later ones as the mode says.
    void redirectTo(const QByteArray& location, int times = -1, int status = 302)
    {
        mLocation = location;
        mRedirectsLeft = times;
        mRedirectStatus = status;
    }
    // Body bytes handed to the sockets so far.
    qint64 bytesSent() const { return mBytesSent; }
    int openConnections() const { return mOpen; }
    int connectionCount() const { return mConnections; }

private:
    void accept(QTcpSocket* socket)
    {
        ++mOpen;
        ++mConnections;
        auto* request = new QByteArray();
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, request] {
            --mOpen;
            delete request;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
            request->append(socket->readAll());
            if (socket->property("answered").toBool() || !request->contains("\r\n\r\n"))
                return;
            socket->setProperty("answered", true);
            mRequestLines.append(request->left(request->indexOf("\r\n")));
            respond(socket);
        });
    }

    void respond(QTcpSocket* socket)
    {
        if (mRedirectsLeft != 0) {
            if (mRedirectsLeft > 0)
                --mRedirectsLeft;
            const QByteArray body = "Moved";
            socket->write("HTTP/1.1 " + QByteArray::number(mRedirectStatus) + " Moved\r\nLocation: "
                          + mLocation + "\r\nContent-Type: text/plain\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
                          + body);
            socket->disconnectFromHost();
            return;
        }
        switch (mMode) {
        case Silent:
            mHeld.append(socket);
            return;
        case Answer:
            answer(socket);
            return;
        case Endless:
        case EndlessChunked:
            stream(socket, mMode == EndlessChunked);
            return;
        }
    }

    // A thread of its own writes the body as fast as the socket takes it, whatever the test's
    // event loop does, until the client hangs up or kStreamLimit has gone out (a client that
    // never stops reading would otherwise fill the machine's memory).
    void stream(QTcpSocket* socket, bool chunked)
    {
        const int fd = ::dup(int(socket->socketDescriptor()));
        if (fd < 0)
            return;
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n";
        head += chunked ? "Transfer-Encoding: chunked\r\n\r\n" : "Connection: close\r\n\r\n";
        mStreams.emplace_back([this, fd, chunked, head] {
            const QByteArray body(kChunkBytes, 'x');
            const QByteArray chunk =
                chunked ? QByteArray::number(kChunkBytes, 16) + "\r\n" + body + "\r\n" : body;
            bool ok = sendAll(fd, head);
            while (ok && !mStop && mBytesSent < kStreamLimit) {
                ok = sendAll(fd, chunk);
                if (ok)
                    mBytesSent += kChunkBytes;
            }
            ::close(fd);
        });
    }

    bool sendAll(int fd, const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size() && !mStop) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 100) < 0 || (p.revents & (POLLERR | POLLHUP)))
                return false;
            if (!(p.revents & POLLOUT))
                continue;
            const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;
            if (n > 0)
                done += n;
        }
        return done == bytes.size();
    }

    void answer(QTcpSocket* socket)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(mStatus) + " Status\r\n";
        head += "Content-Type: text/xml\r\nContent-Length: " + QByteArray::number(mBody.size())
            + "\r\nConnection: close\r\n\r\n";
        socket->write(head + mBody);
        mBytesSent += mBody.size();
        socket->disconnectFromHost();
    }

    QTcpServer mServer;
    QList<QPointer<QTcpSocket>> mHeld;
    Mode mMode = Answer;
    QByteArray mBody;
    int mStatus = 200;
    QList<QByteArray> mRequestLines;
    static constexpr qint64 kChunkBytes = 1 << 20;
    static constexpr qint64 kStreamLimit = qint64(64) << 20;
    std::atomic<qint64> mBytesSent = 0;
    std::atomic<bool> mStop = false;
    std::vector<std::thread> mStreams;
    int mOpen = 0;
    int mConnections = 0;
    QByteArray mLocation;
    int mRedirectsLeft = 0;
    int mRedirectStatus = 302;
};
