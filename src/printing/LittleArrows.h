// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QTimer>
#include <QWidget>
#include <functional>

// Up/down arrows: a press on the upper half raises Up, on the lower half Down, again and again
// while the button is held. Reached by Tab, the Up key (or Space) raises Up and the Down key
// Down. A screen reader sees one spin button with the value its owner sets, stepped by its
// increase and decrease actions.
class LittleArrows : public QWidget {
    Q_OBJECT
public:
    explicit LittleArrows(QWidget* parent = nullptr);

    std::function<void()> Up;
    std::function<void()> Down;

    // The value the arrows step, as a screen reader reads it ("+2"), and its bounds.
    void setValue(int value, int minimum, int maximum);
    int value() const { return mValue; }
    int minimum() const { return mMinimum; }
    int maximum() const { return mMaximum; }
    QString valueText() const;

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
    int mValue = 0;
    int mMinimum = 0;
    int mMaximum = 0;
};
