// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <type_traits>

// Where an element's written form goes: either one growing buffer (the whole stream in
// memory), or a target that takes it piece by piece while it is made, so that a large
// document is never held twice. Bytes that stay where they are until the stream is finished
// (those a document was read from) are taken by address: neighbours join, and a long run of
// them goes to the target as it lies, without a copy.
class StreamOut {
public:
    class Target {
    public:
        virtual ~Target() = default;
        // Takes the bytes of the buffer (which it may swap for an empty one with room). False
        // when the output failed: what follows is then made but dropped.
        virtual bool take(QByteArray& buffer) = 0;
        // Takes bytes that stay valid until the stream is finished.
        virtual bool takeStored(QByteArrayView bytes) = 0;
    };

    // Everything into bytes.
    explicit StreamOut(QByteArray& bytes) : mBuffer(&bytes) {}
    // Pieces of about chunk bytes to the target.
    StreamOut(Target& target, qsizetype chunk);
    StreamOut(const StreamOut&) = delete;
    StreamOut& operator=(const StreamOut&) = delete;

    // The buffer to copy bytes into.
    QByteArray& bytes()
    {
        if (mRunEnd)
            settleRun();
        return *mBuffer;
    }
    // Bytes that stay valid and unchanged until finish().
    void appendStored(const char* data, qsizetype size)
    {
        if (size <= 0)
            return;
        if (data == mRunEnd) {
            mRunEnd += size;
            // A long run goes on while the rest is made, so writing overlaps the making.
            if (mTarget && mRunEnd - mRunBegin >= mChunk)
                settleRun();
            return;
        }
        startRun(data, size);
    }
    // Between elements: a full buffer goes to the target.
    void step()
    {
        if (mTarget && mBuffer->size() >= mChunk)
            flush();
    }
    // Hands on what is left; true when the target took every piece.
    bool finish();
    bool failed() const { return mFailed; }
    // The most bytes copied and not yet taken at any one time.
    qsizetype peakBuffered() const { return mPeak; }

    // Runs at least this long go to the target as they lie.
    static constexpr qsizetype kStoredRunMin = 64 * 1024;

private:
    void startRun(const char* data, qsizetype size);
    void settleRun();
    void flush();

    QByteArray mOwn;
    QByteArray* mBuffer;
    Target* mTarget = nullptr;
    qsizetype mChunk = 0;
    const char* mRunBegin = nullptr;
    const char* mRunEnd = nullptr;
    qsizetype mPeak = 0;
    bool mFailed = false;
};

// How a stream goes to a file: in pieces of about chunk bytes, and (overlap) made on the
// calling thread while a second one writes, with at most queued copied pieces waiting. The
// second thread starts only once more than directCopies bytes were copied: bytes taken as
// they lie cost the maker next to nothing, and handing them to another thread costs more
// than it saves (a tmpfs write is a copy in memory; another core has the pages cold).
struct StreamWriteSteps {
    qsizetype chunk = qsizetype(1) << 20;
    bool overlap = true;
    int queued = 3;
    qsizetype directCopies = qsizetype(2) << 20;
    // Asked once the whole stream is on the disk (synced), right before the file takes the old
    // one's place; false leaves the old file as it is (and the write fails).
    std::function<bool()> mayReplace = nullptr;
};

// Makes a stream with make and writes it to the file at path as it is made, atomically as
// FileKit::WriteFileAtomically writes (a new file gets type and creator), then flushes it to
// the disk and puts it in place. The bytes written, or -1 with the old file untouched when it
// could not be written. peakBuffered, when given, learns the most bytes held in copies at once.
template <class F>
qsizetype WriteStreamToFile(const QString& path, const QString& type, const QString& creator,
                            const StreamWriteSteps& steps, F&& make,
                            qsizetype* peakBuffered = nullptr);

namespace StreamOutDetail {
qsizetype writeToFile(const QString& path, const QString& type, const QString& creator,
                      const StreamWriteSteps& steps, void (*make)(void*, StreamOut&), void* context,
                      qsizetype* peakBuffered);
}

template <class F>
qsizetype WriteStreamToFile(const QString& path, const QString& type, const QString& creator,
                            const StreamWriteSteps& steps, F&& make, qsizetype* peakBuffered)
{
    using Make = std::remove_reference_t<F>;
    return StreamOutDetail::writeToFile(
        path, type, creator, steps,
        [](void* context, StreamOut& out) { (*static_cast<Make*>(context))(out); },
        const_cast<void*>(static_cast<const void*>(&make)), peakBuffered);
}
