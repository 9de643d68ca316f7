// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the main windows of a list-window test are handed: a preferences store on a file of its
// own and the real info window; no other window opens and no quit is under way.
#include "document/RPreferences.h"
#include "listwindow/InfoWindow.h"
#include "listwindow/ListWindowServices.h"

class InfoWindowServices : public ListWindowServices {
public:
    explicit InfoWindowServices(const QString& preferencesFile) { mStore.Open(preferencesFile); }
    RPreferences* Preferences() override { return &mStore; }
    InfoWindowLink* InfoWindow() override { return ::InfoWindow(&mStore); }
    void EditLabels(QWidget*, const DocumentPtr&, std::function<void()>) override {}
    DocumentOwner::RemoveLabelAnswer RemoveLabel(QWidget*, int) override
    {
        return DocumentOwner::RemoveLabelCancel;
    }
    void Print(QWidget*, const DocumentPtr&, const QMap<int32_t, HTMLTag::Ptr>&,
               const QList<LabelListItem::Ptr>&) override
    {
    }

private:
    RPreferences mStore;
};
