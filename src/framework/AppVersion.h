// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

// The application's version fields, fixed when the program is built (the top-level
// CMakeLists.txt is the one place that sets them).
struct AppVersion {
    int32_t MajorVersion = 0;
    int32_t MinorVersion = 0;
    int32_t BugVersion = 0;
    // 0 development, 1 alpha, 2 beta, 3 final.
    int32_t StageCode = 3;
    // The build number within a development, alpha or beta stage.
    int32_t NonReleaseVersion = 0;

    // The fields of this build.
    static AppVersion Current();
};
