// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QImage>
#include <QWidget>
#include <functional>

class QPainter;

// A control that paints itself. The paint event and drawing outside it both go to a backing
// image; drawing outside the paint event is put on screen at once (repaint), so a pressed look
// shows before a handler that opens a modal dialog runs.
class QZCanvas : public QWidget {
    Q_OBJECT
public:
    explicit QZCanvas(QWidget* parent = nullptr);

    // The control's open step, run once: when it is first shown, or earlier when called.
    void openControl();

    // Whether the control's window is the active window.
    bool Active() const;

    // True while a press that counts as a contextual click (the right button) is handled.
    static bool IsContextualClick();

    // Size of a drawing surface in the control's units.
    static int SurfaceWidth(const QPainter& g);
    static int SurfaceHeight(const QPainter& g);

protected:
    virtual void Event_Open() {}
    virtual void Event_Paint(QPainter& g) = 0;
    // Answering true brings the press's drag and release to Event_MouseDrag and Event_MouseUp.
    virtual bool Event_MouseDown(int x, int y);
    virtual void Event_MouseDrag(int x, int y);
    virtual void Event_MouseUp(int x, int y);
    virtual void Event_MouseMove(int x, int y);

    // Draws on the control's own surface outside the paint event and shows it at once.
    void drawOnOwnSurface(const std::function<void(QPainter&)>& draw);
    // Has the whole control painted afresh at the next paint event.
    void refreshAll();

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool ensureBacking();

    QImage mBacking;
    bool mOpened = false;
    bool mBackingIsCurrent = false;
    // The backing holds a whole painting, not just a part drawn outside the paint event.
    bool mBackingIsWhole = false;
    bool mTracking = false;
    Qt::MouseButton mTrackedButton = Qt::NoButton;
};
