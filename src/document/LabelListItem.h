// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "HTMLTag.h"

#include <QColor>
#include <QString>
#include <memory>

class DocumentOwner;

// One label of a document: reads and writes the name, colour and reference number of its
// labelitem record directly, so the next save carries every change. Rows and menus hold the
// wrapper itself, so identity matters.
class LabelListItem {
public:
    using Ptr = std::shared_ptr<LabelListItem>;

    virtual ~LabelListItem() = default;

    virtual QColor getColor() const;
    virtual void setColor(const QColor& color);
    virtual int32_t getRefNum() const;
    virtual void setRefNum(int32_t refNum);
    virtual void setTag(const HTMLTag::Ptr& tag);
    virtual void setText(const QString& text);
    virtual QString getText() const;
    virtual HTMLTag::Ptr getTag() const;
    // Selects this label in the label filter of Target; nothing without a Target.
    virtual void DoAction();
    virtual void DoEnableMenu() {}

    // The window that shows the label; not owned.
    DocumentOwner* Target = nullptr;

protected:
    HTMLTag::Ptr mTag;
};
