// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "appkit/MainMenu.h"
#include "framework/AppVersion.h"
#include "framework/MenuCommandTarget.h"

#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;

// The About box: the application's icon, name, version line and copyright text in a small
// fixed window. Reached through QZAboutBoxKit, which keeps at most one.
class AboutWindow : public QWidget, public MenuCommandTarget, public MenuItemsEnabler {
    Q_OBJECT
public:
    static constexpr int kWidth = 285;
    static constexpr int kHeight = 179;

    AboutWindow();

    // Fills icon, name, copyright text and title.
    void Setup(const QImage& picture, const QString& name, const QString& copyright);
    bool FileClose_Action();
    // MenuItemsEnabler: while the box is in front.
    void EnableMenuItems() override;

    // "2.1 (2.1.3b4)": major.minor, then the full version with the stage suffix and build.
    static QString VersionLine(const AppVersion& version);

    QLabel* StaticAppName = nullptr;
    QWidget* IconView = nullptr;
    QLabel* StaticCopyright = nullptr;
    QLabel* StaticText1 = nullptr; // the version line

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void StaticAppName_Open();
    void StaticText1_Open(); // shows the version line
    void AddMenuHandlers();
    void Event_Close();
    // Close stays available for the box whatever the rest of the program left enabled.
    void Event_EnableMenuItems();
    void fitTexts();
};
