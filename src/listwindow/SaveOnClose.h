// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QByteArray;
class QDate;
class QMessageBox;
class QThread;
class QWidget;
class TavlinPortableFormat;

// Writes a main list window's document as the window closes: in place, or on a worker thread
// while the event loop runs. When the file cannot be written the user is told and the window
// stays open, or, with nobody there to answer, the document goes to a recovery copy. The
// window asks it at every close request and closes when it says so.
class SaveOnClose : public QObject {
    Q_OBJECT
public:
    // The states one close passes through, in this order.
    enum class State {
        // No close under way (again so after a failed write the user was told of).
        Open,
        // The window ended its edits and stored its view: the records stay as they are now.
        EditingEnded,
        // The worker makes the bytes from the records and writes them as they are made.
        Writing,
        // The file holds the document: the window closes.
        Written,
        // The file could not be written; the user is told and the window stays open.
        Failed,
        // Nobody to answer: the document went to a recovery copy (or, when that failed too,
        // its changes, if it had any, are lost, as standard error says); the window closes.
        Recovered,
        // The window has closed; nothing more is written.
        Closed,
    };
    Q_ENUM(State)

    // Why a close is asked for; it comes with the request (SetReason before it).
    enum class Reason {
        // The user closes the window or quits: a failed write is told and keeps the window.
        User,
        // The program ends with nobody there to answer (a termination signal, the end of the
        // session, no memory left); it stays so.
        Unattended,
    };
    Q_ENUM(Reason)

    // window: where the failure message stands; it owns this object.
    explicit SaveOnClose(QWidget* window);
    ~SaveOnClose() override;

    State state() const { return mState; }
    // True from the end of the edits until the window closes, or until a failed write was
    // told and the window stays: the window then reads nothing of its document (no reload, no
    // timer, no input), since a worker may be writing it.
    bool EditsEnded() const { return mState != State::Open && mState != State::Failed; }
    // True while the document is written (on the worker: the close completes when it ends).
    bool Writing() const { return mState == State::Writing; }

    // The reason of the close requests from now on (Unattended is never taken back).
    void SetReason(Reason reason);
    Reason reason() const { return mReason; }

    // Called on the worker thread with the bytes it is about to write (tests hold it there).
    // Taken when a write starts.
    std::function<void(const QByteArray& bytes)> BackgroundWriteStarting;

    // A close request once the window ended its edits on a loaded document: writes it. True
    // when the window may close now; false when it stays open, either while the worker writes
    // (closeReady follows) or because the write failed and the user was told.
    // A file that another program changed since it was read is never written over unasked:
    // the user chooses between replacing it and a copy beside it; with nobody to answer, the
    // document goes to the copy.
    bool Save(const std::shared_ptr<TavlinPortableFormat>& document);
    // A close request while the worker writes: true when the end of the write cannot be heard
    // of any more (the program ends), so that it was waited for here, and the window may close.
    bool CloseWhileWriting();
    // No memory left: a write under way is waited for (a failed one goes to a recovery copy);
    // otherwise the document (null: none) goes to a recovery copy, never over its file.
    void EndWithRecoveryCopy(const std::shared_ptr<TavlinPortableFormat>& document);
    // The window has closed.
    void MarkClosed();
    // The window goes: a write under way is let finish, never cut short; nothing follows it.
    void WaitForWrite();

    // The text of the message shown when the document could not be written at close (the
    // close is then cancelled).
    static QString SaveFailedText(const QString& displayName);
    // The question asked when another program changed the document's file since it was read.
    static QString ChangedOnDiskText(const QString& displayName, const QString& copyName);
    // Where the document goes when it is not to replace that file: beside it, named after it
    // and the day ("Errands (conflict 2026-12-15).tavlin"), with " 2", " 3"... added after
    // the day while that name is taken.
    static QString ConflictCopyPath(const QString& file, const QDate& day);

signals:
    // The window follows the states (no input from EditingEnded on, input again at Open);
    // the application's quit stops at a Failed one.
    void stateChanged(SaveOnClose::State state);
    // The worker's write has ended and the window closes now (the file or a recovery copy
    // holds the document).
    void closeReady();

private:
    struct Job;
    void setState(State state);
    bool unattended() const;
    // Its end is heard of through the event loop; at the end of the program the write is
    // waited for in place.
    bool canWriteInBackground() const;
    // Writes to path; checked: the document's own file, only while it is unchanged on disk.
    void startBackgroundWrite(const std::shared_ptr<TavlinPortableFormat>& document,
                              const QString& path, bool checked);
    // Waits for the write and takes its result: true when the window may close.
    bool takeBackgroundWrite();
    void backgroundWriteFinished();
    // The question about a changed file, when one is up, goes (the program ends): true then.
    bool dropQuestion();
    // A warning over the window, on the heap (its run may outlast the window).
    QMessageBox* newMessage(const QString& text) const;
    // After a failed write: the message (true: the window stays open), or, with nobody to
    // answer, a recovery copy (false).
    bool failed(TavlinPortableFormat& document);
    // Another program changed the file: the user chooses between replacing it and a copy beside
    // it; with nobody to answer, the copy, and the other file is left as it is. Then written as
    // Save writes: true when the window may close now.
    bool writeChangedDocument(const std::shared_ptr<TavlinPortableFormat>& document);
    // True when the user chose to replace the file.
    bool askReplace(const TavlinPortableFormat& document, const QString& copy);
    // Writes the document to a new file beside the default document, named after it and the
    // time, and says so on standard error; the path written, empty when that failed too.
    static QString writeRecoveryCopy(TavlinPortableFormat& document);

    QWidget* mWindow;
    State mState = State::Open;
    Reason mReason = Reason::User;
    std::shared_ptr<Job> mJob;
    // The document being written, for what follows the write on this thread.
    std::shared_ptr<TavlinPortableFormat> mDocument;
    // The worker, from the start of its write until it has been waited for.
    QThread* mThread = nullptr;
    // The question about a file changed on disk, while it is asked.
    QPointer<QMessageBox> mQuestion;
};
