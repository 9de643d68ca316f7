// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "QZCanvas.h"
#include "QZToolbarItem.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

// A row of icon-and-label items over a white-to-grey gradient. The owner says which items are
// enabled and acts on them; the toolbar lays them out, tracks presses and shows help tags.
class QZToolbar : public QZCanvas {
    Q_OBJECT
public:
    explicit QZToolbar(QWidget* parent = nullptr);
    ~QZToolbar() override;

    // Events for the owner. ContextualMenuClick's argument is always null.
    std::function<bool(QObject*)> ContextualMenuClick;
    std::function<bool(QZToolbarItem*)> ValidateItem;
    std::function<void()> Open;
    std::function<void(QZToolbarItem*)> Action;

    void Event_MouseMove(int x, int y) override;
    virtual void Event_Close();
    void Event_MouseDrag(int x, int y) override;
    void Event_Open() override;
    void Event_MouseUp(int x, int y) override;
    bool Event_MouseDown(int x, int y) override;
    void Event_Paint(QPainter& g) override;

    // Takes the item; the toolbar owns its items until it closes.
    virtual QZToolbarItem* AppendItem(std::unique_ptr<QZToolbarItem> item);
    virtual void SetupBorders(const QString& borders);
    virtual void setDisplayMode(int mode);
    virtual void validateItems();
    // Paints everything on g; null paints on the control's own surface at once.
    virtual void Draw(QPainter* g);
    virtual void DrawItem(int index, int state);
    virtual int FindToolAtPoint(int x, int y);
    // False leaves the gradient out: what lies under the toolbar shows through.
    virtual void setDrawBackground(bool drawBackground);
    virtual void performSelector(const QString& identifier);
    virtual void DrawBkgnd(QPainter& g, int x, int width);
    // The border step of Draw: the grey bottom line when the borders hold a "b".
    virtual void DrawBorder(QPainter& g);

    int ItemCount() const { return int(mToolList.size()); }
    // The width that shows every item whole, with the margin after the last one.
    int ItemsWidth() const;
    // The least height at which every caption, in the label font, stands clear below its icon
    // (a clear row between them) and above the bottom line.
    int NeededHeight() const;
    int DisplayMode() const { return mDisplayMode; }
    QZToolbarItem* Item(int index) const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

    std::vector<std::unique_ptr<QZToolbarItem>> mToolList;
    QString mBorders;
    int mDisplayMode = 0;
    int mMouseDownTool = 0;
    bool mDontDrawBackground = false;
    int mDragLastDrawnState = -1000;
    int mState = 0;
    int mDownIndex = 0;

private:
    bool hasItem(int index) const { return index >= 0 && index < ItemCount(); }

    // A press taken by a contextual handler: its drag and release belong to no item.
    bool mContextualPress = false;
    bool mLastContextualHandled = false;
};
