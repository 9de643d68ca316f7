// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentOpening.h"

#include "OpenProgressWindow.h"

#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <atomic>

DocumentOpening::DocumentOpening(QWidget* window, std::shared_ptr<TavlinPortableFormat> document,
                                 const QString& path, int progressDelay)
    : DocumentOpening(window, std::make_unique<DocumentRead>(std::move(document), path),
                      progressDelay)
{
    // Read after the window claimed the file: nothing to compare.
    mCompareAfterRead = false;
}

DocumentOpening::DocumentOpening(QWidget* window, std::unique_ptr<DocumentRead> read,
                                 int progressDelay)
    : QObject(window), mWindow(window), mRead(std::move(read)), mCompareAfterRead(true)
{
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
    // Cancels and waits for a worker still running.
    mRead.reset();
    if (mCompare) {
        mCompare->wait();
        delete mCompare;
    }
    delete mProgress;
}

void DocumentOpening::Start()
{
    QThread* thread = mRead->Thread();
    // Emitted on the worker; heard here, on the window's thread, once it has ended.
    connect(thread, &QThread::finished, this, &DocumentOpening::workerEnded, Qt::QueuedConnection);
    // A read begun earlier may be over already; hearing it twice does no harm.
    if (thread->isFinished())
        QMetaObject::invokeMethod(this, &DocumentOpening::workerEnded, Qt::QueuedConnection);
    mProgressDelay->start();
}

void DocumentOpening::Cancel()
{
    mRead->Cancel();
}

bool DocumentOpening::Cancelled() const
{
    return mRead->Cancelled();
}

std::shared_ptr<TavlinPortableFormat> DocumentOpening::Document() const
{
    return mFinished ? mRead->Document() : nullptr;
}

void DocumentOpening::showProgress()
{
    if (mFinished || mProgress)
        return;
    QString name = QFileInfo(mRead->Path()).fileName();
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
        mProgress->setProgress(mRead->BytesRead(), mRead->FileSize());
}

void DocumentOpening::workerEnded()
{
    if (mFinished || !mRead->Thread())
        return;
    const bool loaded = mRead->End();
    if (!mCompareAfterRead || !loaded) {
        finish(loaded);
        return;
    }
    // Where the times cannot tell, the whole file is read again: never on the window's thread,
    // which goes on painting (the progress window stays) however large the file.
    const std::shared_ptr<const TavlinPortableFormat> document = mRead->Document();
    const auto changed = std::make_shared<std::atomic<bool>>(false);
    mCompare =
        QThread::create([document, changed] { changed->store(!document->fileUnchangedOnDisk()); });
    connect(
        mCompare, &QThread::finished, this,
        [this, changed] {
            mFileChanged = changed->load();
            finish(true);
        },
        Qt::QueuedConnection);
    mCompare->start();
}

void DocumentOpening::finish(bool loaded)
{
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
    emit Finished(loaded);
}
