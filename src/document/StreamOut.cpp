// SPDX-License-Identifier: GPL-3.0-or-later
#include "StreamOut.h"

#include "framework/FileKit.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

StreamOut::StreamOut(Target& target, qsizetype chunk)
    : mBuffer(&mOwn), mTarget(&target), mChunk(std::max<qsizetype>(chunk, 1))
{
    // Room for a whole chunk and the element that ends it, most of the time.
    mOwn.reserve(mChunk + mChunk / 4);
}

void StreamOut::startRun(const char* data, qsizetype size)
{
    if (mRunEnd)
        settleRun();
    mRunBegin = data;
    mRunEnd = data + size;
}

void StreamOut::settleRun()
{
    const qsizetype size = mRunEnd - mRunBegin;
    const char* const begin = mRunBegin;
    mRunBegin = mRunEnd = nullptr;
    if (mTarget && size >= kStoredRunMin) {
        // What was copied before it goes first.
        if (!mBuffer->isEmpty())
            flush();
        if (!mFailed && !mTarget->takeStored(QByteArrayView(begin, size)))
            mFailed = true;
        return;
    }
    mBuffer->append(begin, size);
    step();
}

void StreamOut::flush()
{
    mPeak = std::max(mPeak, mBuffer->size());
    if (mFailed || !mTarget->take(*mBuffer))
        mFailed = true;
    // Emptied with its room kept (the target may have swapped in another buffer).
    mBuffer->resize(0);
    if (mBuffer->capacity() < mChunk)
        mBuffer->reserve(mChunk + mChunk / 4);
}

bool StreamOut::finish()
{
    if (mRunEnd)
        settleRun();
    mPeak = std::max(mPeak, mBuffer->size());
    if (mTarget && !mBuffer->isEmpty())
        flush();
    return !mFailed;
}

namespace {

// Writes each piece at once, on the thread that makes them.
class DirectTarget : public StreamOut::Target {
public:
    explicit DirectTarget(FileKit::AtomicFile& file) : mFile(file) {}
    bool take(QByteArray& buffer) override { return mFile.write(buffer); }
    bool takeStored(QByteArrayView bytes) override { return mFile.write(bytes); }

private:
    FileKit::AtomicFile& mFile;
};

// Hands the pieces to a writer thread: copied pieces through a short queue (the maker waits
// while it is full, so the copies never add up to the document), stored ones by address.
// Until more than directCopies bytes were copied there is no writer yet: the maker writes
// each piece itself.
class QueuedTarget : public StreamOut::Target {
public:
    QueuedTarget(FileKit::AtomicFile& file, int queued, qsizetype directCopies)
        : mFile(file), mQueued(std::max(queued, 1)), mDirectLeft(directCopies)
    {
    }
    ~QueuedTarget() override { stop(); }

    bool take(QByteArray& buffer) override
    {
        if (!mWriter.joinable()) {
            if (buffer.size() < mDirectLeft) {
                mDirectLeft -= buffer.size();
                return writeDirect(buffer);
            }
            start();
        }
        std::unique_lock lock(mMutex);
        mRoom.wait(lock, [this] { return mFailed || mCopies < mQueued; });
        if (mFailed)
            return false;
        mPieces.push_back(Piece{std::move(buffer), {}});
        ++mCopies;
        // The maker goes on in a buffer the writer is done with.
        buffer = QByteArray();
        if (!mSpare.empty()) {
            buffer = std::move(mSpare.back());
            mSpare.pop_back();
        }
        mReady.notify_one();
        return true;
    }

    bool takeStored(QByteArrayView bytes) override
    {
        if (!mWriter.joinable())
            return writeDirect(bytes);
        std::lock_guard lock(mMutex);
        if (mFailed)
            return false;
        mPieces.push_back(Piece{QByteArray(), bytes});
        mReady.notify_one();
        return true;
    }

    // Waits until every piece handed on is written.
    void stop()
    {
        if (!mWriter.joinable())
            return;
        {
            std::lock_guard lock(mMutex);
            mClosed = true;
            mReady.notify_one();
        }
        mWriter.join();
    }

    // After stop().
    bool failed() const { return mFailed; }

private:
    bool writeDirect(QByteArrayView bytes)
    {
        if (mFailed || !mFile.write(bytes))
            mFailed = true;
        return !mFailed;
    }

    void start()
    {
        mWriter = std::thread([this] { run(); });
    }

    // The writer thread's work, until stop() and the queue is empty.
    void run()
    {
        std::unique_lock lock(mMutex);
        for (;;) {
            mReady.wait(lock, [this] { return !mPieces.empty() || mClosed; });
            if (mPieces.empty())
                return;
            Piece piece = std::move(mPieces.front());
            mPieces.pop_front();
            const bool skip = mFailed;
            lock.unlock();
            const bool copied = !piece.copy.isNull();
            const bool written =
                skip || mFile.write(copied ? QByteArrayView(piece.copy) : piece.stored);
            lock.lock();
            if (copied) {
                --mCopies;
                piece.copy.resize(0);
                mSpare.push_back(std::move(piece.copy));
            }
            if (!written)
                mFailed = true;
            mRoom.notify_one();
        }
    }

    struct Piece {
        QByteArray copy;
        QByteArrayView stored;
    };
    FileKit::AtomicFile& mFile;
    const int mQueued;
    qsizetype mDirectLeft;
    std::thread mWriter;
    std::mutex mMutex;
    std::condition_variable mReady;
    std::condition_variable mRoom;
    std::deque<Piece> mPieces;
    std::vector<QByteArray> mSpare;
    int mCopies = 0;
    bool mClosed = false;
    bool mFailed = false;
};

}

namespace StreamOutDetail {

qsizetype writeToFile(const QString& path, const QString& type, const QString& creator,
                      const StreamWriteSteps& steps, void (*make)(void*, StreamOut&), void* context,
                      qsizetype* peakBuffered)
{
    FileKit::AtomicFile file(path, type, creator);
    if (!file.ok())
        return -1;
    bool made = false;
    if (steps.overlap) {
        // Also when making fails (no memory), the target waits for its writer: it may still
        // hold pieces of the stream.
        QueuedTarget target(file, steps.queued, steps.directCopies);
        StreamOut out(target, steps.chunk);
        make(context, out);
        made = out.finish();
        target.stop();
        made = made && !target.failed();
        if (peakBuffered)
            *peakBuffered = out.peakBuffered();
    } else {
        DirectTarget target(file);
        StreamOut out(target, steps.chunk);
        make(context, out);
        made = out.finish();
        if (peakBuffered)
            *peakBuffered = out.peakBuffered();
    }
    if (!made || !file.commit(steps.mayReplace))
        return -1;
    return qsizetype(file.written());
}

}
