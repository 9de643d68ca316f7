// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

// Where the program keeps its data. A portable data folder beside the program ("Morvanta
// Mobile Data", else "devuser") holds its own "Documents" and "Preferences" folders, created
// when missing; without one the user's own folders are used. Worked out afresh at every call.
namespace MorvantaKit {

// Absolute folder paths; empty when there is no such folder.
QString DocumentsFolder();
QString PreferencesFolder();

// Tests point the rule at folders of their own: the folder that holds the program and the
// user's Documents and Preferences folders. An empty text restores the real folder.
void SetBaseFolders(const QString& applicationFolder, const QString& userDocuments,
                    const QString& userPreferences);

}
