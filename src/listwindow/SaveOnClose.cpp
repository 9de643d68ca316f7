// SPDX-License-Identifier: GPL-3.0-or-later
#include "SaveOnClose.h"

#include "document/InterruptedSaves.h"
#include "document/MorvantaKit.h"
#include "document/TavlinPortableFormat.h"
#include "framework/DialogPlace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <new>

struct SaveOnClose::Job {
    QString path;
    // Read by the worker only; nothing changes it until the worker has finished.
    std::shared_ptr<const TavlinPortableFormat> document;
    std::function<void(const QByteArray&)> starting;
    // Set by the worker; read once it has finished.
    qsizetype size = -1;
};

SaveOnClose::SaveOnClose(QWidget* window) : QObject(window), mWindow(window) {}

SaveOnClose::~SaveOnClose()
{
    WaitForWrite();
}

void SaveOnClose::setState(State state)
{
    if (mState == state)
        return;
    mState = state;
    emit stateChanged(state);
}

void SaveOnClose::SetReason(Reason reason)
{
    if (mReason != Reason::Unattended)
        mReason = reason;
}

bool SaveOnClose::unattended() const
{
    return mReason == Reason::Unattended || QCoreApplication::closingDown();
}

bool SaveOnClose::canWriteInBackground() const
{
    // At the end of the program (the loop is over, a termination signal, the end of the
    // session) nothing would hear of the write's end.
    return QThread::currentThread()->loopLevel() > 0 && !QCoreApplication::closingDown()
        && mReason != Reason::Unattended;
}

bool SaveOnClose::Save(const std::shared_ptr<TavlinPortableFormat>& document)
{
    setState(State::EditingEnded);
    // While the event loop runs, the file is written on a worker thread and the window goes on
    // painting; the close completes once the write has finished.
    if (canWriteInBackground()) {
        startBackgroundWrite(document);
        return false;
    }
    setState(State::Writing);
    if (document->saveToFile()) {
        setState(State::Written);
        return true;
    }
    return !failed(*document);
}

void SaveOnClose::startBackgroundWrite(const std::shared_ptr<TavlinPortableFormat>& document)
{
    auto job = std::make_shared<Job>();
    job->path = document->getFile();
    // The worker makes the bytes from the records as they stand and writes them as they are
    // made: the window goes on painting from the first moment.
    job->document = document;
    job->starting = BackgroundWriteStarting;
    mJob = job;
    mDocument = document;
    mThread = QThread::create([job] {
        if (job->starting)
            job->starting(job->document->documentBytes());
        job->size = job->document->writeToFile(job->path);
    });
    // A finish heard of after the write was waited for in place belongs to no write any more.
    QThread* thread = mThread;
    connect(
        thread, &QThread::finished, this,
        [this, thread] {
            if (thread == mThread)
                backgroundWriteFinished();
        },
        Qt::QueuedConnection);
    // Nothing may change the records meanwhile: the changes would be lost with the window.
    setState(State::Writing);
    mThread->start();
}

bool SaveOnClose::takeBackgroundWrite()
{
    WaitForWrite();
    const std::shared_ptr<Job> job = std::move(mJob);
    job->document.reset();
    const std::shared_ptr<TavlinPortableFormat> document = std::move(mDocument);
    if (job->size >= 0) {
        document->documentWritten(job->size);
        setState(State::Written);
        return true;
    }
    return !failed(*document);
}

void SaveOnClose::backgroundWriteFinished()
{
    if (takeBackgroundWrite())
        emit closeReady();
}

bool SaveOnClose::CloseWhileWriting()
{
    if (canWriteInBackground())
        return false;
    return takeBackgroundWrite();
}

void SaveOnClose::EndWithRecoveryCopy(const std::shared_ptr<TavlinPortableFormat>& document)
{
    SetReason(Reason::Unattended);
    if (mThread) {
        // A failed write goes to a recovery copy.
        takeBackgroundWrite();
        return;
    }
    if (!document)
        return;
    try {
        writeRecoveryCopy(*document);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Tavlin: there was no memory left to write a recovery copy of %s.\n",
                     QDir::toNativeSeparators(document->getFile()).toLocal8Bit().constData());
    }
    setState(State::Recovered);
}

void SaveOnClose::MarkClosed()
{
    setState(State::Closed);
}

void SaveOnClose::WaitForWrite()
{
    if (!mThread)
        return;
    mThread->wait();
    delete mThread;
    mThread = nullptr;
}

bool SaveOnClose::failed(TavlinPortableFormat& document)
{
    // The old file is untouched and the edits exist only here.
    if (unattended()) {
        // Nobody is there to answer: the edits go to a recovery copy, and the window closes.
        writeRecoveryCopy(document);
        setState(State::Recovered);
        return false;
    }
    setState(State::Failed);
    // The user is told and the window stays open, so that they can free some space or put
    // the permissions right and close it again.
    QMessageBox box(mWindow);
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(SaveFailedText(document.getDisplayName()));
    box.setStandardButtons(QMessageBox::Ok);
    // Over the window while the user sees it, else (minimised, hidden) mid-screen.
    DialogPlace::PlaceOver(&box, mWindow);
    box.exec();
    setState(State::Open);
    return true;
}

QString SaveOnClose::writeRecoveryCopy(TavlinPortableFormat& document)
{
    const QString file = document.getFile();
    QString name = QFileInfo(file).completeBaseName();
    if (name.isEmpty())
        name = document.getDisplayName();
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString folder = MorvantaKit::DocumentsFolder();
    QString copy;
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
        copy = InterruptedSaves::RecoveryCopyPath(folder, name, QDateTime::currentDateTime());
        document.setFile(copy);
        const bool written = document.saveToFile();
        document.setFile(file);
        if (!written)
            copy.clear();
    }
    const QByteArray shown = QDir::toNativeSeparators(file).toLocal8Bit();
    if (!copy.isEmpty()) {
        std::fprintf(stderr,
                     "Tavlin: the document %s could not be saved; it was written to %s instead.\n",
                     shown.constData(), QDir::toNativeSeparators(copy).toLocal8Bit().constData());
    } else {
        std::fprintf(stderr,
                     "Tavlin: the document %s could not be saved, nor a recovery copy of it in %s; "
                     "its changes are lost.\n",
                     shown.constData(), QDir::toNativeSeparators(folder).toLocal8Bit().constData());
    }
    std::fflush(stderr);
    return copy;
}

QString SaveOnClose::SaveFailedText(const QString& displayName)
{
    return QStringLiteral("The document \u201C%1\u201D could not be saved. The file on disk "
                          "was left as it was, and the window stays open with your changes: "
                          "free some space or correct the permissions, then close it again.")
        .arg(displayName);
}
