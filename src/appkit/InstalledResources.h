// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Pictures {

// The way from the installed program's folder to its installed resources ("../share/tavlin"
// for the usual folders), as resources/CMakeLists.txt lays them out.
const char* InstalledResourcesPath();

}
