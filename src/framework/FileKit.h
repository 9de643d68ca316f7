// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>

class QRegularExpression;

// Files as this program keeps them: UTF-8 text (older Mac Roman files still read), Mac type
// and creator codes as extended attributes, and writes that never truncate the old file first.
namespace FileKit {

// UTF-8, except that bytes belonging to no valid UTF-8 sequence (older files) are read as
// Mac Roman, so no byte is lost and valid UTF-8 beside them stays as it was.
QString DecodeFileText(const QByteArray& bytes);
QByteArray EncodeFileText(const QString& text);
// The text of file bytes as UTF-8: the bytes themselves when they are valid UTF-8 (no copy),
// otherwise DecodeFileText's reading of them, encoded again.
QByteArray Utf8FileBytes(const QByteArray& bytes);
bool IsValidUtf8(QByteArrayView bytes);

// Four-character Mac codes kept in extended attributes; empty when absent or unsupported.
QString MacType(const QString& path);
QString MacCreator(const QString& path);
// Sets whichever code is not empty; a file system without extended attributes is no error.
void SetMacCodes(const QString& path, const QString& type, const QString& creator);

// Writes bytes through a temporary file and an atomic rename. An existing file keeps its
// permissions and every "user." extended attribute (its Mac codes among them); a new one gets
// type and creator. On failure returns false and the old file is untouched.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, const QString& type,
                         const QString& creator = QString());

// The temporary file a save writes beside the file before it takes the file's place: hidden,
// marked as this program's own, and made unique by random letters and digits, so that no
// user's or other program's file ever has its form.
QString SaveTemporaryName(const QString& fileName, const QString& random);
// Matches exactly the names SaveTemporaryName gives for the file name.
QRegularExpression SaveTemporaryPattern(const QString& fileName);

// WriteFileAtomically piece by piece: the pieces go to a temporary file (SaveTemporaryName),
// which commit() flushes to the disk and renames over the file. Until commit() succeeds the old
// file is untouched; a writer destroyed uncommitted removes its temporary file.
// commit's mayReplace, when given, is asked after the flush, right before the rename: false
// leaves the old file as it is (and commit fails).
class AtomicFile {
public:
    AtomicFile(const QString& path, const QString& type, const QString& creator = QString());
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // False once the file could not be opened or any write fell short.
    bool ok() const { return !mFailed; }
    bool write(QByteArrayView bytes);
    bool commit(const std::function<bool()>& mayReplace = nullptr);
    qint64 written() const { return mWritten; }

private:
    QFile mOut;
    QString mTemporary;
    QString mTarget; // the file replaced: the end of the link when the path is one
    qint64 mWritten = 0;
    bool mFailed = false;
};

// Opens a regular file (or a link to one) for reading into file; false for anything else
// (a folder, a pipe, a device), which is never opened, and for a file that cannot be opened.
bool OpenRegularFile(const QString& path, QFile& file);

// Tests change a file in the step of a save between the flush of its temporary file and the
// last look before the rename; called there with the file to be replaced.
void SetBeforeReplaceForTests(std::function<void(const QString& file)> hook);
// Whole file as bytes; false when it is not a regular file or cannot be read.
bool ReadWholeFile(const QString& path, QByteArray& out);
// The rest of an open file, in a buffer of the file's size (readAll grows its buffer in steps
// that can take half as much again as the file).
QByteArray ReadRest(QFile& file);

}
