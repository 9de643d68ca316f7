// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QTimer>
#include <QWidget>
#include <functional>

// Up/down arrows: a press on the upper half raises Up, on the lower half Down, again and again
// while the button is held. Reached by Tab, the Up key (or Space) raises Up and the Down key
// Down.
class LittleArrows : public QWidget {
    Q_OBJECT
public:
    explicit LittleArrows(QWidget* parent = nullptr);

    std::function<void()> Up;
    std::function<void()> Down;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fire();

    // 1 up, -1 down, 0 none: the half under the press.
    int mPressed = 0;
    QTimer mRepeat;
};
