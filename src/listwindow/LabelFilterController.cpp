// SPDX-License-Identifier: GPL-3.0-or-later
#include "LabelFilterController.h"

#include "LabelFilterField.h"
#include "SearchableComboBox.h"
#include "ToDoListBox.h"
#include "document/TavlinPortableFormat.h"
#include "framework/NumberKit.h"
#include "framework/ShownText.h"

#include <QApplication>
#include <QTimer>

#include <utility>

namespace {

const QString kAllLabels = QStringLiteral("All Labels");

}

LabelFilterController::LabelFilterController(DocumentSource document, ReadableTest documentReadable)
    : mDocument(std::move(document)), mDocumentReadable(std::move(documentReadable))
{
}

void LabelFilterController::CreateLabelFilter(QWidget* content, ToDoListBox* list,
                                              DocumentOwner* target)
{
    mList = list;
    mLabelTarget = target;
    mLabelFilter = new LabelFilterField(content);
    SelectLabel = mLabelFilter->Combo;
    StaticText1 = mLabelFilter->Caption;
    ReloadTimer = mLabelFilter->Timer;
    mLabelFilter->MouseEnter = [this] { SelectLabel_MouseEnter(); };
    mLabelFilter->MouseDown = [this](int x, int y) { return SelectLabel_MouseDown(x, y); };
    mLabelFilter->GotFocus = [this] { SelectLabel_GotFocus(); };
    mLabelFilter->LostFocus = [this] { SelectLabel_LostFocus(); };
    mLabelFilter->Change = [this] { SelectLabel_Change(); };
    mLabelFilter->ChosenFromPopup = [this] { SelectLabel_ChosenFromPopup(); };
    mLabelFilter->TextChanged = [this] { SelectLabel_TextChanged(); };
    mLabelFilter->KeyDown = [this](const QString& key) { return Event_KeyDown(key); };
    mLabelFilter->TimerAction = [this] { ReloadTimer_Action(); };
}

void LabelFilterController::FillLabelRows()
{
    if (!SelectLabel)
        return;
    TavlinPortableFormat* document = FilterDocument();
    // Filling a combo selects its first row by itself; only the selection below may count.
    SelectLabel->blockSignals(true);
    SelectLabel->clear();
    mSelectLabelTags.clear();
    SelectLabel->addItem(kAllLabels);
    int selected = -1;
    const int32_t stored =
        document ? NumberKit::IntVal(document->GetValue(QStringLiteral("label"), QString())) : 0;
    if (stored == 0)
        selected = 0;
    if (document) {
        for (const LabelListItem::Ptr& label : document->getLabelList()) {
            if (!label)
                continue;
            label->Target = mLabelTarget;
            // A long name would widen the popup off the window; the row keeps it whole.
            SelectLabel->addItem(ShownText::MenuEntry(label->getText()), label->getText());
            mSelectLabelTags.append(label);
            if (selected < 0 && label->getRefNum() == stored)
                selected = SelectLabel->count() - 1;
        }
    }
    SelectLabel->setCurrentIndex(-1);
    SelectLabel->blockSignals(false);
    if (selected >= 0)
        SelectLabel->setCurrentIndex(selected);
}

void LabelFilterController::changeView(int32_t labelRef, bool reload)
{
    if (!DocumentReadable())
        return;
    if (TavlinPortableFormat* document = FilterDocument())
        document->SetValue(QStringLiteral("label"), QString::number(labelRef));
    if (reload)
        mList->reload();
}

void LabelFilterController::reloadList()
{
    if (!DocumentReadable())
        return;
    // A search or a view that still shows the selected item keeps it selected, and the item
    // chosen during a search stays selected when it ends.
    const ToDoListBox::SelectionKept kept(mList);
    mList->reload();
}

LabelListItem::Ptr LabelFilterController::SelectLabelTag(int row) const
{
    if (row < 1 || row > mSelectLabelTags.size())
        return nullptr;
    return mSelectLabelTags.at(row - 1);
}

int32_t LabelFilterController::SelectLabelRefNum(int row) const
{
    const LabelListItem::Ptr label = SelectLabelTag(row);
    return label ? label->getRefNum() : 0;
}

ListFilterState LabelFilterController::LabelFilterState() const
{
    ListFilterState state;
    if (!SelectLabel)
        return state;
    state.text = SelectLabel->currentText();
    state.selectedRow = SelectLabel->currentIndex();
    if (state.selectedRow >= 0) {
        state.selectedRowText = SelectLabel->itemText(state.selectedRow);
        state.selectedLabel = SelectLabelRefNum(state.selectedRow);
    }
    return state;
}

// Nothing to do: the pointer over the field changes nothing.
void LabelFilterController::SelectLabel_MouseEnter() {}

bool LabelFilterController::SelectLabel_MouseDown(int x, int)
{
    if (!mSelectLabelHasFocus && x < SelectLabel->width() - 20) {
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        SelectLabel->setFocus(Qt::MouseFocusReason);
        return true;
    }
    return false;
}

void LabelFilterController::SelectLabel_LostFocus()
{
    mSelectLabelHasFocus = false;
}

void LabelFilterController::SelectLabel_GotFocus()
{
    mSelectLabelHasFocus = true;
}

void LabelFilterController::SelectLabel_Change()
{
    const int selected = SelectLabel->currentIndex();
    if (selected < 0)
        return;
    changeView(SelectLabelRefNum(selected), false);
    reloadList();
    // A search reload still pending would undo the chosen view.
    ReloadTimer->stop();
}

void LabelFilterController::SelectLabel_ChosenFromPopup()
{
    // A view chosen from the list is done with: typing goes on in the list and starts an item
    // there, instead of adding to the label's name as a search.
    if (SelectLabel->currentIndex() >= 0)
        mList->setFocus(Qt::OtherFocusReason);
}

void LabelFilterController::SelectLabel_TextChanged()
{
    ReloadTimer->start();
}

void LabelFilterController::ReloadTimer_Action()
{
    reloadList();
}

void LabelFilterController::refocusSelectLabel()
{
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    SelectLabel->setFocus(Qt::TabFocusReason);
}

bool LabelFilterController::Event_KeyDown(const QString& key)
{
    if (mSelectLabelHasFocus) {
        if (key == QString(QChar(13))) {
            reloadList();
            ReloadTimer->stop();
            refocusSelectLabel();
            return true;
        }
        if (key == QString(QChar(27))) {
            const int selected = SelectLabel->currentIndex();
            if (selected >= 0) {
                // Choosing the selected row again: its text comes back and its view returns,
                // with the item selected there still selected.
                SelectLabel->setEditText(SelectLabel->itemText(selected));
                SelectLabel_Change();
            }
            refocusSelectLabel();
            return true;
        }
        return false;
    }
    if (ToDoListBox::IsStartTypingKey(key))
        mList->setFocus(Qt::OtherFocusReason);
    return false;
}
