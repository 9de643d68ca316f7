// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentRead.h"

#include "framework/FileStamp.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>

struct DocumentRead::Job {
    std::shared_ptr<TavlinPortableFormat> document;
    QString path;
    // Taken before the worker opens the file.
    FileStamp stamp;
    std::atomic<qint64> read{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> cancel{false};
    // Written by the worker before it ends; read after it has been waited for.
    bool loaded = false;
};

DocumentRead::DocumentRead(std::shared_ptr<TavlinPortableFormat> document, const QString& path)
    : mJob(std::make_shared<Job>())
{
    mJob->document = std::move(document);
    mJob->path = path;
    mJob->stamp = FileStamp::Of(path);
    mJob->total = QFileInfo(path).size();
    // The caller's own watchers still hear of the load, on the worker.
    DocumentLoadControl& load = mJob->document->Load;
    Job* job = mJob.get();
    load.Progress = [job, outer = load.Progress](qint64 read, qint64 total) {
        job->read.store(read, std::memory_order_relaxed);
        job->total.store(total, std::memory_order_relaxed);
        if (outer)
            outer(read, total);
    };
    load.Cancelled = [job, outer = load.Cancelled] {
        return job->cancel.load(std::memory_order_relaxed) || (outer && outer());
    };
    std::shared_ptr<Job> shared = mJob;
    mThread = QThread::create(
        [shared] { shared->loaded = shared->document->initWithFile(shared->path); });
    mThread->start();
}

DocumentRead::~DocumentRead()
{
    if (mThread) {
        Cancel();
        End();
    }
}

const QString& DocumentRead::Path() const
{
    return mJob->path;
}

bool DocumentRead::StillCurrent() const
{
    return mJob->stamp.SameFileAs(FileStamp::Of(mJob->path));
}

void DocumentRead::Cancel()
{
    mJob->cancel = true;
    // Also wakes whatever the load's watchers wait for.
    if (mThread)
        mThread->requestInterruption();
}

bool DocumentRead::Cancelled() const
{
    return mJob->cancel.load();
}

qint64 DocumentRead::BytesRead() const
{
    return mJob->read.load(std::memory_order_relaxed);
}

qint64 DocumentRead::FileSize() const
{
    return mJob->total.load(std::memory_order_relaxed);
}

bool DocumentRead::End()
{
    if (mThread) {
        mThread->wait();
        delete mThread;
        mThread = nullptr;
        // The watchers point into the job, which may end before the document.
        mJob->document->Load.Progress = nullptr;
        mJob->document->Load.Cancelled = nullptr;
    }
    return mJob->loaded && !mJob->cancel.load();
}

std::shared_ptr<TavlinPortableFormat> DocumentRead::Document() const
{
    return mJob->document;
}
