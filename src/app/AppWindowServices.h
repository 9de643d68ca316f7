// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "listwindow/ListWindowServices.h"

#include <QPointer>

class App;

// What the application hands each main list window it makes: its preferences store, the info
// window, label editor, remove-label question and print window. Once the application is gone,
// there are no preferences and nothing opens.
class AppWindowServices : public ListWindowServices {
public:
    explicit AppWindowServices(class App* app);

    RPreferences* Preferences() override;
    InfoWindowLink* InfoWindow() override;
    void EditLabels(QWidget* window, const DocumentPtr& document,
                    std::function<void()> closed) override;
    DocumentOwner::RemoveLabelAnswer RemoveLabel(QWidget* window, int count) override;
    void Print(QWidget* window, const DocumentPtr& document,
               const QMap<int32_t, HTMLTag::Ptr>& rows,
               const QList<LabelListItem::Ptr>& labels) override;

private:
    QPointer<class App> mApp;
};
