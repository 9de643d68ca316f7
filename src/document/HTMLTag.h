// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "AttributeList.h"
#include "TagName.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <memory>
#include <vector>

class ElementStore;
class StreamOut;
struct UnreadChildren;

// A text that most elements leave empty: it takes room only once set. Reads as a QString.
class SparseText {
public:
    SparseText() = default;
    SparseText(const SparseText& other) { *this = other.str(); }
    SparseText& operator=(const SparseText& other)
    {
        if (this != &other)
            *this = other.str();
        return *this;
    }
    SparseText& operator=(const QString& text)
    {
        if (text.isNull())
            mText.reset();
        else if (mText)
            *mText = text;
        else
            mText = std::make_unique<QString>(text);
        return *this;
    }
    const QString& str() const { return mText ? *mText : empty(); }
    operator const QString&() const { return str(); }
    bool isEmpty() const { return !mText || mText->isEmpty(); }
    friend bool operator==(const SparseText& a, const QString& b) { return a.str() == b; }
    friend bool operator==(const QString& a, const SparseText& b) { return a == b.str(); }
    friend bool operator!=(const SparseText& a, const QString& b) { return a.str() != b; }
    friend bool operator!=(const QString& a, const SparseText& b) { return a != b.str(); }

private:
    static const QString& empty();
    std::unique_ptr<QString> mText;
};

// One element of the tag-tree text format: a tag name, ordered attributes (stored escaped),
// ordered children and a deletion mark. Every record the program keeps is one.
//
// Its parts: AttributeList (the attributes, 4 or 12 bytes each), TagName (its name, shared
// among elements), ElementStore (the memory of the elements read from one document),
// ValueEscapes, and its reader and writer (HTMLTagReader.cpp, HTMLTagWriter.cpp).
//
// Subclasses take part in reading through the virtual Event_ handlers. A C++ constructor
// cannot dispatch to a subclass, so a subclass does its "Open" setup in its own constructor.
class HTMLTag {
public:
    using Ptr = std::shared_ptr<HTMLTag>;

    // A child list that takes room only once asked for: most elements never have children.
    class ChildList {
    public:
        QList<Ptr>& list()
        {
            if (!mList)
                mList = std::make_unique<QList<Ptr>>();
            return *mList;
        }
        const QList<Ptr>& list() const { return mList ? *mList : none(); }
        qsizetype size() const { return mList ? mList->size() : 0; }
        bool isEmpty() const { return !mList || mList->isEmpty(); }
        const Ptr& operator[](qsizetype i) const { return (*mList)[i]; }
        // Walks over every element: no list is looked up for the many without one.
        const Ptr* begin() const { return mList ? mList->constData() : nullptr; }
        const Ptr* end() const { return mList ? mList->constData() + mList->size() : nullptr; }
        void append(const Ptr& child) { list().append(child); }
        void append(QList<Ptr>&& children) { list().append(std::move(children)); }
        // The list itself stays: Children() hands out references to it.
        void clear()
        {
            if (mList)
                mList->clear();
        }
        ChildList& operator=(QList<Ptr> children)
        {
            if (mList || !children.isEmpty())
                list() = std::move(children);
            return *this;
        }

    private:
        static const QList<Ptr>& none();
        std::unique_ptr<QList<Ptr>> mList;
    };

    HTMLTag();
    // Builds an element and reads the text into it.
    explicit HTMLTag(const QString& text);
    virtual ~HTMLTag();

    HTMLTag(const HTMLTag&) = delete;
    HTMLTag& operator=(const HTMLTag&) = delete;

    // A new plain element read from text (the constructor with a text).
    static Ptr fromText(const QString& text);

    // Attribute store.
    virtual QString GetValue(const QString& name, const QString& defaultValue) const;
    // The first maxChars characters of the value (one fewer rather than half a surrogate
    // pair; "" when there is none), decoding only as much of a long value as they need.
    QString GetValuePrefix(const QString& name, qsizetype maxChars) const;
    virtual void SetValue(const QString& name, const QString& value);
    virtual void AddAttribute(const QString& name, const QString& value);
    virtual void ChangeAttribute(const QString& oldName, const QString& newName,
                                 const QString& value);
    virtual void RemoveAttribute(const QString& name);
    int AttributeCount() const;
    // The stored names and (escaped) values in order, built on each call.
    QStringList AttributeNames() const;
    QStringList StoredValues() const;
    // The stored (escaped) value of the attribute at the 0-based index, which must exist.
    QString StoredValueAt(qsizetype index) const;
    // A stored value as it is kept: UTF-8 bytes of the text it was read from, or a text set
    // since. Walks over many elements read it without building a string.
    struct StoredText {
        QByteArrayView utf8;
        const QString* text = nullptr; // set when the value is not kept as bytes
        qsizetype size() const { return text ? text->size() : utf8.size(); }
    };
    StoredText StoredValueText(qsizetype index) const;
    // Where the attribute list lies, for walks that ask for it ahead of use.
    const void* AttributeStorage() const { return mAttrs.data(); }
    // The 0-based index of the first attribute named name (matched as GetValue matches it:
    // trimmed, letter case ignored) among the attributes before the index before (all of them
    // when before is negative); -1 when there is none.
    qsizetype AttributeIndex(const QString& name, qsizetype before = -1) const;
    // The index of the first attribute before the index whose name matches that attribute's.
    qsizetype EarlierSameName(qsizetype index) const;
    // The name of the attribute at the 0-based index; "" when out of range.
    QString GetAttribute(int index) const;
    bool AttributeFound(const QString& name) const;

    // The stored (escaped) form of a value and back (ValueEscapes).
    static QString encodeValue(const QString& text);
    static QString decodeValue(const QString& text);

    // Names.
    virtual void SetTagName(const QString& name);
    QString GetTagName() const { return mTagName.str(); }
    bool isClose() const { return mCloseTag; }
    bool isPlainData() const { return mPlainData; }

    // Children.
    void AddTag(const Ptr& child);
    void AddTag(const QString& tagText);
    // The child at the 0-based index; null when out of range.
    Ptr TagList(int index) const;
    // The children named name in order (every child for the empty name).
    QList<Ptr> TagList(const QString& name) const;
    // The element's own child list; changes made through it change the element.
    QList<Ptr>& Children();
    const QList<Ptr>& Children() const;
    int TagCount(const QString& name) const;
    // Re-nests the child list at matching close tags.
    void ParseTagList();

    // Writing and copying.
    QString GetStream() const;
    // Appends the element's stream to out as UTF-8.
    void AppendStream(QByteArray& out) const;
    // Writes the element's stream to out as UTF-8; subclasses that change their written form
    // override this. Only reads the element: safe on another thread while nothing changes it.
    virtual void WriteStream(StreamOut& out) const;
    // Writes the element's stream to the file atomically; new files get fileType.
    // Returns false when the file could not be written (the old file is then untouched).
    bool WriteDocument(const QString& path, const QString& fileType) const;
    // A deep copy as a new plain element; the flag has no effect.
    Ptr getCopy(bool flag = true) const;

    // Reading.
    void ParseDocument(const QString& text);
    // Sources this large or larger are read into texts of their own: spans are 32-bit offsets.
    static constexpr qsizetype kSpanSourceLimit = qsizetype(AttributeList::kOwned);
    // Reads UTF-8 text; the element and the elements read keep spans into these bytes, unless
    // there are spanLimit bytes or more (capped at kSpanSourceLimit; tests lower it to take
    // the large sources' way with small ones).
    void ParseDocumentBytes(const QByteArray& utf8, qsizetype spanLimit = kSpanSourceLimit);
    // Reads a whole file; a missing file is created empty with fileType first.
    // Returns false when the file could not be created or read.
    bool ParseDocument(const QString& path, bool flag, const QString& fileType);
    void SetStream(const QString& tagText);
    void AddStream(const QString& tagText);

    // The last text handed to SetStream; kept beside the few other things only some elements
    // need, so it costs the others nothing.
    QString debugString() const;
    SparseText Text;
    bool MarkAsDeleted = false;
    bool UseBase64Encoding = false;

protected:
    bool mPlainData = false;
    bool mCloseTag = false;

private:
    // Children that are close tags; re-nesting is needed only while there are some.
    int mCloseChildren = 0;

protected:
    // Reads one tag text into this element.
    virtual void ParseStream(const QString& tagText);

    // Events raised while reading.
    virtual void Event_FinishParse() {}
    // True when the subclass took the element; it is then not added as a child.
    virtual bool Event_StoreParsedTagExternally(const Ptr& /*tag*/) { return false; }
    virtual void Event_FinishParseDocument() {}
    // True for children of that name that nobody looks at unless asked for: each is kept as
    // the bytes it was read from (a few bytes instead of an element of its own) and becomes
    // an element only when the children are asked for. Not offered to the event above.
    virtual bool Event_ChildIsUnused(const QString& /*tagName*/) const { return false; }
    // The text ended inside a tag, which is not read: its bytes from its "<" on.
    virtual void Event_UnfinishedTag(QByteArrayView /*text*/) {}

    // Attribute access for subclasses that rewrite what they read.
    void RemoveAttributeAt(qsizetype index);
    // Removes every attribute whose 0-based index removed selects, in one pass: removed is
    // asked once for each, front to back, and may look at the attributes from the one asked
    // about on. Texts of the removed attributes leave the owned list.
    void RemoveAttributesIf(const std::function<bool(qsizetype)>& removed);
    void SetStoredValueAt(qsizetype index, const QString& stored);

    TagName mTagName;
    ChildList mTagArray;

private:
    using Slot = AttributeList::Slot;
    using Attr = AttributeList::Attr;
    static constexpr quint32 kOwned = AttributeList::kOwned;
    static Slot nameOf(const Attr& a) { return AttributeList::nameOf(a); }
    static Slot valueOf(const Attr& a) { return AttributeList::valueOf(a); }
    void setAttr(Attr& a, Slot name, Slot value)
    {
        if (!AttributeList::pack(a, name, value))
            a.name = ownedName(name);
    }
    // The name as a text of its own, for the attribute field.
    quint32 ownedName(Slot name);
    // What few elements need: texts set since reading, the bytes the element read itself,
    // children kept as the bytes they were read from (Event_ChildIsUnused; they follow the
    // children in mTagArray) and the last text handed to SetStream.
    struct Extra {
        QStringList owned;
        QByteArray source;
        std::unique_ptr<UnreadChildren> unread;
        SparseText debug;
        ~Extra();
    };
    static bool isOwned(Slot s) { return AttributeList::isOwned(s); }
    QByteArrayView spanOf(Slot s) const { return QByteArrayView(mBase + s.at, s.len); }
    const QString& ownedText(Slot s) const { return mExtra->owned[s.at]; }
    Extra& extra();
    QString textOf(Slot s) const;
    Slot ownedSlot(const QString& text);
    void setSlot(Slot& slot, const QString& text);
    void appendAttribute(const QString& name, const QString& value);
    void clearAttributes();
    // Before spans of another text are added: the kept spans become texts of their own. The
    // bytes are kept by the element unless a store that outlives it keeps them.
    void adoptSource(const QByteArray& source, bool kept);
    bool nameMatches(Slot name, const QString& wantedTrimmed, bool wantedAscii) const;
    void appendSlot(QByteArray& out, Slot s) const;
    void writeSlot(StreamOut& out, Slot s) const;
    // The end of the run of attributes from first on that lie in the bytes exactly as they
    // are written (first itself when none does).
    qsizetype writtenFormRun(qsizetype first) const;
    // Writes the start tag as the bytes it was read from, when they are exactly what would be
    // written; false (nothing written) otherwise.
    bool appendStartTagAsRead(StreamOut& out) const;
    bool slotContains(Slot s, char c) const;
    // Reads the tag text at off (length n) of source into this element; a reading of a whole
    // document shares tag names and the element store among its elements.
    struct NameCache;
    struct Reading;
    // name: the tag's name as tagNameOf gives it, when the caller has it already.
    void readTag(const QByteArray& source, qsizetype off, qsizetype n, Reading* reading = nullptr,
                 const QString* name = nullptr);
    // The name of the tag text t (length n, blank and ">" first at the given places, -1 when
    // none), with the "/" of a close tag.
    static QString tagNameOf(const char* t, qsizetype n, qsizetype firstBlank, qsizetype firstGt,
                             NameCache* names);
    void readPlainData(const QString& text);
    bool hasUnread() const { return mExtra && mExtra->unread; }
    void keepUnread(const QByteArray& source, qsizetype off, qsizetype n, Reading& reading,
                    const QString& name);
    // Makes the unread children elements (the child list is then complete); const, as every
    // look at the children calls it first.
    void expandUnread() const;
    void appendUnread(StreamOut& out) const;
    void clearChildren();

    // Start of the bytes the spans lie in (kept by mExtra or by the element's store).
    const char* mBase = nullptr;
    AttributeList mAttrs;
    std::unique_ptr<Extra> mExtra;
};

// A record handle is two pointers that move as plain bytes, so Qt's containers and QVariant (a
// list row's tag) keep it in place instead of allocating for it.
Q_DECLARE_TYPEINFO(HTMLTag::Ptr, Q_RELOCATABLE_TYPE);
