// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "listwindow/ListWindowServices.h"

#include <memory>

namespace BenchKit {

// What a measured main window is handed: no preferences, and nothing else opens.
inline std::shared_ptr<ListWindowServices> NoWindowServices()
{
    // Each override answers with null or does nothing, so no dialog, preference or print path runs
    // during a measurement.
    struct None : ListWindowServices {
        RPreferences* Preferences() override { return nullptr; }
        InfoWindowLink* InfoWindow() override { return nullptr; }
        void EditLabels(QWidget*, const DocumentPtr&, std::function<void()>) override {}
        DocumentOwner::RemoveLabelAnswer RemoveLabel(QWidget*, int) override
        {
            // Every label removal is answered as cancelled, so no label is ever removed through
            // these services.
            return DocumentOwner::RemoveLabelCancel;
        }
        void Print(QWidget*, const DocumentPtr&, const QMap<int32_t, HTMLTag::Ptr>&,
                   const QList<LabelListItem::Ptr>&) override
        {
        }
    };
    // Each call returns a new instance; none is shared between windows.
    return std::make_shared<None>();
}

}
