// SPDX-License-Identifier: GPL-3.0-or-later
// Alone in its file: a program built with other install folders links its own copy instead.
#include "InstalledResources.h"

#ifndef TAVLIN_INSTALLED_RESOURCES
#error "resources/CMakeLists.txt defines TAVLIN_INSTALLED_RESOURCES"
#endif

namespace Pictures {

const char* InstalledResourcesPath()
{
    return TAVLIN_INSTALLED_RESOURCES;
}

}
