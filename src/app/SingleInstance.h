#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

// One running Tavlin per user: the first launch becomes the running instance and listens on a
// local socket in the user's runtime folder; a later launch hands its files (none: the default
// document) to it and ends, so no document ever has two writers in two processes.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum Role {
        Running,    // this process is the running instance
        HandedOver, // the running instance took the files; this process ends
        Alone,      // neither could be arranged: this process runs on its own
    };

    SingleInstance();
    ~SingleInstance() override;

    // Becomes the running instance, or hands the files to the one that runs.
    Role Start(const QStringList& files);

    // Raised in the running instance for every later launch, with that launch's files.
    std::function<void(const QStringList& files)> FilesArrived;

    // The socket and the lock that make the running instance, in the runtime folder.
    static QString ServerName();
    static QString LockPath();

private:
    bool handOver(const QStringList& files);
    void onConnection();

    std::unique_ptr<QLockFile> mLock;
    QLocalServer* mServer = nullptr;
};
