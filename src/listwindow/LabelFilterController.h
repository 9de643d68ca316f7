// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "ListDataSource.h"
#include "document/LabelListItem.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

class DocumentOwner;
class LabelFilterField;
class QLabel;
class QTimer;
class QWidget;
class SearchableComboBox;
class TavlinPortableFormat;
class ToDoListBox;

// The main list window's answers to its "Show:" field: the label rows, the filter label stored
// on the document, the search timer, and the keys that serve the field.
class LabelFilterController {
public:
    // The document whose labels the rows show (null before there is one), and whether it may
    // be read: not once a close has ended the window's edits, since a worker may be reading
    // it, so the field then neither stores its label on it nor reloads the list from it.
    using DocumentSource = std::function<TavlinPortableFormat*()>;
    using ReadableTest = std::function<bool()>;
    LabelFilterController(DocumentSource document, ReadableTest documentReadable);

    // The field's controls (built by CreateLabelFilter).
    SearchableComboBox* SelectLabel = nullptr;
    QLabel* StaticText1 = nullptr; // "Show:" before the label filter
    QTimer* ReloadTimer = nullptr;
    bool mSelectLabelHasFocus = false;

    // Stores the filter label on the document and, when asked, reloads the list.
    void changeView(int32_t labelRef, bool reload);
    // The label in a filter row's tag; null for row 0 and rows out of range.
    LabelListItem::Ptr SelectLabelTag(int row) const;
    // The label number a filter row shows: 0 (all labels) for row 0 and rows out of range.
    int32_t SelectLabelRefNum(int row) const;
    // What the field holds, as the list's reload reads it.
    ListFilterState LabelFilterState() const;

    // The field's events and the search timer.
    void SelectLabel_MouseEnter();
    bool SelectLabel_MouseDown(int x, int y);
    void SelectLabel_LostFocus();
    void SelectLabel_GotFocus();
    void SelectLabel_Change();
    void SelectLabel_ChosenFromPopup();
    void SelectLabel_TextChanged();
    void ReloadTimer_Action();
    // Keys that reach the window itself (and Return and Escape typed into the field).
    bool Event_KeyDown(const QString& key);

    // Builds the field in the window's content area; the list is the one the filter steers and
    // the labels report to target.
    void CreateLabelFilter(QWidget* content, ToDoListBox* list, DocumentOwner* target);
    LabelFilterField* LabelFilter() const { return mLabelFilter; }
    // "All Labels" and one row per label; selects the row of the stored filter label.
    void FillLabelRows();
    // Takes the focus away from the field and gives it back.
    void refocusSelectLabel();

private:
    void reloadList();
    TavlinPortableFormat* FilterDocument() const { return mDocument(); }
    bool DocumentReadable() const { return mDocumentReadable(); }

    const DocumentSource mDocument;
    const ReadableTest mDocumentReadable;

    QList<LabelListItem::Ptr> mSelectLabelTags;
    LabelFilterField* mLabelFilter = nullptr;
    ToDoListBox* mList = nullptr;
    DocumentOwner* mLabelTarget = nullptr;
};
