// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileKit.h"

#include "MemoryKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cerrno>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cstring>
#include <limits>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/xattr.h>

namespace FileKit {

namespace {

const char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

const char* kTypeAttr = "user.mac.type";
const char* kCreatorAttr = "user.mac.creator";

QString readAttr(const QString& path, const char* name)
{
    const QByteArray p = QFile::encodeName(path);
    char buf[64];
    const ssize_t n = ::getxattr(p.constData(), name, buf, sizeof buf);
    if (n <= 0)
        return QString();
    return QString::fromLatin1(buf, n);
}

void writeAttr(const QString& path, const char* name, const QString& value)
{
    if (value.isEmpty())
        return;
    const QByteArray p = QFile::encodeName(path);
    const QByteArray v = value.toLatin1();
    // ENOTSUP and friends: the file system keeps no attributes; that is not an error here.
    (void)::setxattr(p.constData(), name, v.constData(), size_t(v.size()), 0);
}

using Attributes = QList<std::pair<QByteArray, QByteArray>>;

// Every "user." attribute of the file, name and value; none where the file system keeps none.
Attributes userAttributes(const QString& path)
{
    Attributes out;
    const QByteArray p = QFile::encodeName(path);
    QByteArray names;
    // The list can grow between asking its size and reading it: ask again then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = ::listxattr(p.constData(), nullptr, 0);
        if (size <= 0)
            return out;
        names.resize(size);
        const ssize_t got = ::listxattr(p.constData(), names.data(), size_t(size));
        if (got >= 0) {
            names.resize(got);
            break;
        }
        if (errno != ERANGE)
            return out;
        names.clear();
    }
    for (const QByteArray& name : names.split('\0')) {
        if (!name.startsWith("user."))
            continue;
        const ssize_t size = ::getxattr(p.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            continue;
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t got = ::getxattr(p.constData(), name.constData(), value.data(), size_t(size));
        if (got < 0)
            continue;
        value.resize(got);
        out.append({name, value});
    }
    return out;
}

}

namespace {

// The length of the valid UTF-8 sequence at the start of b (n bytes available), or 0 when
// none starts there. Valid: shortest form, no surrogates, nothing above U+10FFFF.
int utf8SequenceLength(const unsigned char* b, qsizetype n)
{
    const unsigned char lead = b[0];
    const auto cont = [&](int k, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return k < n && b[k] >= lo && b[k] <= hi;
    };
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return cont(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char lo = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = lead == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char lo = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = lead == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

}

QString DecodeFileText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Mixed text (an old file edited by a program that writes UTF-8): each valid sequence
    // stays UTF-8 and only the bytes that belong to none are read as Mac Roman.
    text.clear();
    text.reserve(bytes.size());
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    // A leading byte order mark is dropped, as the decoder above drops it.
    const bool bom = n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
    for (qsizetype i = bom ? 3 : 0; i < n;) {
        const int length = utf8SequenceLength(b + i, n - i);
        if (length == 0) {
            text.append(QChar(kMacRomanHigh[b[i] - 0x80]));
            ++i;
        } else if (length == 1) {
            text.append(QChar(b[i]));
            ++i;
        } else {
            // Decoded on its own, a sequence that is U+FEFF would be dropped as a byte order mark.
            const QString sequence = QString::fromUtf8(bytes.constData() + i, length);
            text.append(sequence.isEmpty() ? QString(QChar(0xFEFF)) : sequence);
            i += length;
        }
    }
    return text;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAVLIN_UTF8_AVX2 1
namespace {

// UTF-8 checked 32 bytes at a time without a branch per character (the table method of
// Keiser and Lemire, "Validating UTF-8 in less than one instruction per byte", 2021). Each
// byte pair is looked up by the high and low half of the first byte and the high half of the
// second; the flags they share name an error. What needs a third or fourth byte is checked
// against the bytes two and three back.
namespace Utf8Avx2 {

constexpr char kTooShort = 1 << 0;
constexpr char kTooLong = 1 << 1;
constexpr char kOverlong3 = 1 << 2;
constexpr char kTooLarge = 1 << 3;
constexpr char kSurrogate = 1 << 4;
constexpr char kOverlong2 = 1 << 5;
constexpr char kTooLarge1000 = 1 << 6;
constexpr char kOverlong4 = 1 << 6;
constexpr char kTwoConts = char(1 << 7);
constexpr char kCarry = kTooShort | kTooLong | kTwoConts;

// The 32 bytes that end n bytes before the end of input (the last n of prev first).
template <int n>
__attribute__((target("avx2"))) inline __m256i back(__m256i input, __m256i prev)
{
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(prev, input, 0x21), 16 - n);
}

__attribute__((target("avx2"))) inline __m256i high(__m256i v)
{
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

// The error flags of the 32 bytes of input, prev holding the 32 before them.
__attribute__((target("avx2"))) inline __m256i errors(__m256i input, __m256i prev)
{
    const __m256i byte1High = _mm256_setr_epi8(
        kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTwoConts,
        kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
        kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kTooLarge1000 | kOverlong4,
        kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTwoConts,
        kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
        kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kTooLarge1000 | kOverlong4);
    constexpr char kLarge = kCarry | kTooLarge | kTooLarge1000;
    const __m256i byte1Low = _mm256_setr_epi8(
        kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
        kCarry | kTooLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge,
        kLarge | kSurrogate, kLarge, kLarge, kCarry | kOverlong3 | kOverlong2 | kOverlong4,
        kCarry | kOverlong2, kCarry, kCarry, kCarry | kTooLarge, kLarge, kLarge, kLarge, kLarge,
        kLarge, kLarge, kLarge, kLarge, kLarge | kSurrogate, kLarge, kLarge);
    constexpr char kCont = kTooLong | kOverlong2 | kTwoConts;
    const __m256i byte2High = _mm256_setr_epi8(
        kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
        kCont | kOverlong3 | kTooLarge1000 | kOverlong4, kCont | kOverlong3 | kTooLarge,
        kCont | kSurrogate | kTooLarge, kCont | kSurrogate | kTooLarge, kTooShort, kTooShort,
        kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
        kTooShort, kTooShort, kCont | kOverlong3 | kTooLarge1000 | kOverlong4,
        kCont | kOverlong3 | kTooLarge, kCont | kSurrogate | kTooLarge,
        kCont | kSurrogate | kTooLarge, kTooShort, kTooShort, kTooShort, kTooShort);
    const __m256i prev1 = back<1>(input, prev);
    const __m256i special = _mm256_and_si256(
        _mm256_and_si256(
            _mm256_shuffle_epi8(byte1High, high(prev1)),
            _mm256_shuffle_epi8(byte1Low, _mm256_and_si256(prev1, _mm256_set1_epi8(0x0F)))),
        _mm256_shuffle_epi8(byte2High, high(input)));
    // Bytes that must continue a sequence of three or four.
    const __m256i third =
        _mm256_subs_epu8(back<2>(input, prev), _mm256_set1_epi8(char(0xE0 - 0x80)));
    const __m256i fourth =
        _mm256_subs_epu8(back<3>(input, prev), _mm256_set1_epi8(char(0xF0 - 0x80)));
    const __m256i must =
        _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
    return _mm256_xor_si256(must, special);
}

struct State {
    __m256i error;
    __m256i prev;
    __m256i prevUnfinished;

    __attribute__((target("avx2"))) void step(__m256i input, __m256i lastStarts)
    {
        if (_mm256_movemask_epi8(input) == 0) {
            error = _mm256_or_si256(error, prevUnfinished);
            prevUnfinished = _mm256_setzero_si256();
        } else {
            error = _mm256_or_si256(error, errors(input, prev));
            prevUnfinished = _mm256_subs_epu8(input, lastStarts);
        }
        prev = input;
    }
};

__attribute__((target("avx2"))) bool valid(const unsigned char* b, qsizetype n)
{
    // A block whose last bytes begin a sequence the next block must finish.
    const __m256i lastStarts = _mm256_setr_epi8(
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, char(0xF0 - 1), char(0xE0 - 1), char(0xC0 - 1));
    const __m256i zero = _mm256_setzero_si256();
    State state{zero, zero, zero};
    qsizetype i = 0;
    for (; i + 32 <= n; i += 32) {
        state.step(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)), lastStarts);
        // An error ends the check early in a long text.
        if ((i & 4095) == 4064 && !_mm256_testz_si256(state.error, state.error))
            return false;
    }
    // The rest, then ASCII: a sequence cut at the end shows as one too short.
    alignas(32) unsigned char tail[32] = {};
    if (n > i)
        std::memcpy(tail, b + i, size_t(n - i));
    state.step(_mm256_load_si256(reinterpret_cast<const __m256i*>(tail)), lastStarts);
    const __m256i error = _mm256_or_si256(state.error, state.prevUnfinished);
    return _mm256_testz_si256(error, error);
}

}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

}
#endif

bool IsValidUtf8(QByteArrayView bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
#if defined(TAVLIN_UTF8_AVX2)
    if (hasAvx2())
        return Utf8Avx2::valid(b, n);
#endif
    qsizetype i = 0;
    while (i < n) {
        // Runs of ASCII, sixteen or eight bytes at a time.
#if defined(__SSE2__)
        while (i + 16 <= n
               && _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i))) == 0)
            i += 16;
#endif
        while (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, b + i, 8);
            if (word & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const int length = utf8SequenceLength(b + i, n - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

QByteArray Utf8FileBytes(const QByteArray& bytes)
{
    if (IsValidUtf8(bytes))
        return bytes;
    return DecodeFileText(bytes).toUtf8();
}

QByteArray EncodeFileText(const QString& text)
{
    return text.toUtf8();
}

QString MacType(const QString& path)
{
    return readAttr(path, kTypeAttr);
}

QString MacCreator(const QString& path)
{
    return readAttr(path, kCreatorAttr);
}

void SetMacCodes(const QString& path, const QString& type, const QString& creator)
{
    writeAttr(path, kTypeAttr, type);
    writeAttr(path, kCreatorAttr, creator);
}

QString SaveTemporaryName(const QString& fileName, const QString& random)
{
    return QStringLiteral(".%1.tavlin-save-%2").arg(fileName, random);
}

QRegularExpression SaveTemporaryPattern(const QString& fileName)
{
    return QRegularExpression(QStringLiteral("^\\.%1\\.tavlin-save-[A-Za-z0-9]{6}$")
                                  .arg(QRegularExpression::escape(fileName)));
}

namespace {

QString randomPart()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString random;
    for (int i = 0; i < 6; ++i)
        random.append(QLatin1Char(kLetters[QRandomGenerator::system()->bounded(62)]));
    return random;
}

// The file a write to the path replaces: a link is followed to its end, so that the link
// stays and the file it names gets the new bytes.
QString replacedFile(const QString& path)
{
    QFileInfo file(path);
    for (int depth = 0; depth < 128 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file.isSymLink() ? path : file.filePath();
}

std::mutex gBeforeReplaceMutex;
std::function<void(const QString&)> gBeforeReplaceForTests;

void beforeReplace(const QString& file)
{
    std::function<void(const QString&)> hook;
    {
        const std::lock_guard lock(gBeforeReplaceMutex);
        hook = gBeforeReplaceForTests;
    }
    if (hook)
        hook(file);
}

}

AtomicFile::AtomicFile(const QString& path, const QString& type, const QString& creator)
{
    mFailed = true;
    if (path.isEmpty())
        return;
    mTarget = replacedFile(path);
    const QFileInfo target(mTarget);
    const bool existed = target.exists();
    if (existed && !target.isWritable())
        return;
    // The new file takes the old one's attributes: its Mac codes, and whatever else users or
    // their file manager keep there (tags, comments).
    Attributes attributes;
    if (existed) {
        attributes = userAttributes(mTarget);
    } else {
        for (const auto& [name, code] : {std::pair{kTypeAttr, type}, {kCreatorAttr, creator}}) {
            if (!code.isEmpty())
                attributes.append({QByteArray(name), code.toLatin1()});
        }
    }

    const QDir folder = target.absoluteDir();
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        const QString temporary =
            folder.filePath(SaveTemporaryName(target.fileName(), randomPart()));
        fd = ::open(QFile::encodeName(temporary).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            mTemporary = temporary;
        else if (errno != EEXIST)
            return;
    }
    // Unbuffered: the pieces are large, and each goes to the file without another copy.
    if (fd < 0
        || !mOut.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                      QFileDevice::AutoCloseHandle)) {
        if (fd >= 0) {
            ::close(fd);
            QFile::remove(mTemporary);
        }
        return;
    }
    struct stat old {};
    if (existed && ::stat(QFile::encodeName(mTarget).constData(), &old) == 0)
        (void)::fchmod(fd, old.st_mode & 0777);
    // Set on the new file before it takes the old one's place. A file system without
    // attributes is no error.
    for (const auto& [name, value] : attributes)
        (void)::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0);
    mFailed = false;
}

AtomicFile::~AtomicFile()
{
    if (mOut.isOpen()) {
        mOut.close();
        QFile::remove(mTemporary);
    }
}

bool AtomicFile::write(QByteArrayView bytes)
{
    if (mFailed)
        return false;
    // A short write (disk full, file size limit) must fail the save, never put a truncated
    // file in place.
    if (mOut.write(bytes.data(), bytes.size()) != bytes.size()) {
        mFailed = true;
        return false;
    }
    mWritten += bytes.size();
    return true;
}

bool AtomicFile::commit(const std::function<bool()>& mayReplace)
{
    // Checked against what reached the disk before the file takes the old one's place.
    if (mFailed || !mOut.isOpen() || mOut.size() != mWritten || ::fdatasync(mOut.handle()) != 0) {
        mFailed = true;
        return false;
    }
    mOut.close();
    beforeReplace(mTarget);
    // The last look, so that only the rename itself may miss another program's change.
    if (mOut.error() != QFile::NoError || (mayReplace && !mayReplace())
        || ::rename(QFile::encodeName(mTemporary).constData(),
                    QFile::encodeName(mTarget).constData())
            != 0) {
        mFailed = true;
        QFile::remove(mTemporary);
        return false;
    }
    return true;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, const QString& type,
                         const QString& creator)
{
    AtomicFile out(path, type, creator);
    return out.write(bytes) && out.commit();
}

void SetBeforeReplaceForTests(std::function<void(const QString& file)> hook)
{
    const std::lock_guard lock(gBeforeReplaceMutex);
    gBeforeReplaceForTests = std::move(hook);
}

bool OpenRegularFile(const QString& path, QFile& file)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat info {};
    // Looked at before opening: opening a pipe waits for a writer, and opening a device may
    // do something of its own.
    if (p.isEmpty() || ::stat(p.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Without waiting, and looked at again, in case something else took the name meanwhile.
    const int fd = ::open(p.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool ReadWholeFile(const QString& path, QByteArray& out)
{
    QFile f;
    if (!OpenRegularFile(path, f))
        return false;
    out = ReadRest(f);
    return f.error() == QFile::NoError;
}

QByteArray ReadRest(QFile& file)
{
    const qint64 expected = file.size() - file.pos();
    if (expected <= 0 || expected >= qint64(std::numeric_limits<qsizetype>::max() / 2))
        return file.readAll();
    QByteArray out(qsizetype(expected), Qt::Uninitialized);
    // Its pages mapped in one step rather than one fault each as the read fills them.
    MemoryKit::PrepareLargeBuffer(out.data(), out.size());
    qsizetype got = 0;
    while (got < out.size()) {
        const qint64 n = file.read(out.data() + got, out.size() - got);
        if (n <= 0)
            break;
        got += qsizetype(n);
    }
    out.resize(got);
    // A file that grew since its size was taken is read to its end all the same.
    if (got == qsizetype(expected) && !file.atEnd())
        out += file.readAll();
    return out;
}

}
