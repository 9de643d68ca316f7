// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppVersion.h"

// The build passes these in; a build that does not still compiles, as version 0.0.0.
#ifndef TAVLIN_VERSION_MAJOR
#define TAVLIN_VERSION_MAJOR 0
#define TAVLIN_VERSION_MINOR 0
#define TAVLIN_VERSION_PATCH 0
#define TAVLIN_VERSION_STAGE_CODE 0
#define TAVLIN_VERSION_BUILD 0
#endif

AppVersion AppVersion::Current()
{
    return AppVersion{TAVLIN_VERSION_MAJOR, TAVLIN_VERSION_MINOR, TAVLIN_VERSION_PATCH,
                      TAVLIN_VERSION_STAGE_CODE, TAVLIN_VERSION_BUILD};
}
