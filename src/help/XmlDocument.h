// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// One node of a read XML text: an element (its name and children), or a text, CDATA,
// comment or processing-instruction node (its value). Read-only once built.
class XmlNode {
public:
    enum Kind { Element, Text, Comment, ProcessingInstruction };

    Kind kind() const { return mKind; }
    // The element's name; "#text", "#comment" or the instruction's target for the others.
    const QString& Name() const { return mName; }
    // The text of a text, comment or instruction node; empty for an element.
    const QString& Value() const { return mValue; }
    int ChildCount() const { return int(mChildren.size()); }
    // The child at the 0-based index; null when out of range.
    const XmlNode* Child(int index) const;
    const XmlNode* FirstChild() const { return Child(0); }

private:
    friend class XmlDocument;
    Kind mKind = Element;
    QString mName;
    QString mValue;
    std::vector<std::unique_ptr<XmlNode>> mChildren;
};

// A whole XML text read into nodes, in one pass whose time grows with the text's length alone
// (an answer may be 1 MiB of anything). Whitespace-only text between elements is dropped, and
// elements nested deeper than kMaxDepth are skipped: nothing this program reads lies that deep,
// and a deep tree of a hostile text must not cost memory or stack. Attributes and the document
// type are checked for their form and dropped; of the entities only the five predefined ones
// and character references are known.
class XmlDocument {
public:
    static constexpr int kMaxDepth = 16;

    // False (and no document element) for a text that is not well-formed XML.
    bool LoadXml(const QByteArray& text);
    // The document element; null when none was read.
    const XmlNode* DocumentElement() const { return mRoot.get(); }

private:
    class Reader;
    std::unique_ptr<XmlNode> mRoot;
};
