// SPDX-License-Identifier: GPL-3.0-or-later
#include "RPreferences.h"

#include "framework/FileKit.h"
#include "framework/NumberKit.h"
#include "framework/TextKit.h"

#include <QDir>
#include <QFileInfo>
#include <QRect>
#include <QSet>
#include <vector>

namespace {

const QString kWindowSuffix = QStringLiteral(".window");
// Where the old system parked minimised windows; such a place is never stored.
constexpr int kParked = -32000;

// The keys that this program reads, and whether it stores a number under each: a record of
// one of them is kept whatever its form.
struct KeyRead {
    QString key;
    bool number;
};

const KeyRead* keyRead(const QString& key)
{
    static const KeyRead kKeysRead[] = {
        {QStringLiteral("todolistfontsize"), true},
        {QStringLiteral("useColorPref"), false},
        {QStringLiteral("InfoWindow") + kWindowSuffix, false},
        {QStringLiteral("HelpWindow.Top"), true},
        {QStringLiteral("HelpWindow.Left"), true},
        {QStringLiteral("MakerSite"), false},
    };
    for (const KeyRead& read : kKeysRead) {
        if (TextKit::EqualsCI(key, read.key))
            return &read;
    }
    return nullptr;
}

bool isKeyRead(const QString& key)
{
    return keyRead(key) != nullptr;
}

// Where the record in exactly the form the store writes that starts at the "<" at lt ends
// (just after its ">"); -1 when none starts there. Its names are checked by the record itself.
qsizetype writtenRecordEnd(const QString& text, qsizetype lt)
{
    static const QString kStart = QStringLiteral("<RPReferenceData0100 ");
    if (!QStringView(text).sliced(lt).startsWith(kStart))
        return -1;
    const qsizetype n = text.size();
    // Each attribute as ' name="value"', the value without a quote, "<" or ">".
    qsizetype p = lt + kStart.size() - 1;
    while (p < n && text[p] == u' ') {
        qsizetype q = p + 1;
        while (q < n && text[q].isLetter())
            ++q;
        if (q == p + 1 || q + 1 >= n || text[q] != u'=' || text[q + 1] != u'"')
            return -1;
        for (q += 2; q < n && text[q] != u'"'; ++q) {
            if (text[q] == u'<' || text[q] == u'>')
                return -1;
        }
        if (q >= n)
            return -1;
        p = q + 1;
    }
    return p < n && text[p] == u'>' ? p + 1 : -1;
}

// Appends the records of text that holds no record in the written form: what damage or
// another program left. What each becomes is what Commit can write back (MakeWritable).
void appendDamagedRecords(QStringView text, QList<RPreferenceData::Ptr>& out)
{
    // A record runs from a "<" to the ">" that closes it, nested pairs staying inside. A "<"
    // within an attribute value (as the tag reader finds values: from the "=" to a blank or
    // ">", or between quotes up to the closing quote or ">") is a character of that value:
    // taken for a tag, it would cut its record in two and keep the rest as a record of its own.
    // A "<" that no ">" ever closes (a ">" closes the latest open "<") is stray text: counted,
    // it would keep every record after it open to the end of the file.
    const qsizetype n = text.size();
    std::vector<bool> inValue(size_t(n), false);
    std::vector<qsizetype> unclosed;
    enum { Tag, Value, Quoted } state = Tag;
    QChar quote;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'>') {
            state = Tag;
            if (!unclosed.empty())
                unclosed.pop_back();
        } else if (state != Tag && c == u'<') {
            inValue[size_t(i)] = true;
        } else if (state == Quoted) {
            if (c == quote)
                state = Tag;
        } else if (c == u'<') {
            unclosed.push_back(i);
        } else if (unclosed.empty()) {
            // Text between records holds no values.
        } else if (state == Tag) {
            if (c == u'=')
                state = Value;
        } else if (c == u' ') {
            state = Tag;
        } else if (c == u'"' || c == u'\'') {
            state = Quoted;
            quote = c;
        }
    }

    auto stray = unclosed.cbegin();
    int depth = 0;
    qsizetype start = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (inValue[size_t(i)])
            continue;
        if (c == u'<') {
            if (stray != unclosed.cend() && *stray == i) {
                ++stray;
                continue;
            }
            if (depth == 0)
                start = i;
            ++depth;
        } else if (c == u'>') {
            // A ">" outside every record is skipped; letting the depth go negative would
            // swallow every record after it.
            if (depth == 0)
                continue;
            if (--depth == 0) {
                // A "<" in a value is read as the escape that the writer would have written.
                // Made at its full size at once: a wide record may hold many.
                qsizetype escaped = 0;
                for (qsizetype k = start; k <= i; ++k)
                    escaped += inValue[size_t(k)];
                QString recordText(i - start + 1 + 2 * escaped, Qt::Uninitialized);
                QChar* to = recordText.data();
                for (qsizetype k = start; k <= i; ++k) {
                    if (inValue[size_t(k)]) {
                        *to++ = u'%';
                        *to++ = u'6';
                        *to++ = u'0';
                    } else {
                        *to++ = text[k];
                    }
                }
                auto record = std::make_shared<RPreferenceData>(recordText);
                if (!record->MakeWritable())
                    continue;
                record->SetChanged(false);
                record->SetReadFromDamage(true);
                out.append(record);
            }
        }
    }
}

// A record as the store writes it, with a value (a number where the program stores one), read
// from the written form: the one read for its key wherever it stands. A cut copy of a record
// is not, also after a commit has written it in the written form.
bool isWhole(const RPreferenceData& record)
{
    if (record.ReadFromDamage() || !record.IsWellFormed()
        || !record.AttributeFound(QStringLiteral("value")))
        return false;
    const KeyRead* read = keyRead(record.GetKey());
    if (!read || !read->number)
        return true;
    bool isNumber = false;
    record.GetString().toDouble(&isNumber);
    return isNumber && record.GetType() == u"Number";
}

}

RPreferences::RPreferences() = default;

RPreferences::RPreferences(const QString& path, std::function<void()> setupDefault)
    : SetupDefault(std::move(setupDefault))
{
    if (!Open(path) || !QFileInfo::exists(mFile)) {
        if (SetupDefault)
            SetupDefault();
    }
}

RPreferences::~RPreferences() = default;

bool RPreferences::Open(const QString& path)
{
    if (path.isEmpty())
        return false;
    mFile = path;
    Rollback();
    return true;
}

void RPreferences::Rollback()
{
    if (mFile.isEmpty() || !QFileInfo::exists(mFile)) {
        mUnreadable = false;
        return;
    }
    QByteArray bytes;
    if (!FileKit::ReadWholeFile(mFile, bytes)) {
        // It may hold everything the user set: it is never replaced by what this run knows.
        if (!mUnreadable)
            qWarning("Tavlin: the preferences file %s cannot be read; it is left as it is.",
                     qPrintable(QDir::toNativeSeparators(mFile)));
        mUnreadable = true;
        return;
    }
    mUnreadable = false;
    // "<" and ">" never occur inside a multi-byte UTF-8 sequence, so scanning the decoded
    // text finds the same records as scanning the bytes.
    const QString text = FileKit::DecodeFileText(bytes);

    // A record in the form the store writes is read wherever it stands: damage before it may
    // leave a "<" or a quote open that would take it in. The text between such records is read
    // on its own, as a file of its own would be.
    mData.clear();
    qsizetype from = 0;
    for (qsizetype lt = text.indexOf(u'<'); lt >= 0; lt = text.indexOf(u'<', lt + 1)) {
        const qsizetype end = writtenRecordEnd(text, lt);
        if (end < 0)
            continue;
        auto record = std::make_shared<RPreferenceData>(text.sliced(lt, end - lt));
        if (!record->IsWellFormed())
            continue;
        appendDamagedRecords(QStringView(text).sliced(from, lt - from), mData);
        record->SetChanged(false);
        mData.append(record);
        from = end;
        lt = end - 1;
    }
    appendDamagedRecords(QStringView(text).sliced(from), mData);
}

bool RPreferences::Commit()
{
    if (mFile.isEmpty() || mUnreadable)
        return false;
    // Damage that reads as records (random bytes do) is not kept forever: what no key of this
    // program reads and no version of it wrote goes. Well-formed records of other keys stay
    // for the versions that read them.
    mData.removeIf([](const RPreferenceData::Ptr& record) {
        return !record->IsWellFormed() && !isKeyRead(record->GetKey());
    });
    // A damaged copy of a record beside the whole one (a cut write leaves such) is never read:
    // it goes, so that it cannot outlive the whole one.
    QSet<QString> wholeKeys;
    for (const RPreferenceData::Ptr& record : mData) {
        if (isWhole(*record))
            wholeKeys.insert(record->GetKey().toCaseFolded());
    }
    if (!wholeKeys.isEmpty()) {
        mData.removeIf([&](const RPreferenceData::Ptr& record) {
            return !isWhole(*record) && wholeKeys.contains(record->GetKey().toCaseFolded());
        });
    }
    QString text;
    for (const RPreferenceData::Ptr& record : mData)
        text += record->GetStream();
    if (!FileKit::WriteFileAtomically(mFile, FileKit::EncodeFileText(text), mFileType,
                                      mFileCreator))
        return false;
    for (const RPreferenceData::Ptr& record : mData)
        record->SetChanged(false);
    FileKit::SetMacCodes(mFile, mFileType, mFileCreator);
    return true;
}

RPreferenceData::Ptr RPreferences::GetDataFromKey(const QString& key) const
{
    RPreferenceData::Ptr first;
    for (const RPreferenceData::Ptr& record : mData) {
        if (!TextKit::EqualsCI(record->GetKey(), key))
            continue;
        if (isWhole(*record))
            return record;
        if (!first)
            first = record;
    }
    return first;
}

RPreferenceData::Ptr RPreferences::CreateNewPreferenceData(const QString& key)
{
    RPreferenceData::Ptr record = GetDataFromKey(key);
    if (!record) {
        record = std::make_shared<RPreferenceData>();
        mData.append(record);
    }
    record->SetKey(key);
    return record;
}

bool RPreferences::KeyExists(const QString& key) const
{
    return GetDataFromKey(key) != nullptr;
}

bool RPreferences::isChanged() const
{
    for (const RPreferenceData::Ptr& record : mData) {
        if (record->isChanged())
            return true;
    }
    return false;
}

void RPreferences::SetString(const QString& key, const QString& s)
{
    CreateNewPreferenceData(key)->SetString(s);
}

void RPreferences::SetNumber(const QString& key, int32_t n)
{
    CreateNewPreferenceData(key)->SetNumber(double(n));
}

void RPreferences::SetBoolean(const QString& key, bool b)
{
    CreateNewPreferenceData(key)->SetBoolean(b);
}

void RPreferences::SetDate(const QString& key, const QDateTime& d)
{
    CreateNewPreferenceData(key)->SetDate(d);
}

void RPreferences::SetColor(const QString& key, const QColor& c)
{
    CreateNewPreferenceData(key)->SetColor(c);
}

QString RPreferences::GetString(const QString& key, const QString& defaultValue) const
{
    const RPreferenceData::Ptr record = GetDataFromKey(key);
    return record ? record->GetString() : defaultValue;
}

int32_t RPreferences::GetNumber(const QString& key, int32_t defaultValue) const
{
    const RPreferenceData::Ptr record = GetDataFromKey(key);
    return record ? NumberKit::RealToInt(record->GetNumber()) : defaultValue;
}

bool RPreferences::GetBoolean(const QString& key, bool defaultValue) const
{
    const RPreferenceData::Ptr record = GetDataFromKey(key);
    return record ? record->GetBoolean() : defaultValue;
}

std::optional<QDateTime> RPreferences::GetDate(const QString& key) const
{
    const RPreferenceData::Ptr record = GetDataFromKey(key);
    if (!record)
        return std::nullopt;
    return record->GetDate();
}

QDateTime RPreferences::GetDate(const QString& key, const QDateTime& defaultValue) const
{
    const RPreferenceData::Ptr record = GetDataFromKey(key);
    return record ? record->GetDate() : defaultValue;
}

QColor RPreferences::GetColor(const QString& key) const
{
    return GetColor(key, QColor(0, 0, 0));
}

QColor RPreferences::GetColor(const QString& key, const QColor& defaultValue) const
{
    const RPreferenceData::Ptr record = GetDataFromKey(key);
    return record ? record->GetColor() : defaultValue;
}

void RPreferences::SaveWindowLocation(const QRect& place, const QString& name, bool positionOnly)
{
    if (place.left() == kParked || place.top() == kParked)
        return;
    QString value = QString::number(place.left()) + u',' + QString::number(place.top());
    if (!positionOnly)
        value += u',' + QString::number(place.width()) + u',' + QString::number(place.height());
    SetString(name + kWindowSuffix, value);
}

std::optional<QRect> RPreferences::RestoreWindowLocation(const QRect& place,
                                                         const QString& name) const
{
    const QString key = name + kWindowSuffix;
    if (!KeyExists(key))
        return std::nullopt;
    const QString value = GetString(key, QString());
    const QString comma = QStringLiteral(",");
    const int fields = TextKit::CountFields(value, comma);
    // A missing top (or left) reads as 0, as any text that is no number does.
    const int left = NumberKit::IntVal(TextKit::NthField(value, comma, 1));
    const int top = NumberKit::IntVal(TextKit::NthField(value, comma, 2));
    if (left < 0 || top < 0)
        return std::nullopt;
    QRect r = place;
    r.moveTo(left, top);
    if (fields == 4) {
        const int width = NumberKit::IntVal(TextKit::NthField(value, comma, 3));
        const int height = NumberKit::IntVal(TextKit::NthField(value, comma, 4));
        // A window is never shrunk to nothing by a damaged value.
        if (width > 0 && height > 0)
            r.setSize(QSize(width, height));
    }
    return r;
}
