// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <memory>

class QLockFile;

// One writer per file, across processes: a lock file in the user's private lock folder (the same
// for every Tavlin of the user, see LockFolder), named from the file's canonical path (nothing
// is left beside the file, and read-only folders work). A lock left behind by a process that
// has ended is taken over.
class FileLock {
public:
    enum Result {
        Locked,        // this object holds the lock
        HeldElsewhere, // a running process holds it
        Unavailable,   // no lock can be made (problem() says why): the file is not guarded
    };

    FileLock();
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock of the file (which need not exist yet), giving up one held before.
    Result lock(const QString& file);
    void unlock();
    bool isLocked() const;
    // The process that holds the lock after lock() answered HeldElsewhere; 0 when unknown.
    qint64 holderProcess() const { return mHolder; }
    // Why lock() answered Unavailable, for the user.
    QString problem() const { return mProblem; }

    // Where the lock of the file lives; empty when the lock folder cannot be used.
    static QString LockPathFor(const QString& file);

private:
    std::unique_ptr<QLockFile> mLock;
    qint64 mHolder = 0;
    QString mProblem;
};
