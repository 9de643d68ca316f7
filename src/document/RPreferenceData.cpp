// SPDX-License-Identifier: GPL-3.0-or-later
#include "RPreferenceData.h"

#include "framework/NumberKit.h"
#include "framework/TextKit.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kTagName = QStringLiteral("RPReferenceData0100");
const QString kKey = QStringLiteral("key");
const QString kType = QStringLiteral("type");
const QString kValue = QStringLiteral("value");

// About three million years either way: far beyond any real date, and safe for QDateTime's
// millisecond arithmetic.
constexpr qint64 kSecondsLimit = 100'000'000'000'000LL;

QDateTime macEpoch()
{
    return QDateTime(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC);
}

}

RPreferenceData::RPreferenceData()
{
    SetTagName(kTagName);
    SharedConstructor();
}

RPreferenceData::RPreferenceData(const QString& text) : RPreferenceData()
{
    // Read here rather than through the base's text constructor, so that this record's own
    // parse handler runs.
    ParseDocument(text);
    SharedConstructor();
}

void RPreferenceData::SharedConstructor()
{
    mChanged = false;
}

void RPreferenceData::Event_FinishParse()
{
    if (Parse)
        Parse();
}

void RPreferenceData::SetString(const QString& s)
{
    SetValue(kType, QStringLiteral("String"));
    SetValue(kValue, s);
    mChanged = true;
}

QString RPreferenceData::GetString() const
{
    return GetValue(kValue, QString());
}

void RPreferenceData::SetNumber(double n)
{
    SetValue(kType, QStringLiteral("Number"));
    SetValue(kValue, NumberKit::FormatNumber(n));
    mChanged = true;
}

double RPreferenceData::GetNumber() const
{
    return NumberKit::Val(GetString());
}

void RPreferenceData::SetBoolean(bool b)
{
    SetValue(kValue, b ? QStringLiteral("true") : QStringLiteral("false"));
}

bool RPreferenceData::GetBoolean() const
{
    const QString v = GetString();
    return TextKit::EqualsCI(v, QStringLiteral("true")) || v == u"1";
}

qint64 RPreferenceData::TotalSeconds(const QDateTime& d)
{
    if (!d.isValid())
        return 0;
    // The count is of wall-clock seconds: the local fields read as if they were UTC.
    const QDateTime local = d.toLocalTime();
    const QDateTime fields(local.date(), local.time(), Qt::UTC);
    return std::clamp(macEpoch().secsTo(fields), -kSecondsLimit, kSecondsLimit);
}

QDateTime RPreferenceData::FromTotalSeconds(qint64 seconds)
{
    const QDateTime fields = macEpoch().addSecs(std::clamp(seconds, -kSecondsLimit, kSecondsLimit));
    return QDateTime(fields.date(), fields.time(), Qt::LocalTime);
}

void RPreferenceData::SetDate(const QDateTime& d)
{
    if (!d.isValid())
        return;
    SetValue(kType, QStringLiteral("Date"));
    SetValue(kValue, NumberKit::FormatNumber(double(TotalSeconds(d))));
    mChanged = true;
}

QDateTime RPreferenceData::GetDate() const
{
    const double v = NumberKit::Val(GetString());
    const double clamped =
        std::isnan(v) ? 0.0 : std::clamp(v, -double(kSecondsLimit), double(kSecondsLimit));
    return FromTotalSeconds(qint64(clamped));
}

void RPreferenceData::SetColor(const QColor& c)
{
    QString v;
    v += QChar(char16_t(c.red()));
    v += QChar(char16_t(c.green()));
    v += QChar(char16_t(c.blue()));
    SetValue(kValue, v);
    mChanged = true;
}

QColor RPreferenceData::GetColor() const
{
    const QString v = GetString();
    // A missing character counts as 0, so a short value keeps the channels it has.
    auto channel = [&](int i) { return i < v.size() ? std::min<int>(v[i].unicode(), 255) : 0; };
    return QColor(channel(0), channel(1), channel(2));
}

void RPreferenceData::SetObject(const Ptr& r)
{
    if (!r)
        return;
    SetValue(kValue, r->GetStream());
    mChanged = true;
}

RPreferenceData::Ptr RPreferenceData::GetObject() const
{
    return std::make_shared<RPreferenceData>(GetString());
}

void RPreferenceData::SetType(const QString& t)
{
    SetValue(kType, t);
    mChanged = true;
}

QString RPreferenceData::GetType() const
{
    return GetValue(kType, QString());
}

void RPreferenceData::SetKey(const QString& k)
{
    SetValue(kKey, k);
}

QString RPreferenceData::GetKey() const
{
    return GetValue(kKey, QString());
}

bool RPreferenceData::MakeWritable()
{
    // The writer has no close form: a close tag is written as an opening one, whose name is
    // read trimmed (the reader trimmed it before taking the "/" off).
    QString name = mTagName;
    if (mCloseTag) {
        name = name.trimmed();
        if (name != mTagName && name == u"!--")
            return false;
    }
    if (name.contains(u'<') || name.startsWith(u'/'))
        return false;
    mTagName = name;
    mCloseTag = false;
    // Written children would read back as records of their own.
    mTagArray.clear();
    const bool comment = mTagName == u"!--";
    // A nameless attribute is written without "=" and reads back as no attribute at all;
    // a "<" in a name would open a record of its own. Such go all at once after the walk: a
    // damaged record may hold a great many.
    std::vector<qsizetype> unwritable;
    for (qsizetype i = AttributeCount() - 1; i >= 0; --i) {
        const QString attrName = GetAttribute(int(i));
        if (!comment && (attrName.isEmpty() || attrName.contains(u'<'))) {
            unwritable.push_back(i);
            continue;
        }
        const QString value = StoredValueAt(i);
        if (value.contains(u'<'))
            SetStoredValueAt(i, QString(value).replace(u'<', QStringLiteral("%60")));
    }
    if (!unwritable.empty()) {
        // Asked front to back: the indexes were gathered back to front.
        auto next = unwritable.crbegin();
        RemoveAttributesIf([&](qsizetype i) {
            if (next == unwritable.crend() || *next != i)
                return false;
            ++next;
            return true;
        });
    }
    return true;
}

bool RPreferenceData::IsWellFormed() const
{
    const int count = AttributeCount();
    if (mTagName != kTagName || mCloseTag || count < 1 || count > 3 || GetAttribute(0) != kKey)
        return false;
    for (int i = 1; i < count; ++i) {
        const QString name = GetAttribute(i);
        if ((name != kType && name != kValue) || (i == 2 && name == GetAttribute(1)))
            return false;
    }
    return true;
}

QString RPreferenceData::EncodeHexString(const QString& /*s*/) const
{
    return QString();
}

QString RPreferenceData::DecodeHexString(const QString& /*s*/) const
{
    return QString();
}
