// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "QZCanvas.h"
#include "QZWhiteButton.h"

#include <functional>
#include <memory>
#include <vector>

// A row of white buttons side by side, neighbours sharing one border column. Opening creates
// "+" and "-"; the owner adds its own, enables them through EnableItem and hears ItemAction.
class QZWhiteButtonBar : public QZCanvas {
    Q_OBJECT
public:
    explicit QZWhiteButtonBar(QWidget* parent = nullptr);
    ~QZWhiteButtonBar() override;

    std::function<void(QZWhiteButton*)> ItemAction;
    std::function<void()> Open;
    std::function<void(QZWhiteButton*)> EnableItem;

    bool Event_MouseDown(int x, int y) override;
    void Event_Open() override;
    void Event_Paint(QPainter& g) override;
    virtual void DoPaint(QZWhiteButton* button);
    virtual void DoAction(QZWhiteButton* button);
    // The button under a horizontal position, its left edge in left; null when none.
    virtual QZWhiteButton* FindItemAtPoint(int x, int y, int& left);
    virtual QZWhiteButton* FindByCaption(const QString& caption);
    virtual void ValidateItems();
    // Takes the button and makes this bar its owner; returns it (null for no button).
    virtual QZWhiteButton* AddButton(std::unique_ptr<QZWhiteButton> button);

    int ButtonCount() const { return int(mButton.size()); }
    QZWhiteButton* Button(int index) const;

protected:
    void Event_MouseDrag(int x, int y) override;
    void Event_MouseUp(int x, int y) override;

    std::vector<std::unique_ptr<QZWhiteButton>> mButton;

private:
    void paintButtonAt(QPainter& g, QZWhiteButton* button, int x);
    QZWhiteButton* addDefaultButton(const QString& caption);

    // The button whose press is being tracked, and its left edge.
    QZWhiteButton* mTracked = nullptr;
    int mTrackedLeft = 0;
};
