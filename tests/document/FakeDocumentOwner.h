// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "document/DocumentOwner.h"

#include <QString>
#include <QStringList>
#include <functional>

// Records what a document asks of its window; answers the remove-label question with a set
// answer.
class FakeDocumentOwner : public DocumentOwner {
public:
    void reloadMainList() override { calls.append(QStringLiteral("reload")); }
    void BuildSelectLabelMenu() override
    {
        calls.append(QStringLiteral("buildFilter"));
        if (onBuildFilter)
            onBuildFilter();
    }
    RemoveLabelAnswer shouldRemoveLabel(int count) override
    {
        calls.append(QStringLiteral("ask %1").arg(count));
        return answer;
    }
    void selectLabelByText(const QString& name) override
    {
        calls.append(QStringLiteral("select ") + name);
    }

    RemoveLabelAnswer answer = RemoveLabelCancel;
    std::function<void()> onBuildFilter;
    QStringList calls;
};
