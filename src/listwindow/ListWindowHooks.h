// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "document/DocumentOwner.h"
#include "document/HTMLTag.h"
#include "document/LabelListItem.h"

#include <QList>
#include <QMap>
#include <cstdint>
#include <functional>
#include <memory>

class InfoWindowLink;
class QWidget;
class TavlinPortableFormat;

// The windows that a main list window opens without building them itself. The application
// plugs them in at start-up (tests plug in what they need); an unset hook opens nothing.
// `window` is always the main list window that asks.
struct ListWindowHooks {
    using DocumentPtr = std::shared_ptr<TavlinPortableFormat>;

    // The one item info window, created on first use; the window and its list call setup on it.
    std::function<InfoWindowLink*()> InfoWindow;
    // A new label editor on the window's document, shown as a sheet of window; returns at once
    // and calls closed when the sheet has ended (the window then rebuilds its label filter).
    std::function<void(QWidget* window, const DocumentPtr& document,
                       std::function<void()> closed)>
        EditLabels;
    // The remove-label question: count items still carry the label being deleted.
    std::function<DocumentOwner::RemoveLabelAnswer(QWidget* window, int count)> RemoveLabel;
    // A new print window for the document, set up with the list's row store (row index ->
    // item record, display order, without the new-item row) and the document's labels, shown
    // modally; returns once it has closed.
    std::function<void(QWidget* window, const DocumentPtr& document,
                       const QMap<int32_t, HTMLTag::Ptr>& rows,
                       const QList<LabelListItem::Ptr>& labels)>
        Print;

    // The hooks in use.
    static ListWindowHooks& Installed()
    {
        static ListWindowHooks hooks;
        return hooks;
    }
};
