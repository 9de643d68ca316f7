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
class RPreferences;
class TavlinPortableFormat;

// What the application hands a main list window when it makes it: the preferences store and
// the windows the list window opens without building them itself. Every answer is the
// application's own; a test hands in one of its own. `window` is always the main list window
// that asks.
class ListWindowServices {
public:
    using DocumentPtr = std::shared_ptr<TavlinPortableFormat>;

    virtual ~ListWindowServices() = default;

    // The one preferences store; null while there is none.
    virtual RPreferences* Preferences() = 0;

    // The one item info window, created on first use; the window and its list call setup on
    // it. Null: no info window.
    virtual InfoWindowLink* InfoWindow() = 0;
    // A new label editor on the window's document, shown as a sheet of window; returns at once
    // and calls closed when the sheet has ended (the window then rebuilds its label filter).
    virtual void EditLabels(QWidget* window, const DocumentPtr& document,
                            std::function<void()> closed) = 0;
    // The remove-label question: count items still carry the label being deleted.
    virtual DocumentOwner::RemoveLabelAnswer RemoveLabel(QWidget* window, int count) = 0;
    // A new print window for the document, set up with the list's row store (row index ->
    // item record, display order, without the new-item row) and the document's labels, shown
    // modally; returns once it has closed.
    virtual void Print(QWidget* window, const DocumentPtr& document,
                       const QMap<int32_t, HTMLTag::Ptr>& rows,
                       const QList<LabelListItem::Ptr>& labels) = 0;
};
