// SPDX-License-Identifier: GPL-3.0-or-later
#include "LabelListItem.h"

#include "DocumentOwner.h"
#include "LabelListKit.h"
#include "framework/NumberKit.h"

// Without a record (never the case for a wrapper the document made) reads give the defaults
// and writes do nothing.

QColor LabelListItem::getColor() const
{
    // Without a record the colour is black, the same colour StringToColor gives for unreadable
    // text.
    if (!mTag)
        return QColor(0, 0, 0);
    return LabelListKit::StringToColor(mTag->GetValue(QStringLiteral("color"), QString()));
}

void LabelListItem::setColor(const QColor& color)
{
    if (mTag)
        mTag->SetValue(QStringLiteral("color"), LabelListKit::ColorToString(color));
}

int32_t LabelListItem::getRefNum() const
{
    if (!mTag)
        return 0;
    // The reference number is read from its text form, and setRefNum writes it back as decimal.
    return NumberKit::IntVal(mTag->GetValue(QStringLiteral("refnum"), QString()));
}

void LabelListItem::setRefNum(int32_t refNum)
{
    if (mTag)
        mTag->SetValue(QStringLiteral("refnum"), QString::number(refNum));
}

void LabelListItem::setTag(const HTMLTag::Ptr& tag)
{
    // The record is shared, so every holder of the same record sees each change made through this
    // wrapper. A null record turns the reads into their defaults and the writes into nothing.
    mTag = tag;
}

void LabelListItem::setText(const QString& text)
{
    if (mTag)
        mTag->SetValue(QStringLiteral("title"), text);
}

QString LabelListItem::getText() const
{
    if (!mTag)
        return QString();
    return mTag->GetValue(QStringLiteral("title"), QString());
}

HTMLTag::Ptr LabelListItem::getTag() const
{
    return mTag;
}

void LabelListItem::DoAction()
{
    // The label is chosen in Target by its current title text, not by its reference number.
    if (Target && mTag)
        Target->selectLabelByText(getText());
}
