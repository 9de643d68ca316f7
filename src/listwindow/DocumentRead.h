// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "document/TavlinPortableFormat.h"

#include <QString>
#include <memory>

class QThread;

// One document file read, and its document built, on a worker thread that starts as this is
// made. A launch begins one for each large document it is to open before it builds its
// windows, so that the reading goes on beside the start-up; the window that opens the file
// takes it over (DocumentOpening), or its own is begun then.
class DocumentRead {
public:
    // The document must have no owner: nothing on the worker may reach a window. Its load
    // watchers are called on the worker.
    DocumentRead(std::shared_ptr<TavlinPortableFormat> document, const QString& path);
    // Stops the read and waits for the worker.
    ~DocumentRead();
    DocumentRead(const DocumentRead&) = delete;
    DocumentRead& operator=(const DocumentRead&) = delete;

    const QString& Path() const;
    // Whether the file is still the one this read began with: not replaced (a save ends with a
    // rename) nor written since, as far as its times tell. A read begun before the file was
    // claimed is worth keeping only then, and, where the times are too coarse to tell a
    // rewrite, only if the document's bytes are still the file's once it is read
    // (TavlinPortableFormat::fileUnchangedOnDisk).
    bool StillCurrent() const;

    // Asks the worker to stop; End then answers false.
    void Cancel();
    bool Cancelled() const;
    // The worker's thread while it has not been ended; its finished() tells when it is done.
    QThread* Thread() const { return mThread; }
    // Bytes of the file read so far, and the file's size (any thread).
    qint64 BytesRead() const;
    qint64 FileSize() const;

    // Waits for the worker and lets it go, and its watchers with it. Whether the document was
    // read whole and the read was not cancelled; the document is the caller's from then on.
    bool End();
    std::shared_ptr<TavlinPortableFormat> Document() const;

private:
    struct Job;
    std::shared_ptr<Job> mJob;
    QThread* mThread = nullptr;
};
