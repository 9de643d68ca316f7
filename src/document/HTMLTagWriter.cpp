// SPDX-License-Identifier: GPL-3.0-or-later
// The writer: an element and its children as tag text, copying what was read as it is written.
#include "HTMLTag.h"

#include "ElementStore.h"
#include "StreamOut.h"
#include "TagText.h"

#include "framework/FileKit.h"

#include <cstring>
#include <memory>

using namespace TagText;

QString HTMLTag::GetStream() const
{
    QByteArray out;
    AppendStream(out);
    return utf8Text(out);
}

void HTMLTag::appendSlot(QByteArray& out, Slot s) const
{
    if (isOwned(s))
        appendUtf8(out, ownedText(s));
    else
        out.append(mBase + s.at, s.len);
}

void HTMLTag::writeSlot(StreamOut& out, Slot s) const
{
    if (isOwned(s))
        appendUtf8(out.bytes(), ownedText(s));
    else
        out.appendStored(mBase + s.at, s.len);
}

bool HTMLTag::slotContains(Slot s, char c) const
{
    if (isOwned(s))
        return ownedText(s).contains(QLatin1Char(c));
    return std::memchr(mBase + s.at, c, s.len) != nullptr;
}

qsizetype HTMLTag::writtenFormRun(qsizetype first) const
{
    // Each attribute as written: a blank, the name, '="', the value (which then holds no '"')
    // and '"'; the next one's blank follows at once. Only spans qualify; the byte after a
    // value's span is inside its bytes or their closing zero.
    const qsizetype count = qsizetype(mAttrs.size());
    quint32 end = 0;
    qsizetype i = first;
    for (; i < count; ++i) {
        const Attr& a = mAttrs[i];
        if ((a.name & kOwned) || isOwned(valueOf(a)))
            break;
        const Slot name = nameOf(a);
        const quint32 nameEnd = name.at + name.len;
        if (name.len == 0 || name.at == 0 || a.valueAt != nameEnd + 2)
            break;
        if (i > first && name.at - 1 != end)
            break;
        if (mBase[name.at - 1] != ' ' || mBase[nameEnd] != '=' || mBase[nameEnd + 1] != '"'
            || mBase[a.valueAt + a.valueLen] != '"'
            || std::memchr(mBase + a.valueAt, '"', a.valueLen))
            break;
        end = a.valueAt + a.valueLen + 1;
    }
    return i;
}

bool HTMLTag::appendStartTagAsRead(StreamOut& out) const
{
    // "<", the name, the attributes and ">" as they lie, when all of it was read in the form
    // written here. The reader marks the tags it read so; others are looked at here.
    const qsizetype count = qsizetype(mAttrs.size());
    if (count == 0)
        return false;
    quint32 firstNameAt = 0;
    quint32 lastValueEnd = 0;
    mAttrs.spanOfAll(firstNameAt, lastValueEnd);
    const quint32 first = firstNameAt - 1;
    const quint32 end = lastValueEnd + 1;
    const quint32 nameLen = quint32(mTagName.size());
    if (mAttrs.asWritten()) {
        out.appendStored(mBase + first - nameLen - 1, end + 1 - (first - nameLen - 1));
        return true;
    }
    if (writtenFormRun(0) != count)
        return false;
    if (first <= nameLen || mBase[end] != '>' || mBase[first - nameLen - 1] != '<')
        return false;
    const char* name = mBase + first - nameLen;
    for (quint32 k = 0; k < nameLen; ++k) {
        const char16_t c = mTagName.at(k).unicode();
        if (c >= 0x80 || c != uchar(name[k]))
            return false;
    }
    out.appendStored(name - 1, end + 1 - (first - nameLen - 1));
    return true;
}

void HTMLTag::AppendStream(QByteArray& out) const
{
    StreamOut stream(out);
    WriteStream(stream);
    stream.finish();
}

void HTMLTag::WriteStream(StreamOut& out) const
{
    if (mPlainData) {
        if (!mAttrs.empty())
            writeSlot(out, valueOf(mAttrs.front()));
        return;
    }
    if (!appendStartTagAsRead(out)) {
        out.bytes() += '<';
        appendUtf8(out.bytes(), mTagName);
        const qsizetype count = qsizetype(mAttrs.size());
        for (qsizetype i = 0; i < count;) {
            // Attributes read in the very form written here lie one after another in the
            // bytes they were read from: such a run is copied whole.
            const qsizetype run = writtenFormRun(i);
            if (run > i) {
                const quint32 from = nameOf(mAttrs[i]).at - 1;
                const Attr& last = mAttrs[run - 1];
                out.appendStored(mBase + from, last.valueAt + last.valueLen + 1 - from);
                i = run;
                continue;
            }
            const Attr& a = mAttrs[i++];
            out.bytes() += ' ';
            const Slot name = nameOf(a);
            const Slot value = valueOf(a);
            writeSlot(out, name);
            if ((name.len & ~kOwned) == 0 && (!isOwned(name) || ownedText(name).isEmpty())) {
                writeSlot(out, value);
            } else {
                const char quote = slotContains(value, '"') ? '\'' : '"';
                QByteArray& bytes = out.bytes();
                bytes += '=';
                bytes += quote;
                writeSlot(out, value);
                out.bytes() += quote;
            }
        }
        out.bytes() += '>';
    }
    for (const Ptr& child : mTagArray) {
        if (!child->MarkAsDeleted)
            child->WriteStream(out);
    }
    if (hasUnread())
        appendUnread(out);
    // Nothing is added for an element without children or text, so that the start tags of
    // neighbours read as written go on as one run of the bytes read.
    if (!Text.isEmpty())
        appendUtf8(out.bytes(), Text.str());
    if (!mTagArray.isEmpty() || hasUnread() || !Text.isEmpty()) {
        QByteArray& bytes = out.bytes();
        bytes += "</";
        appendUtf8(bytes, mTagName);
        bytes += '>';
    }
    out.step();
}

bool HTMLTag::WriteDocument(const QString& path, const QString& fileType) const
{
    QByteArray bytes;
    AppendStream(bytes);
    if (UseBase64Encoding) {
        const QByteArray encoded = bytes.toBase64();
        QByteArray lines;
        lines.reserve(encoded.size() + encoded.size() / 76 + 1);
        for (qsizetype i = 0; i < encoded.size(); i += 76) {
            if (i > 0)
                lines += '\n';
            lines += encoded.mid(i, 76);
        }
        bytes = lines;
    }
    return FileKit::WriteFileAtomically(path, bytes, fileType);
}

void HTMLTag::appendUnread(StreamOut& out) const
{
    const UnreadChildren& unread = *mExtra->unread;
    const QByteArray& source = unread.store->source;
    std::unique_ptr<HTMLTag> scratch;
    for (const Slot run : unread.runs) {
        const quint32 len = run.len & ~kOwned;
        if (isOwned(run)) {
            out.appendStored(source.constData() + run.at, len);
            continue;
        }
        if (!scratch)
            scratch = std::make_unique<HTMLTag>();
        scratch->mAttrs.clear();
        if (scratch->mExtra)
            scratch->mExtra->owned.clear();
        scratch->readTag(source, run.at, len);
        // Its bytes are gone once the next one is read: a copy.
        scratch->AppendStream(out.bytes());
    }
}
