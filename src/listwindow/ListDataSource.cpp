// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListDataSource.h"

#include "ToDoListBox.h"
#include "document/ItemRecord.h"
#include "document/LabelListItem.h"
#include "document/TavlinPortableFormatKeys.h"
#include "framework/NumberKit.h"
#include "framework/Platform.h"
#include "framework/TextKit.h"

#include <utility>

// The two sources are called again on every use, so each answer reflects the document and the
// filter field as they are at that moment, not as they were when the data source was made.
ListDataSource::ListDataSource(DocumentSource document, FilterSource filter)
    : mDocument(std::move(document)), mFilter(std::move(filter))
{
}

void ListDataSource::AttachList(ToDoListBox* list)
{
    // Every callback captures this, so the data source must outlive the list's use of them.
    list->ProvideSelectedLabel = [this] { return MainList_ProvideSelectedLabel(); };
    list->ObjectColorForText = [this](const HTMLTag::Ptr& item, bool& useColor) {
        return MainList_ObjectColorForText(item, useColor);
    };
    list->ObjectLabelName = [this](const HTMLTag::Ptr& item) {
        return MainList_ObjectLabelName(item);
    };
    list->ObjectChangedToCheckedValue = [this](const HTMLTag::Ptr& item, bool state) {
        MainList_ObjectChangedToCheckedValue(item, state);
    };
    list->ObjectAtIndex = [this](int32_t index, QString& title, bool& completed) {
        return MainList_ObjectAtIndex(index, title, completed);
    };
    // Only this count fills mTemporaryList, so the list must ask for the count before any item by
    // index; until then every index answers null.
    list->ObjectNumberOfObjects = [this] { return MainList_ObjectNumberOfObjects(); };
    list->ObjectChangedToValue = [this](const HTMLTag::Ptr& item, const QString& text) {
        MainList_ObjectChangedToValue(item, text);
    };
    list->ObjectForNewValue = [this](const QString& text) {
        return MainList_ObjectForNewValue(text);
    };
}

bool ListDataSource::showsCompleted() const
{
    const TavlinPortableFormat* document = SourceDocument();
    // The setting is compared ignoring case, so "TRUE" counts too; a missing setting reads as
    // empty and, like a missing document, means completed items are not listed.
    return document
        && TextKit::EqualsCI(document->GetValue(QStringLiteral("completed"), QString()),
                             QStringLiteral("true"));
}

int32_t ListDataSource::MainList_ProvideSelectedLabel()
{
    const TavlinPortableFormat* document = SourceDocument();
    if (!document)
        return 0;
    // Without a document this answers 0, the same as "All Labels".
    return NumberKit::IntVal(document->GetValue(QStringLiteral("label"), QString()));
}

QColor ListDataSource::MainList_ObjectColorForText(const HTMLTag::Ptr& item, bool& useColor)
{
    const QColor black(0, 0, 0);
    // Cleared first so that every early return below leaves it false: only a label actually found
    // in the document turns the colour on.
    useColor = false;
    if (!item)
        return black;
    // A number that names no label (a damaged document lost its labels, or none was given)
    // shows as no label: a black bar would hide the title. The number itself stays as stored.
    const int32_t label = ItemRecord(*item).label();
    const TavlinPortableFormat* document = SourceDocument();
    if (label == 0 || !document)
        return black;
    const LabelListItem::Ptr found = document->findLabelByRefNum(label);
    if (!found)
        return black;
    useColor = true;
    return found->getColor();
}

QString ListDataSource::MainList_ObjectLabelName(const HTMLTag::Ptr& item)
{
    const TavlinPortableFormat* document = SourceDocument();
    if (!item || !document)
        return QString();
    const int32_t label = ItemRecord(*item).label();
    if (label == 0)
        return QString();
    const LabelListItem::Ptr found = document->findLabelByRefNum(label);
    // A number whose label no longer exists answers empty, just as no label does.
    return found ? found->getText() : QString();
}

void ListDataSource::MainList_ObjectChangedToCheckedValue(const HTMLTag::Ptr& item, bool state)
{
    if (!item)
        return;
    // Checking stamps today's date as the completion value; unchecking stores an empty one.
    const QString today = TavlinPortableFormatKeys::DateToString(Platform::CurrentDateTime());
    ItemRecord(*item).setCompleted(state ? today : QString());
}

// The title is left unset: the list reads it from the record when the row shows, so that a
// long list keeps no copy of every title.
HTMLTag::Ptr ListDataSource::MainList_ObjectAtIndex(int32_t index, QString& /*title*/,
                                                    bool& completed)
{
    // This also catches every call made after the last index has emptied the list.
    if (index < 0 || index >= mTemporaryList.size())
        return nullptr;
    // With 3 items gathered, index 2 hands back the third item and then empties the list, so a
    // later pass over the rows without a new count gets null at every index.
    HTMLTag::Ptr item = mTemporaryList.at(index);
    // Without completed items listed, every item gathered is open: nothing to look up.
    if (item)
        completed = mGatheredCompleted && ItemRecord(*item).isCompleted();
    // Between reloads the window keeps no records of its own.
    if (index == mTemporaryList.size() - 1)
        mTemporaryList.clear();
    return item;
}

int32_t ListDataSource::MainList_ObjectNumberOfObjects()
{
    const TavlinPortableFormat* document = SourceDocument();
    if (!document)
        return 0;
    const bool withCompleted = showsCompleted();
    // Kept so that the rows read later agree with this gather even if the setting changes in
    // between.
    mGatheredCompleted = withCompleted;
    const ListFilterState filter = SourceFilter();
    // A label's items are shown only while a row is selected and the field still holds that row's
    // text, ignoring case; selecting "Work" and then typing "Wor" makes the texts differ, so "Wor"
    // is searched instead.
    if (filter.selectedRow < 0 || !TextKit::EqualsCI(filter.text, filter.selectedRowText)) {
        mTemporaryList = document->getTavlinItemsForSearch(filter.text, withCompleted);
    } else {
        mTemporaryList = document->getTavlinItemsForLabel(filter.selectedLabel, withCompleted);
    }
    return int32_t(mTemporaryList.size());
}

void ListDataSource::MainList_ObjectChangedToValue(const HTMLTag::Ptr& item, const QString& text)
{
    if (item)
        ItemRecord(*item).setTitle(text);
}

HTMLTag::Ptr ListDataSource::MainList_ObjectForNewValue(const QString& text)
{
    TavlinPortableFormat* document = SourceDocument();
    if (!document)
        return nullptr;
    // The new record is made by the document; with no document nothing is created and null is
    // answered.
    return document->createNewListItem(text);
}
