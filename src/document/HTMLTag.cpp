// SPDX-License-Identifier: GPL-3.0-or-later
// The element's public face: its attribute store, its names and children, and copies.
#include "HTMLTag.h"

#include "ElementStore.h"
#include "TagText.h"
#include "ValueEscapes.h"

#include "framework/TextKit.h"

#include <algorithm>
#include <deque>

using namespace TagText;

HTMLTag::Extra::~Extra() = default;

// A single shared empty string, so that a member returning a reference has something to refer to
// when no text is present.
const QString& SparseText::empty()
{
    static const QString none;
    return none;
}

// Likewise, a shared empty child list for references to the children of an element that has none.
const QList<HTMLTag::Ptr>& HTMLTag::ChildList::none()
{
    static const QList<Ptr> empty;
    return empty;
}

HTMLTag::HTMLTag() = default;

HTMLTag::HTMLTag(const QString& text)
{
    ParseDocument(text);
}

HTMLTag::~HTMLTag() = default;

HTMLTag::Ptr HTMLTag::fromText(const QString& text)
{
    return std::make_shared<HTMLTag>(text);
}

// ---------------------------------------------------------------------------------------
// Attribute store

HTMLTag::Extra& HTMLTag::extra()
{
    // Made on first need; an element with no owned texts, no copy of its source, no unread
    // children and no debug text never allocates one.
    if (!mExtra)
        mExtra = std::make_unique<Extra>();
    return *mExtra;
}

QString HTMLTag::textOf(Slot s) const
{
    // An owned slot reads its entry in the owned list; a span is decoded from its bytes as UTF-8.
    if (isOwned(s))
        return ownedText(s);
    return utf8Text(spanOf(s));
}

HTMLTag::Slot HTMLTag::ownedSlot(const QString& text)
{
    // Always appends and never reuses an entry: with two owned texts already, the new slot gets
    // index 2 and len kOwned.
    QStringList& owned = extra().owned;
    owned.append(text);
    return Slot{quint32(owned.size() - 1), kOwned};
}

void HTMLTag::setSlot(Slot& slot, const QString& text)
{
    // An owned slot is rewritten in place, and mExtra must exist because the slot is owned; a span
    // slot becomes a new owned text, and the bytes it pointed at stay untouched.
    if (isOwned(slot))
        mExtra->owned[slot.at] = text;
    else
        slot = ownedSlot(text);
}

quint32 HTMLTag::ownedName(Slot name)
{
    // Gives the name in the form Attr.name stores an owned text: its index with kOwned set.
    return ownedSlot(textOf(name)).at | kOwned;
}

void HTMLTag::appendAttribute(const QString& name, const QString& value)
{
    Attr a;
    const Slot n = ownedSlot(name);
    setAttr(a, n, ownedSlot(value));
    mAttrs.push_back(a);
}

void HTMLTag::clearAttributes()
{
    // When unread children or debug text remain, mExtra is kept for them and only its owned texts
    // and source copy are emptied. Clearing mBase keeps the next adoptSource from skipping its
    // work.
    mAttrs.clear();
    // Unread children are children, not attributes, and the text SetStream was handed is
    // neither.
    if (hasUnread() || (mExtra && !mExtra->debug.isEmpty())) {
        mExtra->owned.clear();
        mExtra->source.clear();
    } else {
        mExtra.reset();
    }
    mBase = nullptr;
}

void HTMLTag::clearChildren()
{
    // The close-tag count and any unread children go together with the list, so later nesting
    // starts from nothing.
    mTagArray.clear();
    mCloseChildren = 0;
    if (mExtra)
        mExtra->unread.reset();
}

void HTMLTag::adoptSource(const QByteArray& source, bool kept)
{
    // Whatever the element's spans lie in lives as long as the element, so the same start is
    // the same bytes.
    if (mBase == source.constData())
        return;
    // Every span name and value is copied into an owned text before mBase moves to the new bytes,
    // so no slot is left pointing into bytes the element no longer tracks.
    for (Attr& a : mAttrs) {
        Slot name = nameOf(a);
        Slot value = valueOf(a);
        if (!isOwned(name))
            name = ownedSlot(textOf(name));
        if (!isOwned(value))
            value = ownedSlot(textOf(value));
        setAttr(a, name, value);
    }
    // With kept set, the element stores no copy of source and drops any copy it had; otherwise it
    // keeps the QByteArray itself in mExtra.
    if (kept) {
        if (mExtra)
            mExtra->source.clear();
    } else {
        extra().source = source;
    }
    mBase = source.constData();
}

bool HTMLTag::nameMatches(Slot name, const QString& wantedTrimmed, bool wantedAscii) const
{
    if (isOwned(name))
        return namesMatch(ownedText(name), wantedTrimmed);
    const QByteArrayView span = spanOf(name);
    // Example: the span "Color" against "color" matches byte for byte. The span "colour" has a
    // different length but is all ASCII, so it returns false without decoding anything.
    if (wantedAscii) {
        // Both ASCII: equal ignoring case only byte for byte. A byte above ASCII may fold to
        // an ASCII letter: the library decides then.
        bool ascii = true;
        if (span.size() == wantedTrimmed.size()) {
            const char16_t* w = reinterpret_cast<const char16_t*>(wantedTrimmed.constData());
            qsizetype k = 0;
            for (; k < span.size(); ++k) {
                const char b = span[k];
                if (b & 0x80) {
                    ascii = false;
                    break;
                }
                // Narrowing the wanted character to char is exact here, because wantedAscii says
                // every one of them is below 0x80.
                if (asciiLower(b) != asciiLower(char(w[k])))
                    break;
            }
            if (k == span.size())
                return true;
        }
        if (ascii) {
            for (const char b : span) {
                if (b & 0x80) {
                    ascii = false;
                    break;
                }
            }
        }
        if (ascii)
            return false;
    }
    // Reached for an owned-free span when the wanted name is not ASCII or the span holds a byte
    // above ASCII: the span is decoded and left to namesMatch.
    return namesMatch(utf8Text(span), wantedTrimmed);
}

qsizetype HTMLTag::AttributeIndex(const QString& name, qsizetype before) const
{
    // The name is trimmed and the first match wins. A negative before searches every attribute;
    // otherwise only those below index before are searched. The result is -1 when none matches.
    const QString wanted = name.trimmed();
    const bool ascii = isAscii(wanted);
    const qsizetype count = qsizetype(mAttrs.size());
    const qsizetype end = before < 0 ? count : std::min(before, count);
    for (qsizetype i = 0; i < end; ++i) {
        if (nameMatches(nameOf(mAttrs[i]), wanted, ascii))
            return i;
    }
    return -1;
}

qsizetype HTMLTag::EarlierSameName(qsizetype index) const
{
    // The first attribute before index with the same name, or -1 when that index holds the first
    // of its name.
    return AttributeIndex(textOf(nameOf(mAttrs[index])), index);
}

QString HTMLTag::GetValue(const QString& name, const QString& defaultValue) const
{
    const qsizetype i = AttributeIndex(name);
    // Only a stored value is decoded through ValueEscapes; defaultValue is returned exactly as
    // given.
    return i < 0 ? defaultValue : decodeValue(textOf(valueOf(mAttrs[i])));
}

QString HTMLTag::GetValuePrefix(const QString& name, qsizetype maxChars) const
{
    const qsizetype i = AttributeIndex(name);
    if (i < 0 || maxChars <= 0)
        return QString();
    // A character comes from at most 3 stored ones ("%13"); 2 more keep an escape cut at the
    // end from changing the characters before it. A stored character takes at most 3 bytes.
    const qsizetype storedChars = 3 * maxChars + 2;
    const Slot s = valueOf(mAttrs[i]);
    QString stored;
    if (isOwned(s)) {
        const QString& text = ownedText(s);
        stored = text.size() <= storedChars ? text : text.left(storedChars);
        // Cutting owned text can leave a high surrogate without its partner; it is chopped off.
        if (stored.size() < text.size() && stored.back().isHighSurrogate())
            stored.chop(1);
    } else {
        QByteArrayView bytes = spanOf(s);
        // Example: maxChars 10 gives storedChars 32, and a span is cut at 99 bytes. The cut then
        // steps back over bytes of the form 10xxxxxx, so it never falls inside a character.
        qsizetype cut = 3 * storedChars + 3;
        if (bytes.size() > cut) {
            // Not within a character's bytes.
            while (cut > 0 && (uchar(bytes[cut]) & 0xC0) == 0x80)
                --cut;
            bytes = bytes.first(cut);
        }
        stored = utf8Text(bytes);
    }
    // One more than asked for tells whether the last one asked for begins a pair.
    QString value = ValueEscapes::decodePrefix(stored, maxChars + 1);
    if (value.size() > maxChars) {
        // Example: maxChars 3 and a decoded "ab" followed by a surrogate pair, four units in all.
        // Unit 2 is a high surrogate, so only "ab" is kept rather than half a pair.
        const qsizetype n = value.at(maxChars - 1).isHighSurrogate() ? maxChars - 1 : maxChars;
        value.truncate(n);
    }
    return value;
}

void HTMLTag::SetValue(const QString& name, const QString& value)
{
    // SetValue and AddAttribute do the same thing: a name already present is changed, never added
    // a second time.
    ChangeAttribute(name, name, value);
}

void HTMLTag::AddAttribute(const QString& name, const QString& value)
{
    ChangeAttribute(name, name, value);
}

void HTMLTag::ChangeAttribute(const QString& oldName, const QString& newName, const QString& value)
{
    QString oldN = oldName.trimmed();
    QString newN = newName.trimmed();
    // An empty name falls back to the other one; when both are empty, nothing changes.
    if (newN.isEmpty())
        newN = oldN;
    if (oldN.isEmpty())
        oldN = newN;
    if (oldN.isEmpty())
        return;

    const QString encoded = encodeValue(value);
    const bool ascii = isAscii(oldN);
    const bool newAscii = isAscii(newN);
    bool matched = false;
    // Every attribute whose name matches gets the new value and name, not just the first; only
    // when none matches is a new one appended.
    for (Attr& a : mAttrs) {
        Slot name = nameOf(a);
        if (nameMatches(name, oldN, ascii)) {
            Slot valueSlot = valueOf(a);
            setSlot(valueSlot, encoded);
            // A name read from text that already is the new one, letter for letter, stays.
            const bool same = !isOwned(name) && newAscii && name.len == quint32(newN.size())
                && std::equal(newN.cbegin(), newN.cend(), spanOf(name).begin(),
                              [](QChar c, char b) { return c.unicode() == uchar(b); });
            if (!same)
                setSlot(name, newN);
            setAttr(a, name, valueSlot);
            matched = true;
        }
    }
    if (!matched)
        appendAttribute(newN, encoded);
}

void HTMLTag::RemoveAttributeAt(qsizetype index)
{
    // An index outside the list matches no position, so nothing is removed; RemoveAttribute relies
    // on this when the name is not found and the index is -1.
    RemoveAttributesIf([index](qsizetype i) { return i == index; });
}

void HTMLTag::RemoveAttributesIf(const std::function<bool(qsizetype)>& removed)
{
    // removed is asked exactly once for each index, in order: the first loop stops at the first
    // removed index, and the main loop does not ask again for it.
    const qsizetype count = mAttrs.size();
    qsizetype first = 0;
    while (first < count && !removed(first))
        ++first;
    // A list that loses nothing stays as it is, mark of its written form and all.
    if (first == count)
        return;
    // One compacting pass: each attribute moves once, whatever number goes. Nothing from the
    // attribute asked about on has moved yet.
    const qsizetype ownedCount = mExtra ? mExtra->owned.size() : 0;
    std::vector<bool> ownedGone(size_t(ownedCount), false);
    bool anyOwnedGone = false;
    // Only from here on is a packed list unpacked and its written mark dropped.
    Attr* attrs = mAttrs.begin();
    qsizetype kept = first;
    for (qsizetype i = first; i < count; ++i) {
        if (i > first && !removed(i)) {
            attrs[kept++] = attrs[i];
            continue;
        }
        for (const Slot s : {nameOf(attrs[i]), valueOf(attrs[i])}) {
            if (isOwned(s)) {
                ownedGone[s.at] = true;
                anyOwnedGone = true;
            }
        }
    }
    mAttrs.truncate(kept);
    if (!anyOwnedGone)
        return;
    // The owned texts left close up in order; each kept slot takes its text's new index.
    QStringList& owned = mExtra->owned;
    // Example: owned texts A, B, C with B gone give movedTo 0, 1, 1; C moves to index 1 and the
    // list shrinks to two. The entry for a gone text is never read.
    std::vector<quint32> movedTo(static_cast<size_t>(ownedCount));
    quint32 next = 0;
    for (qsizetype i = 0; i < ownedCount; ++i) {
        movedTo[size_t(i)] = next;
        if (ownedGone[size_t(i)])
            continue;
        if (qsizetype(next) != i)
            owned[next] = std::move(owned[i]);
        ++next;
    }
    owned.resize(next);
    for (Attr& a : mAttrs) {
        Slot name = nameOf(a);
        Slot value = valueOf(a);
        for (Slot* t : {&name, &value}) {
            if (isOwned(*t))
                t->at = movedTo[t->at];
        }
        setAttr(a, name, value);
    }
}

void HTMLTag::SetStoredValueAt(qsizetype index, const QString& stored)
{
    // The text is stored as given, without the encoding SetValue applies; the index must be in
    // range.
    Attr& a = mAttrs[index];
    const Slot name = nameOf(a);
    Slot value = valueOf(a);
    setSlot(value, stored);
    setAttr(a, name, value);
}

void HTMLTag::RemoveAttribute(const QString& name)
{
    // A missing name gives -1, which removes nothing.
    RemoveAttributeAt(AttributeIndex(name));
}

int HTMLTag::AttributeCount() const
{
    return int(mAttrs.size());
}

QStringList HTMLTag::AttributeNames() const
{
    QStringList out;
    out.reserve(qsizetype(mAttrs.size()));
    // In a const member the list is walked with the copying iterator, so a packed list is read
    // without being unpacked.
    for (const Attr& a : mAttrs)
        out.append(textOf(nameOf(a)));
    return out;
}

QStringList HTMLTag::StoredValues() const
{
    QStringList out;
    out.reserve(qsizetype(mAttrs.size()));
    for (const Attr& a : mAttrs)
        out.append(textOf(valueOf(a)));
    return out;
}

QString HTMLTag::StoredValueAt(qsizetype index) const
{
    // Returns the raw stored form, not decoded; the index is not checked, unlike GetAttribute.
    return textOf(valueOf(mAttrs[index]));
}

HTMLTag::StoredText HTMLTag::StoredValueText(qsizetype index) const
{
    // Exactly one side is set: the byte view for a span, or a pointer to the owned string. Neither
    // copies the text.
    const Slot s = valueOf(mAttrs[index]);
    if (isOwned(s))
        return StoredText{QByteArrayView(), &ownedText(s)};
    return StoredText{spanOf(s), nullptr};
}

QString HTMLTag::GetAttribute(int index) const
{
    if (index < 0 || index >= qsizetype(mAttrs.size()))
        return QString();
    return textOf(nameOf(mAttrs[index]));
}

bool HTMLTag::AttributeFound(const QString& name) const
{
    // Unlike AttributeIndex, the name is compared untrimmed, as the full text of each attribute's
    // name.
    for (const Attr& a : mAttrs) {
        if (TextKit::EqualsCI(textOf(nameOf(a)), name))
            return true;
    }
    return false;
}

QString HTMLTag::encodeValue(const QString& text)
{
    return ValueEscapes::encode(text);
}

QString HTMLTag::decodeValue(const QString& text)
{
    return ValueEscapes::decode(text);
}

QString HTMLTag::debugString() const
{
    return mExtra ? mExtra->debug.str() : QString();
}

// ---------------------------------------------------------------------------------------
// Names and children

void HTMLTag::SetTagName(const QString& name)
{
    mAttrs.markAsWritten(false);
    // A blank name becomes "META"; renaming drops the as-written mark, since the start tag no
    // longer matches the bytes.
    mTagName = name.trimmed().isEmpty() ? QStringLiteral("META") : name;
}

void HTMLTag::AddTag(const Ptr& child)
{
    if (!child)
        return;
    // Unread children are expanded first, so the new child comes after them.
    expandUnread();
    mTagArray.append(child);
    if (child->isClose())
        ++mCloseChildren;
    // Without a close tag among the children re-nesting leaves the list as it is, so the
    // common case is a plain append.
    if (mCloseChildren > 0)
        ParseTagList();
}

void HTMLTag::AddTag(const QString& tagText)
{
    AddTag(fromText(tagText));
}

QList<HTMLTag::Ptr>& HTMLTag::Children()
{
    // Both overloads expand unread children before handing out the list, so callers never see it
    // partly read.
    expandUnread();
    return mTagArray.list();
}

const QList<HTMLTag::Ptr>& HTMLTag::Children() const
{
    expandUnread();
    return mTagArray.list();
}

HTMLTag::Ptr HTMLTag::TagList(int index) const
{
    expandUnread();
    if (index < 0 || index >= mTagArray.size())
        return nullptr;
    return mTagArray[index];
}

QList<HTMLTag::Ptr> HTMLTag::TagList(const QString& name) const
{
    expandUnread();
    // An empty name selects every child; otherwise names are compared ignoring case.
    if (name.isEmpty())
        return mTagArray.list();
    QList<Ptr> out;
    for (const Ptr& child : mTagArray) {
        if (TextKit::EqualsCI(child->GetTagName(), name))
            out.append(child);
    }
    return out;
}

int HTMLTag::TagCount(const QString& name) const
{
    expandUnread();
    if (name.isEmpty())
        return int(mTagArray.size());
    int n = 0;
    for (const Ptr& child : mTagArray) {
        if (TextKit::EqualsCI(child->GetTagName(), name))
            ++n;
    }
    return n;
}

void HTMLTag::ParseTagList()
{
    expandUnread();
    std::deque<Ptr> working(mTagArray.begin(), mTagArray.end());
    QList<Ptr> result;
    result.reserve(mTagArray.size());

    while (!working.empty()) {
        const Ptr first = working.front();
        const QString name = first->GetTagName();
        size_t match = 0;
        // Only the next child with the same name is considered. Example: A, A, close A leaves the
        // first A as it is and nests nothing under it, then puts the second A around nothing.
        for (size_t j = 1; j < working.size(); ++j) {
            if (TextKit::EqualsCI(working[j]->GetTagName(), name)) {
                match = j;
                break;
            }
        }
        if (match > 0 && working[match]->isClose()) {
            // The opening element is replaced by one read back from its written form, which
            // then takes the elements up to the close tag as its children.
            const Ptr opened = fromText(first->GetStream());
            result.append(opened);
            working.pop_front();
            for (size_t k = 1; k < match; ++k) {
                Ptr inner = working.front();
                working.pop_front();
                // AddTag may nest again inside the new element when the inner children bring close
                // tags of their own.
                opened->AddTag(inner);
            }
            working.pop_front(); // the close tag itself is dropped
        } else {
            result.append(first);
            working.pop_front();
        }
    }

    mTagArray = result;
    mCloseChildren = 0;
    // Close tags without a matching opening stay in the list and are counted again, so a later
    // AddTag retries the nesting.
    for (const Ptr& child : mTagArray) {
        if (child->isClose())
            ++mCloseChildren;
    }
}

// ---------------------------------------------------------------------------------------
// Copying

HTMLTag::Ptr HTMLTag::getCopy(bool /*flag*/) const
{
    // The flag is ignored. The copy is built through public setters: every attribute becomes owned
    // text, decoded by GetValue and encoded again by SetValue. A name already copied is set again
    // with the first attribute's value rather than added.
    auto copy = std::make_shared<HTMLTag>();
    copy->SetTagName(GetTagName());
    copy->Text = Text;
    expandUnread();
    for (const Attr& a : mAttrs) {
        const QString name = textOf(nameOf(a));
        copy->SetValue(name, GetValue(name, QString()));
    }
    // Children are copied deeply; AddTag nests them again if the list holds close tags.
    for (const Ptr& child : mTagArray)
        copy->AddTag(child->getCopy(true));
    return copy;
}
