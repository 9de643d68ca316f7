// SPDX-License-Identifier: GPL-3.0-or-later
#include "XmlDocument.h"

#include <QXmlStreamReader>

const XmlNode* XmlNode::Child(int index) const
{
    if (index < 0 || index >= ChildCount())
        return nullptr;
    return mChildren[size_t(index)].get();
}

bool XmlDocument::LoadXml(const QByteArray& text)
{
    mRoot.reset();
    QXmlStreamReader reader(text);
    std::unique_ptr<XmlNode> root;
    // The open elements that are kept; elements below kMaxDepth are only counted.
    std::vector<XmlNode*> open;
    int skippedDepth = 0;
    bool lastWasText = false;

    const auto append = [&](XmlNode::Kind kind, const QString& name, const QString& value) {
        if (open.empty() || skippedDepth > 0)
            return;
        auto node = std::make_unique<XmlNode>();
        node->mKind = kind;
        node->mName = name;
        node->mValue = value;
        open.back()->mChildren.push_back(std::move(node));
    };

    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        const bool isText = token == QXmlStreamReader::Characters && !reader.isCDATA();
        switch (token) {
        case QXmlStreamReader::StartElement:
            if (skippedDepth > 0 || int(open.size()) >= kMaxDepth) {
                ++skippedDepth;
                break;
            }
            if (open.empty()) {
                root = std::make_unique<XmlNode>();
                root->mName = reader.qualifiedName().toString();
                open.push_back(root.get());
            } else {
                append(XmlNode::Element, reader.qualifiedName().toString(), QString());
                open.push_back(open.back()->mChildren.back().get());
            }
            break;
        case QXmlStreamReader::EndElement:
            if (skippedDepth > 0)
                --skippedDepth;
            else if (!open.empty())
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (reader.isWhitespace())
                break;
            // The reader may hand one text over in pieces: they make one node.
            if (isText && lastWasText && !open.empty() && skippedDepth == 0
                && !open.back()->mChildren.empty()) {
                open.back()->mChildren.back()->mValue += reader.text();
                break;
            }
            append(XmlNode::Text, QStringLiteral("#text"), reader.text().toString());
            break;
        case QXmlStreamReader::Comment:
            append(XmlNode::Comment, QStringLiteral("#comment"), reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            append(XmlNode::ProcessingInstruction, reader.processingInstructionTarget().toString(),
                   reader.processingInstructionData().toString());
            break;
        default:
            break;
        }
        lastWasText = isText && !reader.isWhitespace();
    }
    if (reader.hasError() || !root)
        return false;
    mRoot = std::move(root);
    return true;
}
