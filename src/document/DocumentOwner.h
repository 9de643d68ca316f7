// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

// What a document asks of the window that shows it. The main list window implements it; the
// document and its label wrappers hold plain pointers to it, which the window clears through
// TavlinPortableFormat::detachOwner before it goes.
class DocumentOwner {
public:
    // Answers to the remove-label question.
    enum RemoveLabelAnswer : int {
        RemoveLabelCancel = 0,
        RemoveLabelRemoveItems = 1,
        RemoveLabelKeepUnlabeled = 2,
    };

    virtual ~DocumentOwner() = default;

    // Reloads the window's to-do list from the document.
    virtual void reloadMainList() = 0;
    // Rebuilds the rows of the window's label filter from the document's labels.
    virtual void BuildSelectLabelMenu() = 0;
    // Tells the user that count items carry the label about to be deleted and asks what to do.
    virtual RemoveLabelAnswer shouldRemoveLabel(int count) = 0;
    // Selects the first label filter row whose text equals name, ignoring case; no change when
    // no row matches.
    virtual void selectLabelByText(const QString& name) = 0;
};
