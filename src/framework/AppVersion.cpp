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
    AppVersion v;
    v.MajorVersion = TAVLIN_VERSION_MAJOR;
    v.MinorVersion = TAVLIN_VERSION_MINOR;
    v.BugVersion = TAVLIN_VERSION_PATCH;
    v.StageCode = TAVLIN_VERSION_STAGE_CODE;
    v.NonReleaseVersion = TAVLIN_VERSION_BUILD;
    return v;
}
