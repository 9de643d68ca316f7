#pragma once
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QByteArray>
#include <QByteArrayView>
#include <memory>
#include <vector>

// One element of the tag-tree text format: a tag name, ordered attributes (stored escaped),
// ordered children and a deletion mark. Every record the program keeps is one.
//
// Subclasses take part in reading through the virtual Event_ handlers. A C++ constructor
// cannot dispatch to a subclass, so a subclass does its "Open" setup in its own constructor.
class HTMLTag {
public:
    using Ptr = std::shared_ptr<HTMLTag>;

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

    static QString encodeValue(const QString& text);
    static QString decodeValue(const QString& text);

    // Names.
    virtual void SetTagName(const QString& name);
    QString GetTagName() const { return mTagName; }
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
    QList<Ptr>& Children() { return mTagArray; }
    const QList<Ptr>& Children() const { return mTagArray; }
    int TagCount(const QString& name) const;
    // Re-nests the child list at matching close tags.
    void ParseTagList();

    // Writing and copying.
    QString GetStream() const;
    // Appends the element's stream to out as UTF-8; subclasses that change their written
    // form override this.
    virtual void AppendStream(QByteArray& out) const;
    // Writes the element's stream to the file atomically; new files get fileType.
    // Returns false when the file could not be written (the old file is then untouched).
    bool WriteDocument(const QString& path, const QString& fileType) const;
    // A deep copy as a new plain element; the flag has no effect.
    Ptr getCopy(bool flag = true) const;

    // Reading.
    void ParseDocument(const QString& text);
    // Reads UTF-8 text; the element and the elements read keep spans into these bytes.
    void ParseDocumentBytes(const QByteArray& utf8);
    // Reads a whole file; a missing file is created empty with fileType first.
    // Returns false when the file could not be created or read.
    bool ParseDocument(const QString& path, bool flag, const QString& fileType);
    void SetStream(const QString& tagText);
    void AddStream(const QString& tagText);

    QString debugString;
    bool MarkAsDeleted = false;
    QString Text;
    bool UseBase64Encoding = false;

protected:
    // Reads one tag text into this element.
    virtual void ParseStream(const QString& tagText);

    // Events raised while reading.
    virtual void Event_FinishParse() {}
    // True when the subclass took the element; it is then not added as a child.
    virtual bool Event_StoreParsedTagExternally(const Ptr& /*tag*/) { return false; }
    virtual void Event_FinishParseDocument() {}

    // Attribute access for subclasses that rewrite what they read.
    void RemoveAttributeAt(qsizetype index);
    void SetStoredValueAt(qsizetype index, const QString& stored);

    QString mTagName = QStringLiteral("META");
    QList<Ptr> mTagArray;
    bool mPlainData = false;
    bool mCloseTag = false;

private:
    // A name or value: a span of mSource, or (kOwned set in len) an entry of mOwned.
    struct Slot {
        quint32 at = 0;
        quint32 len = 0;
    };
    static constexpr quint32 kOwned = 0x80000000u;
    struct Attr {
        Slot name;
        Slot value;
    };
    static bool isOwned(Slot s) { return (s.len & kOwned) != 0; }
    QByteArrayView spanOf(Slot s) const { return QByteArrayView(mSource.constData() + s.at, s.len); }
    QString textOf(Slot s) const;
    Slot ownedSlot(const QString& text);
    void setSlot(Slot& slot, const QString& text);
    void appendAttribute(const QString& name, const QString& value);
    void clearAttributes();
    // Before spans of another text are added: the kept spans become texts of their own.
    void adoptSource(const QByteArray& source);
    bool nameMatches(Slot name, const QString& wantedTrimmed, bool wantedAscii) const;
    void appendSlot(QByteArray& out, Slot s) const;
    bool slotContains(Slot s, char c) const;
    // Reads the tag text at off (length n) of source into this element; names shares the
    // texts of tag names among the elements of one reading.
    struct NameCache;
    void readTag(const QByteArray& source, qsizetype off, qsizetype n, NameCache* names = nullptr);
    void readPlainData(const QString& text);

    QByteArray mSource;
    std::vector<Attr> mAttrs;
    QStringList mOwned;
    // Children that are close tags; re-nesting is needed only while there are some.
    int mCloseChildren = 0;
};

// A record handle is two pointers that move as plain bytes, so Qt's containers and QVariant (a
// list row's tag) keep it in place instead of allocating for it.
Q_DECLARE_TYPEINFO(HTMLTag::Ptr, Q_RELOCATABLE_TYPE);

