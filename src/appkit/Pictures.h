// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QIcon>
#include <QImage>
#include <QString>

// The application's pictures, loaded from its resources folder on first use and kept for the
// life of the process. Each holds its image over its mask (see QZGraphics::PictureAndMask).
// A picture that did not load is no picture, and the next call tries again.
namespace Pictures {

QImage InfoIcon();
QImage labelsIcon();
QImage removeIcon();
QImage iconPic();
QImage newItemPic();
QImage printPic();

// The application's icon for windows, task bars and Alt+Tab: the hicolor pictures beside the
// resources (build tree or installed), else the icon theme's "tavlin"; no icon when neither
// is there.
QIcon ApplicationIcon();

// The resources folder: <folder of the executable>/../Resources, else the installed data
// folder; empty when neither exists.
QString ResourcesFolder();

// Tests point the accessors elsewhere (empty restores the normal lookup) and forget what
// was loaded.
void SetResourcesFolderOverride(const QString& folder);
void ForgetLoadedPictures();

}
