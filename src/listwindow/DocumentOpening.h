// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "DocumentRead.h"
#include "OpenProgressWindow.h"
#include "document/TavlinPortableFormat.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QThread;
class QTimer;
class QWidget;

// One document being read and built on a worker thread for a main list window, which meanwhile
// goes on painting. When the open takes longer than ProgressDelay, a progress window with
// Cancel stands over the list window. The document is touched by nobody else until Finished.
class DocumentOpening : public QObject {
    Q_OBJECT
public:
    // The document must have no owner yet: nothing on the worker may reach a window.
    DocumentOpening(QWidget* window, std::shared_ptr<TavlinPortableFormat> document,
                    const QString& path, int progressDelay);
    // Goes on with a read begun before the window was there (and claimed the file): once it
    // has read the document, whether the file is still the one read is looked at on a worker
    // (FileChangedSinceRead), its bytes compared where the times cannot tell.
    DocumentOpening(QWidget* window, std::unique_ptr<DocumentRead> read, int progressDelay);
    // Stops the load and waits for the worker, which never outlives its window.
    ~DocumentOpening() override;

    void Start();
    // Asks the worker to stop; Finished(false) follows.
    void Cancel();
    bool Cancelled() const;
    // Null before Finished; the document built, for the window's thread from then on.
    std::shared_ptr<TavlinPortableFormat> Document() const;
    // After Finished(true) of a read begun before the window: another program changed the file
    // since it was read.
    bool FileChangedSinceRead() const { return mFileChanged; }

signals:
    // On the window's thread, once the worker has ended: whether the document loaded.
    void Finished(bool loaded);
    // The user cancelled in the progress window.
    void CancelRequested();

private:
    void showProgress();
    void updateProgress();
    void workerEnded();
    void finish(bool loaded);

    QWidget* mWindow;
    std::unique_ptr<DocumentRead> mRead;
    QTimer* mProgressDelay = nullptr;
    QTimer* mProgressTick = nullptr;
    QPointer<OpenProgressWindow> mProgress;
    bool mFinished = false;
    // Whether the file is compared with the document once it is read, and the worker that
    // compares.
    bool mCompareAfterRead = false;
    QThread* mCompare = nullptr;
    bool mFileChanged = false;
};
