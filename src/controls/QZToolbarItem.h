// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>

class QPainter;

// One toolbar item: an icon with a label. The pressed and disabled icons are derived from the
// normal one on first need and kept.
class QZToolbarItem {
public:
    // Item states, also the index of the icon drawn.
    enum { StateNormal = 0, StatePressed = 1, StateDisabled = 2 };

    QZToolbarItem();
    virtual ~QZToolbarItem();

    int Left = 0;
    QString Label;
    bool Enabled = false;
    int StandardWidth = 0;
    QString identifier;
    QString HelpTag;

    virtual int WidthForDisplayMode(int mode);
    virtual void Draw(QPainter& g, int state, int mode);
    virtual void setIcon(const QImage& p);
    virtual void CreateDisabledIcon(const QImage& p);
    virtual void CreatePressedIcon(const QImage& p);
    virtual void Close();

    // The icon at an index; no picture when there is none.
    QImage Icon(int index) const;

    // The label font as the toolbar kit chooses it.
    static QFont LabelFont();

protected:
    virtual QImage DrawDisabled(const QImage& p);
    virtual QImage DrawPressed(const QImage& p);

    // 0 normal (given), 1 pressed and 2 disabled (derived); emptied by Close.
    QList<QImage> mIcon;
};
