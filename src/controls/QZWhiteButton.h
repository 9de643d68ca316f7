// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>
#include <functional>

class QPainter;
class QZWhiteButtonBar;

// One button of a white button bar. It has no surface of its own: its bar paints it, finds it
// under a click and hands it the press.
class QZWhiteButton {
public:
    QZWhiteButton();
    virtual ~QZWhiteButton();

    // Events a subclass or owner may answer; unset they do nothing (MouseDown answers false).
    std::function<void()> Open;
    // True takes over the press: no pressed look, no action; drag and release are forwarded.
    std::function<bool(int x, int y)> MouseDown;
    std::function<void(int x, int y)> MouseDrag;
    std::function<void(int x, int y)> MouseUp;
    std::function<void(QPainter& g)> Paint;

    QString Caption;
    // What a screen reader calls the button; empty: its caption.
    QString AccessibleName;
    QImage Icon;
    int Height = 20;
    QPointer<QZWhiteButtonBar> Owner;

    // Asks the bar to repaint this button; without a bar nothing happens.
    virtual void Draw();
    virtual void Enabled(bool value);
    virtual bool DoMouseDown(int x, int y);
    virtual void DoMouseDrag(int x, int y);
    virtual void DoMouseUp(int x, int y);
    // Paints the whole button on g, a surface exactly the button's size.
    virtual void DoPaint(QPainter& g);
    virtual bool Active() const;
    virtual bool Enabled() const;
    virtual void DoOpen();
    virtual int Width() const;
    virtual void Width(int value);
    virtual void AutoWidth(bool value);
    // The least height at which its caption, drawn as DoPaint draws it, shows whole.
    int NeededHeight() const;

    // -1 disabled, 0 normal, 1 pressed.
    int State() const { return mState; }

private:
    // The font DoPaint draws the caption in.
    QFont captionFont() const;
    bool isInside(int x, int y) const;

    int mState = 0;
    int mDragLastX = -1;
    int mDragLastY = -1;
    int mDragLastState = -1;
    bool mOverideMouse = false;
    bool mEnabled = true;
    bool mAutoWidth = false;
    int mWidth = 23;
};
