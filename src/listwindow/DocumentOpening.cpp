// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentOpening.h"

#include "OpenProgressWindow.h"

#include <QFileInfo>
#include <QThread>
#include <QTimer>

DocumentOpening::DocumentOpening(QWidget* window, std::shared_ptr<TavlinPortableFormat> document,
                                 const QString& path, int progressDelay)
    : DocumentOpening(window, std::make_unique<DocumentRead>(std::move(document), path),
                      progressDelay)
{
}

DocumentOpening::DocumentOpening(QWidget* window, std::unique_ptr<DocumentRead> read,
                                 int progressDelay)
    : QObject(window), mWindow(window), mRead(std::move(read))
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
