// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;

// One running Tavlin per user: the first launch becomes the running instance and listens on a
// local socket in the user's lock folder (the same for every Tavlin of the user); a later
// launch hands its files (none: the default document) to it and ends, so no document ever has
// two writers in two processes. While the running instance lives, a launch waits for its
// answer, and only once it has ended does the launch run on its own; when it does not answer
// for a while (stopped, hung), a window lets the user wait on or cancel the launch.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum Role {
        Running,    // this process is the running instance
        HandedOver, // the running instance opened the files; this process ends
        Alone,      // no lock folder: this process runs on its own
        Cancelled,  // the running instance did not answer and the user gave up: this one ends
    };

    SingleInstance();
    ~SingleInstance() override;

    // Becomes the running instance, or hands the files to the one that runs. With the lock
    // LockIfFree took, it only listens.
    Role Start(const QStringList& files, std::unique_ptr<QLockFile> taken = nullptr);
    // Also before the application object exists: the running instance's lock when no Tavlin
    // runs, so that this launch knows early that it will run; null when another Tavlin holds it
    // or there is no lock folder.
    static std::unique_ptr<QLockFile> LockIfFree();

    // Raised in the running instance for every later launch, with that launch's files; true
    // once they are open (or the user was told why not), false to refuse them (quitting).
    std::function<bool(const QStringList& files)> FilesArrived;

    // The socket and the lock that make the running instance; empty without a lock folder.
    static QString ServerName();
    static QString LockPath();

    // How long a launch waits for an answer before it asks whether to wait on (and again after
    // each Wait).
    void setAnswerWait(int ms) { mAnswerWaitMs = ms; }
    static QString NotAnsweringText(qint64 process);

private:
    static std::unique_ptr<QLockFile> instanceLock();
    Role handOver(QLockFile& lock, const QStringList& files);
    bool listen();
    void onConnection();

    std::unique_ptr<QLockFile> mLock;
    QLocalServer* mServer = nullptr;
    int mAnswerWaitMs = 5000;
};
