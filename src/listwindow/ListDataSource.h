// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "document/HTMLTag.h"
#include "document/TavlinPortableFormat.h"

#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>

class ToDoListBox;

// What the "Show:" field holds when the list gathers its items.
struct ListFilterState {
    // The field's text.
    QString text;
    // The selected row, -1 for none; its text and its label (0 for "All Labels").
    int selectedRow = -1;
    QString selectedRowText;
    int32_t selectedLabel = 0;
};

// The answers to the to-do list's data-source events: the items of the current view, read from
// the owner's document and held only while the list fills itself.
class ListDataSource {
public:
    // The document the items come from (null before there is one), and what the filter field
    // holds now.
    using DocumentSource = std::function<TavlinPortableFormat*()>;
    using FilterSource = std::function<ListFilterState()>;
    ListDataSource(DocumentSource document, FilterSource filter);

    // Binds the list's data-source events to the answers below.
    void AttachList(ToDoListBox* list);

    // The stored filter label's number (0: all labels), also while a search is shown.
    int32_t MainList_ProvideSelectedLabel();
    QColor MainList_ObjectColorForText(const HTMLTag::Ptr& item, bool& useColor);
    // The name of the item's label; empty for none.
    QString MainList_ObjectLabelName(const HTMLTag::Ptr& item);
    void MainList_ObjectChangedToCheckedValue(const HTMLTag::Ptr& item, bool state);
    // Item index of the items gathered by the last count; the last index lets them go.
    HTMLTag::Ptr MainList_ObjectAtIndex(int32_t index, QString& title, bool& completed);
    // Gathers the items of the current view (a label's, or those a search finds).
    int32_t MainList_ObjectNumberOfObjects();
    void MainList_ObjectChangedToValue(const HTMLTag::Ptr& item, const QString& text);
    HTMLTag::Ptr MainList_ObjectForNewValue(const QString& text);

    // The document's "completed" setting: whether completed items are listed.
    bool showsCompleted() const;

private:
    TavlinPortableFormat* SourceDocument() const { return mDocument(); }
    ListFilterState SourceFilter() const { return mFilter(); }

    const DocumentSource mDocument;
    const FilterSource mFilter;
    TavlinPortableFormat::ItemSet mTemporaryList;
    // Whether the items gathered include completed ones.
    bool mGatheredCompleted = true;
};
