// SPDX-License-Identifier: GPL-3.0-or-later
#include "SaveOnClose.h"

#include "document/InterruptedSaves.h"
#include "document/MorvantaKit.h"
#include "document/TavlinPortableFormat.h"
#include "framework/DateKit.h"
#include "framework/DialogPlace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <new>

struct SaveOnClose::Job {
    QString path;
    // Over the document's own file only while that is unchanged on disk.
    bool checked = false;
    // Read by the worker only; nothing changes it until the worker has finished.
    std::shared_ptr<const TavlinPortableFormat> document;
    std::function<void(const QByteArray&)> starting;
    // Set by the worker; read once it has finished.
    qsizetype size = -1;
    // Another program changed the file, which was left as it is.
    bool changedOnDisk = false;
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
    if (dropQuestion())
        return false;
    setState(State::EditingEnded);
    // While the event loop runs, the file is written on a worker thread and the window goes on
    // painting; the close completes once the write has finished.
    if (canWriteInBackground()) {
        startBackgroundWrite(document, document->getFile(), true);
        return false;
    }
    setState(State::Writing);
    bool changedOnDisk = false;
    const qsizetype size = document->writeOverUnchangedFile(changedOnDisk);
    if (size >= 0) {
        document->documentWritten(size);
        setState(State::Written);
        return true;
    }
    if (changedOnDisk)
        return writeChangedDocument(document);
    return !failed(*document);
}

void SaveOnClose::startBackgroundWrite(const std::shared_ptr<TavlinPortableFormat>& document,
                                       const QString& path, bool checked)
{
    auto job = std::make_shared<Job>();
    job->path = path;
    job->checked = checked;
    // The worker makes the bytes from the records as they stand and writes them as they are
    // made: the window goes on painting from the first moment.
    job->document = document;
    job->starting = BackgroundWriteStarting;
    mJob = job;
    mDocument = document;
    mThread = QThread::create([job] {
        if (job->starting)
            job->starting(job->document->documentBytes());
        job->size = job->checked ? job->document->writeOverUnchangedFile(job->changedOnDisk)
                                 : job->document->writeToFile(job->path);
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
        if (job->path == document->getFile())
            document->documentWritten(job->size);
        setState(State::Written);
        return true;
    }
    if (job->changedOnDisk)
        return writeChangedDocument(document);
    return !failed(*document);
}

void SaveOnClose::backgroundWriteFinished()
{
    if (takeBackgroundWrite())
        emit closeReady();
}

bool SaveOnClose::CloseWhileWriting()
{
    if (canWriteInBackground() || dropQuestion())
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

bool SaveOnClose::dropQuestion()
{
    // A close asked for while the user is asked about the changed file comes from the program
    // (a signal, the end of the session): the copy is written, and the window closes then.
    if (!mQuestion)
        return false;
    mQuestion->reject();
    return true;
}

bool SaveOnClose::failed(TavlinPortableFormat& document)
{
    // The old file is untouched and the edits exist only here.
    if (!unattended()) {
        setState(State::Failed);
        // The user is told and the window stays open, so that they can free some space or put
        // the permissions right and close it again.
        const QPointer<SaveOnClose> self = this;
        QPointer<QMessageBox> box = newMessage(SaveFailedText(document.getDisplayName()));
        box->setStandardButtons(QMessageBox::Ok);
        DialogPlace::ExecOver(box, mWindow, [this] { return !unattended(); });
        delete box;
        // A quit meanwhile closed the window (which may have taken this along): nothing more.
        if (!self || mState != State::Failed)
            return true;
        if (!unattended()) {
            setState(State::Open);
            return true;
        }
    }
    // Nobody is there to answer: the edits go to a recovery copy, and the window closes.
    writeRecoveryCopy(document);
    setState(State::Recovered);
    return false;
}

bool SaveOnClose::writeChangedDocument(const std::shared_ptr<TavlinPortableFormat>& document)
{
    const QString file = document->getFile();
    const QString copy = ConflictCopyPath(file, DateKit::Today());
    // With nobody to answer, both versions are kept.
    const QPointer<SaveOnClose> self = this;
    const bool replace = !unattended() && askReplace(*document, copy);
    if (!self)
        return false;
    // The program may have begun to end while the question stood.
    const bool attended = !unattended();
    const QString target = replace ? file : copy;
    if (canWriteInBackground()) {
        startBackgroundWrite(document, target, false);
        return false;
    }
    setState(State::Writing);
    const qsizetype size = document->writeToFile(target);
    if (size < 0)
        return !failed(*document);
    if (replace)
        document->documentWritten(size);
    if (attended) {
        setState(State::Written);
        return true;
    }
    std::fprintf(stderr,
                 "Tavlin: the file %s was changed by another program since it was read; it was "
                 "left as it is, and this window's document was written to %s.\n",
                 QDir::toNativeSeparators(file).toLocal8Bit().constData(),
                 QDir::toNativeSeparators(copy).toLocal8Bit().constData());
    std::fflush(stderr);
    setState(State::Recovered);
    return true;
}

bool SaveOnClose::askReplace(const TavlinPortableFormat& document, const QString& copy)
{
    mQuestion =
        newMessage(ChangedOnDiskText(document.getDisplayName(), QFileInfo(copy).fileName()));
    QPushButton* replace =
        mQuestion->addButton(QStringLiteral("Replace"), QMessageBox::DestructiveRole);
    // The choice that loses nothing is the one taken by Return and Escape.
    QPushButton* keep =
        mQuestion->addButton(QStringLiteral("Save a Copy"), QMessageBox::AcceptRole);
    mQuestion->setDefaultButton(keep);
    mQuestion->setEscapeButton(keep);
    const QPointer<SaveOnClose> self = this;
    const QPointer<QMessageBox> box = mQuestion;
    DialogPlace::ExecOver(box, mWindow, [this] { return !unattended(); });
    if (!self) {
        delete box;
        return false;
    }
    const bool replaced = box && box->clickedButton() == replace && !unattended();
    delete box;
    mQuestion = nullptr;
    return replaced;
}

QMessageBox* SaveOnClose::newMessage(const QString& text) const
{
    // Not on the stack: a quit (a termination signal, the end of the session) may close and
    // delete the window while it is up, and the window takes its children along.
    auto* box = new QMessageBox(mWindow);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    return box;
}

QString SaveOnClose::ConflictCopyPath(const QString& file, const QDate& day)
{
    const QFileInfo info(file);
    const QDir folder = info.absoluteDir();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString name =
        info.completeBaseName() + QStringLiteral(" (conflict ") + day.toString(Qt::ISODate);
    QString copy = folder.filePath(name + QLatin1Char(')') + suffix);
    for (int n = 2; QFileInfo::exists(copy) || QFileInfo(copy).isSymLink(); ++n)
        copy = folder.filePath(QStringLiteral("%1 %2)%3").arg(name).arg(n).arg(suffix));
    return copy;
}

QString SaveOnClose::ChangedOnDiskText(const QString& displayName, const QString& copyName)
{
    return QStringLiteral("Another program changed, replaced or removed the file of the document "
                          "\u201C%1\u201D after Tavlin read it.\n\nReplace that file with this "
                          "window's document, or save this window's document beside it as "
                          "\u201C%2\u201D and leave the other file as it is?")
        .arg(displayName, copyName);
}

namespace {

// Whether the file already holds what the user has in the document, so that nothing is lost
// with it (a document is written whole at every close, and keeps no record of changes). The
// file is read afresh and both are compared as this program writes them, so that a file another
// program wrote compares by its records, not by its form; the window's place, which the close
// has just stored, is no edit of the user's.
bool fileHoldsDocument(const TavlinPortableFormat& document)
{
    try {
        TavlinPortableFormat onDisk;
        if (!onDisk.initWithFile(document.getFile()))
            return false;
        const QString place = QStringLiteral("BasicListWindow");
        if (document.AttributeFound(place))
            onDisk.SetValue(place, document.GetValue(place, QString()));
        const QByteArray bytes = document.documentBytes();
        return !bytes.isEmpty() && onDisk.documentBytes() == bytes;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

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
        if (document.writeToFile(copy) < 0)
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
                     "%s.\n",
                     shown.constData(), QDir::toNativeSeparators(folder).toLocal8Bit().constData(),
                     fileHoldsDocument(document)
                         ? "nothing is lost: its file already holds it as it was"
                         : "its changes are lost");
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
