// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentOpening.h"

#include "OpenProgressWindow.h"

#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <atomic>

struct DocumentOpening::Job {
    std::shared_ptr<TavlinPortableFormat> document;
    QString path;
    std::atomic<qint64> read{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> cancel{false};
    // Written by the worker before it ends; read after it has been waited for.
    bool loaded = false;
};

DocumentOpening::DocumentOpening(QWidget* window, std::shared_ptr<TavlinPortableFormat> document,
                                 const QString& path, int progressDelay)
    : QObject(window), mWindow(window), mJob(std::make_shared<Job>())
{
    mJob->document = std::move(document);
    mJob->path = path;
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

    mProgressDelay = new QTimer(this);
    mProgressDelay->setSingleShot(true);
    mProgressDelay->setInterval(std::max(progressDelay, 0));
    connect(mProgressDelay, &QTimer::timeout, this, &DocumentOpening::showProgress);
    mProgressTick = new QTimer(this);
    mProgressTick->setInterval(100);
    connect(mProgressTick, &QTimer::timeout, this, &DocumentOpening::updateProgress);
}

DocumentOpening::~DocumentOpening()
{
    if (mThread) {
        Cancel();
        mThread->wait();
        delete mThread;
        mThread = nullptr;
        mJob->document->Load.Progress = nullptr;
        mJob->document->Load.Cancelled = nullptr;
    }
    delete mProgress;
}

void DocumentOpening::Start()
{
    std::shared_ptr<Job> job = mJob;
    mThread = QThread::create([job] { job->loaded = job->document->initWithFile(job->path); });
    // Emitted on the worker; heard here, on the window's thread, once it has ended.
    connect(mThread, &QThread::finished, this, &DocumentOpening::workerEnded, Qt::QueuedConnection);
    mThread->start();
    mProgressDelay->start();
}

void DocumentOpening::Cancel()
{
    mJob->cancel = true;
    // Also wakes whatever the load's watchers wait for.
    if (mThread)
        mThread->requestInterruption();
}

bool DocumentOpening::Cancelled() const
{
    return mJob->cancel.load();
}

std::shared_ptr<TavlinPortableFormat> DocumentOpening::Document() const
{
    return mFinished ? mJob->document : nullptr;
}

void DocumentOpening::showProgress()
{
    if (mFinished || mProgress)
        return;
    QString name = QFileInfo(mJob->path).fileName();
    mProgress = new OpenProgressWindow(mWindow, name);
    connect(mProgress, &QDialog::rejected, this, [this] {
        Cancel();
        emit CancelRequested();
    });
    updateProgress();
    // Shown without waiting for the window manager (no nested event loop, in which the read
    // could end or the window close): a dialog centres itself over its parent.
    mProgress->show();
    mProgressTick->start();
}

void DocumentOpening::updateProgress()
{
    if (mProgress)
        mProgress->setProgress(mJob->read.load(std::memory_order_relaxed),
                               mJob->total.load(std::memory_order_relaxed));
}

void DocumentOpening::workerEnded()
{
    if (!mThread)
        return;
    mThread->wait();
    delete mThread;
    mThread = nullptr;
    mFinished = true;
    mProgressDelay->stop();
    mProgressTick->stop();
    if (mProgress) {
        // Closed without being rejected: that would count as a cancel.
        mProgress->disconnect(this);
        mProgress->hide();
        mProgress->deleteLater();
        mProgress = nullptr;
    }
    // The load's watchers point into this job and end with it.
    mJob->document->Load.Progress = nullptr;
    mJob->document->Load.Cancelled = nullptr;
    emit Finished(mJob->loaded && !mJob->cancel.load());
}
