// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "QZCanvas.h"
#include "QZWhiteButton.h"

#include <functional>
#include <memory>
#include <vector>

// A row of white buttons side by side, neighbours sharing one border column. Opening creates
// "+" and "-"; the owner adds its own, enables them through EnableItem and hears ItemAction.
// With the keyboard focus (given with setFocusPolicy), Left and Right pick an enabled button,
// framed, and Space, Return or Enter press it.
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
    // The button the keyboard acts on: enabled, null when none is.
    QZWhiteButton* KeyboardButton() const;
    // As high as the tallest caption needs to show whole (20 at the least).
    QSize minimumSizeHint() const override;
    // Makes every button as high as the bar.
    void FitButtonsToHeight();

protected:
    void Event_MouseDrag(int x, int y) override;
    void Event_MouseUp(int x, int y) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    std::vector<std::unique_ptr<QZWhiteButton>> mButton;

private:
    void paintButtonAt(QPainter& g, QZWhiteButton* button, int x);
    QZWhiteButton* addDefaultButton(const QString& caption);
    // The enabled button nearest to index in the direction step (+1 or -1), index itself
    // first; -1 when there is none that way.
    int enabledFrom(int index, int step) const;
    // Tells a screen reader that the framed button has the focus now.
    void announceKeyboardButton();

    // Index of the button the keyboard last picked.
    int mKeyboardIndex = 0;

    // The button whose press is being tracked, and its left edge.
    QZWhiteButton* mTracked = nullptr;
    int mTrackedLeft = 0;
};
